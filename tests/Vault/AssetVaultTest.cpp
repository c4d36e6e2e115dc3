/*
 * Tests how the vault makes, holds, rewraps and drops its keys, without a real store, keyring or
 * owner's check. Set-up and rewrapping hand their records to a callback whose answer decides
 * whether the step counts, and unlocking takes those records back with a password. Most tests
 * share one vault whose clock reads a variable, so idle time passes only when a test moves it. The
 * last test builds its own vault to add a scripted owner's check and a keyring in memory.
 */
#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "AssetVault.h"
#include "InMemorySecretStore.h"
#include "OwnerAuthenticator.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Answers at once with the value the test has set, and calls done before authenticateOwner
// returns, so no dialog or event is waited for.
class ScriptedAuthenticator : public OwnerAuthenticator
{
public:
    bool isAvailable() const override { return available; }
    QString errorString() const override { return {}; }
    void authenticateOwner(const QString &, QObject *, Done done) override
    {
        ++asked;
        done(answer);
    }
    bool available = true;
    bool answer = true;
    int asked = 0;
};

// Runs the event loop until the task is finished and hands back its result, so that a test can
// read as plain steps.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A vault's dependencies: what a test leaves out is none.
AssetVault::Deps keysFor(double idleSeconds, AssetVault::Clock clock = {}, std::shared_ptr<OwnerAuthenticator> owner = {},
                         std::shared_ptr<SecretStore> secrets = {})
{
    AssetVault::Deps deps;
    deps.idleSeconds = idleSeconds;
    deps.clock = std::move(clock);
    deps.owner = std::move(owner);
    deps.secrets = std::move(secrets);
    return deps;
}

class AssetVaultTest : public OndravaTest
{
protected:
    // Milliseconds, while the idle limit is given in seconds. It is declared before the vault
    // because the vault's clock reads it.
    qint64 now = 1'700'000'000'000;
    AssetVault vault{keysFor(120, [this] { return now; })};
    QList<AssetVault::VaultRecord> stored;
    // Appends instead of replacing, so several set-ups build up one list of records in order.
    // Returning true tells the vault that they were stored.
    AssetVault::StoreRecords keep = [this](const QList<AssetVault::VaultRecord> &records) {
        stored += records;
        return true;
    };

    void setUp(const QString &password)
    {
        ASSERT_EQ(run(vault.setUp(password, keep)), AssetVault::Outcome::done);
    }
};

} // namespace

TEST_F(AssetVaultTest, SetUpStoresItsRecordBeforeItUnlocks)
{
    // A record the store refused must not leave a key that seals values no record can open.
    EXPECT_EQ(run(vault.setUp(QStringLiteral("password1"), [](const auto &) { return false; })),
              AssetVault::Outcome::storeFailed);
    EXPECT_FALSE(vault.isUnlocked());

    setUp(QStringLiteral("password1"));
    EXPECT_TRUE(vault.isUnlocked());
    ASSERT_EQ(stored.size(), 1);
    // The record's key is the id of the vault key, eight lower-case hex digits; sealed values name
    // the same id.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(stored[0].key).hasMatch());
    EXPECT_EQ(vault.activeId(), stored[0].key);
}

TEST_F(AssetVaultTest, UnlockOpensWhatThePasswordOpensAndKeepsTheLastAsActive)
{
    setUp(QStringLiteral("password1"));
    // The same password again still makes a new key with its own record, so one password can open
    // several.
    setUp(QStringLiteral("password1"));
    AssetVault other(keysFor(120, [this] { return now; }));
    ASSERT_EQ(run(other.setUp(QStringLiteral("another-pw"), keep)), AssetVault::Outcome::done);
    ASSERT_EQ(stored.size(), 3);
    vault.lock();

    // Two of the three records open and the third is passed over, since it belongs to another
    // password. One match is enough for success.
    EXPECT_EQ(run(vault.unlock(QStringLiteral("password1"), stored)), AssetVault::Outcome::done);
    EXPECT_EQ(vault.keys().size(), 2u);
    // The second record is the last in the list that opened, so its key becomes the active one.
    EXPECT_EQ(vault.activeId(), stored[1].key);

    // None opens: the vault keeps what it held.
    EXPECT_EQ(run(vault.unlock(QStringLiteral("nope"), stored)), AssetVault::Outcome::wrongPassword);
    EXPECT_EQ(vault.keys().size(), 2u);
}

TEST_F(AssetVaultTest, IdleLockAtExactlyTheLimitAndAfterIt)
{
    setUp(QStringLiteral("password1"));
    int locks = 0;
    QObject::connect(&vault, &AssetVault::lockedNow, [&] { ++locks; });
    // 120 seconds are exactly the limit and the vault is still open; one millisecond more locks
    // it. Asking isUnlocked does not count as use, or the extra millisecond would start from zero.
    now += 120'000;
    EXPECT_TRUE(vault.isUnlocked());
    now += 1;
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_FALSE(vault.activeId());
    // The signal comes once, although two calls found the limit passed.
    EXPECT_EQ(locks, 1);
}

TEST_F(AssetVaultTest, IdleLockHappensWithoutAnyoneAsking)
{
    // Without a clock of the test's own, 0.05 seconds of real time have to pass. The check uses
    // holdsKeys because isUnlocked can lock the vault while answering and would not prove that it
    // locks by itself.
    AssetVault quick(keysFor(0.05));
    ASSERT_EQ(run(quick.setUp(QStringLiteral("password1"), keep)), AssetVault::Outcome::done);
    ASSERT_EVENTUALLY(!quick.holdsKeys(), 3000);
}

TEST_F(AssetVaultTest, SealRevealAndTheirFailures)
{
    // A locked vault seals nothing and returns no value, so the caller has nothing to store by
    // mistake.
    EXPECT_FALSE(vault.sealFieldValue(QStringLiteral("f1"), QStringLiteral("x")));
    setUp(QStringLiteral("password1"));
    const auto sealed = vault.sealFieldValue(QStringLiteral("f1"), QStringLiteral("hunter2"));
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->startsWith(QStringLiteral("pp1:") + *vault.activeId() + QLatin1Char(':')));

    auto text = [](const AssetVault::Reveal &r) {
        return std::holds_alternative<AssetVault::Value>(r) ? std::get<AssetVault::Value>(r).text : QString();
    };
    EXPECT_EQ(text(vault.reveal(QStringLiteral("f1"), *sealed)), QStringLiteral("hunter2"));
    // The field's id is bound into the seal: a value moved from f1 to f2 does not open, even with
    // the right key.
    EXPECT_TRUE(std::holds_alternative<AssetVault::Unreadable>(vault.reveal(QStringLiteral("f2"), *sealed)));
    // The id in the text decides first: a key the vault does not hold gives OtherKey, and so does
    // a text with one part too many. Unreadable is for a held key that fails to open the value.
    EXPECT_TRUE(std::holds_alternative<AssetVault::OtherKey>(vault.reveal(QStringLiteral("f1"), QStringLiteral("pp1:ffffffff:AAAA"))));
    EXPECT_TRUE(std::holds_alternative<AssetVault::OtherKey>(vault.reveal(QStringLiteral("f1"), *sealed + QStringLiteral(":x"))));
    EXPECT_TRUE(std::holds_alternative<AssetVault::Unreadable>(
        vault.reveal(QStringLiteral("f1"), QStringLiteral("pp1:") + *vault.activeId() + QStringLiteral(":AAAAAAAAAAAAAAAA"))));

    const AssetFieldMeta meta = vault.passwordMeta(QStringLiteral("hunter2"));
    EXPECT_EQ(meta.strength, QStringLiteral("weak"));
    EXPECT_EQ(meta.fingerprint->size(), 16);

    now += 120'001;
    EXPECT_TRUE(std::holds_alternative<AssetVault::Locked>(vault.reveal(QStringLiteral("f1"), *sealed)));
    // The fingerprint needs a held key, so a locked vault gives none.
    EXPECT_FALSE(vault.passwordMeta(QStringLiteral("hunter2")).fingerprint);
}

TEST_F(AssetVaultTest, RewrapNeedsHeldKeysAndStoresAllOrNothing)
{
    EXPECT_EQ(run(vault.rewrapKeys(QStringLiteral("newpassword"), keep)), AssetVault::Outcome::locked);
    EXPECT_TRUE(stored.isEmpty());
    setUp(QStringLiteral("password1"));
    const auto sealed = vault.sealFieldValue(QStringLiteral("f"), QStringLiteral("v"));
    // Drops the record of the old password, so the unlock below can succeed only through the
    // rewrapped one.
    stored.clear();
    EXPECT_EQ(run(vault.rewrapKeys(QStringLiteral("newpassword"), [](const auto &) { return false; })),
              AssetVault::Outcome::storeFailed);
    // The refused attempt before this left the vault open with its keys, so it can simply be
    // repeated.
    ASSERT_EQ(run(vault.rewrapKeys(QStringLiteral("newpassword"), keep)), AssetVault::Outcome::done);
    ASSERT_EQ(stored.size(), 1);
    vault.lock();
    ASSERT_EQ(run(vault.unlock(QStringLiteral("newpassword"), stored)), AssetVault::Outcome::done);
    // Rewrapping changes what protects the key and not the key itself, so values sealed before it
    // still open and need no new seal.
    EXPECT_TRUE(std::holds_alternative<AssetVault::Value>(vault.reveal(QStringLiteral("f"), *sealed)));
}

TEST_F(AssetVaultTest, InstallKeysMakesTheGreatestIdActive)
{
    AssetVault::Keys keys;
    // The greatest id goes in first, so the result shows that the ids decide and not the order of
    // insertion.
    keys[QStringLiteral("ff000000")] = std::make_shared<const SecureBytes>(AssetCrypto::randomKey());
    keys[QStringLiteral("0a1b2c3d")] = std::make_shared<const SecureBytes>(AssetCrypto::randomKey());
    vault.installKeys(keys);
    EXPECT_EQ(vault.activeId(), QStringLiteral("ff000000"));
}

TEST_F(AssetVaultTest, QuickUnlockKeepsASealedCopyInMemoryOnly)
{
    auto owner = std::make_shared<ScriptedAuthenticator>();
    auto keyring = std::make_shared<InMemorySecretStore>();
    // An item already in the keyring must be gone by the time enabling was tried, even though the
    // owner refused.
    keyring->store(AssetVault::keyringService, AssetVault::keyringAccount, QStringLiteral("left over"));
    AssetVault vault(keysFor(120, [this] { return now; }, owner, keyring));
    ASSERT_EQ(run(vault.setUp(QStringLiteral("password1"), keep)), AssetVault::Outcome::done);
    EXPECT_FALSE(vault.hasQuickUnlockCopy());

    owner->answer = false;
    EXPECT_FALSE(run(vault.enableQuickUnlock(vault.keys())));
    EXPECT_FALSE(appDefaults().boolean(AssetVault::quickUnlockKey));
    EXPECT_TRUE(keyring->read(AssetVault::keyringService, AssetVault::keyringAccount).text.isEmpty());

    owner->answer = true;
    ASSERT_TRUE(run(vault.enableQuickUnlock(vault.keys())));
    EXPECT_TRUE(appDefaults().boolean(AssetVault::quickUnlockKey));
    EXPECT_FALSE(appDefaults().boolean(AssetVault::quickUnlockFallbackKey));
    // A copy of the keys taken before the lock, as the vault gives up its own; it is compared
    // below by content and not by address.
    const auto held = vault.keys();

    // Lock keeps the sealed copy; the owner's check opens it.
    vault.lock();
    EXPECT_TRUE(vault.hasQuickUnlockCopy());
    const auto loaded = run(vault.loadQuickUnlockKeys(QStringLiteral("解锁")));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_TRUE(*loaded->begin()->second == *held.begin()->second);

    // The sealed copy is still there, but each load asks the owner anew, and a refusal gives no
    // keys.
    owner->answer = false;
    EXPECT_FALSE(run(vault.loadQuickUnlockKeys(QStringLiteral("解锁"))));

    vault.disableQuickUnlock();
    EXPECT_FALSE(vault.hasQuickUnlockCopy());
    EXPECT_FALSE(appDefaults().boolean(AssetVault::quickUnlockKey));
}
