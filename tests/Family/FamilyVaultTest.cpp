// The family's items in the vault: a keyring that cannot be read is never taken for an empty
// one, and a refused write keeps what was there.
#include "CircleRekey.h"
#include "FamilyVault.h"
#include "InMemorySecretStore.h"

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("oldCircles");

TEST(FamilyVaultTest, LockedKeyringIsUnavailableAndTheOldCirclesListStaysIntact)
{
    auto keyring = std::make_shared<InMemorySecretStore>();
    auto vault = std::make_shared<KeyringFamilyVault>(keyring);
    qint64 now = 1'800'000'000'000;
    const auto clock = [&now] { return now; };
    const OldCircle first = OldCircle::fresh(QByteArray(32, 1), now, std::nullopt);
    {
        OldCircles circles(vault, key, clock);
        ASSERT_TRUE(circles.put(first));
    }
    const auto stored = vault->load(key);
    ASSERT_EQ(stored.status, FamilyVault::Status::found);

    keyring->setLocked(true);
    EXPECT_EQ(vault->load(key).status, FamilyVault::Status::unavailable);
    EXPECT_EQ(vault->load(QStringLiteral("dsk")).status, FamilyVault::Status::unavailable);
    OldCircles whileLocked(vault, key, clock);
    EXPECT_TRUE(whileLocked.all().isEmpty());
    EXPECT_TRUE(whileLocked.unavailable());
    // Nothing is written over the list locked away, not even an empty one.
    EXPECT_FALSE(whileLocked.put(OldCircle::fresh(QByteArray(32, 2), now, std::nullopt)));
    EXPECT_FALSE(whileLocked.save({}));

    keyring->setLocked(false);
    EXPECT_EQ(vault->load(key).bytes, stored.bytes);
    EXPECT_EQ(whileLocked.all(), QList<OldCircle>{first});
    EXPECT_FALSE(whileLocked.unavailable());
}

TEST(FamilyVaultTest, SavesReplaceInPlaceAndReportRefusals)
{
    auto keyring = std::make_shared<InMemorySecretStore>();
    KeyringFamilyVault vault(keyring);
    // Removing what is not there succeeds and leaves nothing.
    EXPECT_TRUE(vault.save(key, std::nullopt));
    EXPECT_EQ(vault.load(key).status, FamilyVault::Status::missing);

    ASSERT_TRUE(vault.save(key, QByteArray("one")));
    ASSERT_TRUE(vault.save(key, QByteArray("two")));
    EXPECT_EQ(vault.load(key).bytes, QByteArray("two"));
    EXPECT_EQ(keyring->accounts(KeyringFamilyVault::service()).value_or(QStringList()), QStringList{key});

    // A refused write says so and the value before it stays.
    keyring->setLocked(true);
    EXPECT_FALSE(vault.save(key, QByteArray("three")));
    EXPECT_FALSE(vault.save(key, std::nullopt));
    keyring->setLocked(false);
    EXPECT_EQ(vault.load(key).bytes, QByteArray("two"));

    ASSERT_TRUE(vault.save(key, std::nullopt));
    EXPECT_EQ(vault.load(key).status, FamilyVault::Status::missing);
}

} // namespace
