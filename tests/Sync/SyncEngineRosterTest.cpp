// The personal engine's roster state without a relay: removals still running, the erase list,
// what leaving the circle clears, device names, offline texts, the family circle's share of
// the figures and a replacing join over a keyring that refuses.
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "AssetCrypto.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "FamilyVault.h"
#include "InMemorySecretStore.h"
#include "LinkPairing.h"
#include "Note.h"
#include "PairCode.h"
#include "RecordSyncSource.h"
#include "RelayClient.h"
#include "SealedKeyBox.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A keyring that reads but takes no write.
class ReadOnlySecret : public SyncSecretStore
{
public:
    // Missing, not unavailable: a join sees an empty but working keyring until it tries to save.
    Loaded load() override { return {Status::missing, {}}; }
    bool save(const std::optional<QByteArray> &) override { return false; }
};

// One engine with its stores in memory. The order of the members matters: the state needs the
// keyring, the source needs the store and the state, and the engine, declared last, is destroyed
// first, while what its raw pointers name still lives.
struct Circle
{
    explicit Circle(CircleKind kind = CircleKind::personal,
                    std::shared_ptr<SyncSecretStore> secrets = std::make_shared<MemorySyncSecret>(),
                    SyncEnginePair *pair = nullptr)
    {
        SyncEngine::Deps config;
        config.pair = pair;
        config.source = &source;
        config.state = state.get();
        config.secrets = std::move(secrets);
        // The two kinds get different ids, so a personal and a family circle in one test are not
        // the same device.
        config.device = kind == CircleKind::personal ? QStringLiteral("aaaa0000") : QStringLiteral("ffff0000");
        config.kind = kind;
        config.defaults = &appDefaults();
        // A fixed time keeps the results independent of the day the tests run; roster entries are
        // dated earlier, at 1'600'000'000'000.
        config.clock = [] { return qint64(1'700'000'000'000); };
        config.deviceInfo = [] {
            return SyncDeviceInfo{QStringLiteral("书房电脑"), QStringLiteral("Test PC"), QStringLiteral("linux"),
                                  QStringLiteral("2.0")};
        };
        config.vault = vault;
        config.deviceKeys = std::make_shared<DeviceKeys>(vault);
        engine = std::make_unique<SyncEngine>(config);
    }

    // Writes to the state behind the engine's back, so a test calls refreshState before it reads
    // peers().
    void roster(const QString &id, bool removed)
    {
        SyncDevice entry;
        entry.device = id;
        entry.name = id;
        entry.addedAt = 1'600'000'000'000;
        entry.removed = removed;
        state->setRoster(entry);
    }
    // Sorted, so that the tests compare which devices are listed and not their order.
    QStringList peerIds() const
    {
        QStringList out;
        for (const auto &peer : engine->peers())
            out << peer.id;
        out.sort();
        return out;
    }
    // An absent key gives an empty list. A key holding an empty text would give a list of one
    // empty entry, since split keeps empty parts; a test that needs the key gone looks at the
    // value itself.
    QStringList list(const QString &key) const
    {
        const auto value = state->local(key).value;
        return value ? value->split(u',') : QStringList();
    }

    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<SyncState> state = SyncState::open(QString(), keyring);
    RecordSyncSource source{*store, state.get(), QString()};
    std::shared_ptr<MemoryFamilyVault> vault = std::make_shared<MemoryFamilyVault>();
    std::unique_ptr<SyncEngine> engine;
};

// A left circle as the key change leaves it. Equal hashes in myH and winH mean that this device's
// change won; with h1 against h2 another one did, and the removal it carried did not happen
// through it. A removal to be repeated goes in redo.
OldCircle oldCircle(std::optional<QString> removed, bool won, bool confirmed, std::optional<QString> redo = {})
{
    OldCircle entry = OldCircle::fresh(QByteArray(32, '\x03'), 1'700'000'000'000, std::nullopt);
    entry.myRemoved = std::move(removed);
    entry.myH = QStringLiteral("h1");
    entry.winH = won ? QStringLiteral("h1") : QStringLiteral("h2");
    entry.confirmed = confirmed;
    entry.redo = std::move(redo);
    return entry;
}

// The keys are taken by value, so the coroutine owns them while it is suspended. The engine and
// the flag are plain pointers and must outlive the task; waitFor in the caller blocks until it is
// done.
QCoro::Task<void> joinCaught(SyncEngine *engine, SyncKeys keys, bool *joined)
{
    *joined = co_await engine->join(std::move(keys), false);
}

class SyncEngineRosterTest : public OndravaTest
{
};

} // namespace

// A device stays listed, as being removed, while its removal was asked here, was carried out
// by a key change not yet confirmed, or is to be done again; it goes once confirmed.
TEST_F(SyncEngineRosterTest, DevicesBeingRemovedStayListed)
{
    Circle c;
    c.roster(QStringLiteral("b0000001"), true);
    c.roster(QStringLiteral("b0000002"), true);
    c.roster(QStringLiteral("b0000003"), true);
    c.roster(QStringLiteral("b0000004"), false);
    c.engine->refreshState();
    // With nothing under way, the three entries marked removed are hidden and the live one stays.
    EXPECT_EQ(c.peerIds(), QStringList{QStringLiteral("b0000004")});

    c.state->setLocal(QStringLiteral("roster.pendingRemovals"), QStringLiteral("b0000001"));
    // Each entry tries one rule: b0000002 is held by a change that won but is unconfirmed,
    // b0000009 is not held because its change lost, and b0000003 is held by redo alone, without a
    // removal of its own.
    ASSERT_TRUE(c.engine->rekeyer()->oldCircles().save(
        {oldCircle(QStringLiteral("b0000002"), true, false), oldCircle(QStringLiteral("b0000009"), false, false),
         oldCircle(std::nullopt, false, false, QStringLiteral("b0000003"))}));
    c.engine->refreshState();
    EXPECT_EQ(c.peerIds(), (QStringList{"b0000001", "b0000002", "b0000003", "b0000004"}));
    EXPECT_EQ(c.engine->pendingRemovals(), (QStringList{"b0000001", "b0000002", "b0000003"}));

    // Saving replaces the whole list, so the redo of b0000003 goes along with the confirmation of
    // b0000002. Just b0000001 is left, held by the local pending list.
    ASSERT_TRUE(c.engine->rekeyer()->oldCircles().save({oldCircle(QStringLiteral("b0000002"), true, true)}));
    c.engine->refreshState();
    EXPECT_EQ(c.peerIds(), (QStringList{"b0000001", "b0000004"}));
    EXPECT_EQ(c.engine->pendingRemovals(), QStringList{QStringLiteral("b0000001")});
}

// The erase list keeps only devices whose removal still goes on: pending here or named by
// a left circle.
TEST_F(SyncEngineRosterTest, TheEraseListKeepsOnlyRemovalsStillUnderWay)
{
    Circle c;
    c.state->setLocal(QStringLiteral("roster.removeWipe"), QStringLiteral("x1,x2,x3,x4"));
    c.state->setLocal(QStringLiteral("roster.pendingRemovals"), QStringLiteral("x3"));
    ASSERT_TRUE(c.engine->rekeyer()->oldCircles().save(
        {oldCircle(QStringLiteral("x1"), true, true), oldCircle(std::nullopt, false, false, QStringLiteral("x4"))}));
    // x2 is named nowhere and goes. x3 is pending and x4 is to be done again. x1 stays although
    // its change is confirmed: for this list it is enough that the left circle is still kept.
    c.engine->pruneRemoveWipe();
    EXPECT_EQ(c.list(QStringLiteral("roster.removeWipe")), (QStringList{"x1", "x3", "x4"}));
    // With no pending removal and no left circle the list runs empty, and then the key itself is
    // cleared instead of holding an empty text.
    c.state->setLocal(QStringLiteral("roster.pendingRemovals"), std::nullopt);
    ASSERT_TRUE(c.engine->rekeyer()->oldCircles().save({}));
    c.engine->pruneRemoveWipe();
    EXPECT_FALSE(c.state->local(QStringLiteral("roster.removeWipe")).value);
}

// Removed by another device or cut off by a key change, the device owes the circle nothing
// any more: left circles and the removal lists go; a cut-off device keeps the phrase mark.
TEST_F(SyncEngineRosterTest, LeavingTheCircleClearsWhatWasOwedToIt)
{
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "cut off");
        Circle c;
        c.engine->installKeys(SyncKeys::fromSecret(QByteArray(32, '\x01')));
        for (const char *key : {"roster.pendingRemovals", "roster.removeWipe", "roster.familyRemovals"})
            c.state->setLocal(QString::fromLatin1(key), QStringLiteral("b0000001"));
        // Set in both rounds, so the check below shows that a removal clears the mark and a
        // cut-off leaves it.
        c.state->setLocal(QStringLiteral("roster.phraseStale"), QStringLiteral("1"));
        c.state->setLocal(QStringLiteral("keyFp.old"), QStringLiteral("x"));
        ASSERT_TRUE(c.engine->rekeyer()->oldCircles().save({oldCircle(QStringLiteral("b0000001"), true, false)}));
        if (removed) {
            // The entry as another device would have written it: this device's own id, marked
            // removed, with the remover named.
            SyncDevice self;
            self.device = c.engine->device();
            self.removed = true;
            self.removedBy = QStringLiteral("b0000002");
            // Removal is a coroutine and has to be waited for before the state is checked;
            // applyCutOff below is done when it returns.
            QCoro::waitFor(c.engine->applyRemovalOfSelf(self));
        } else {
            c.engine->applyCutOff();
        }
        for (const char *key : {"roster.pendingRemovals", "roster.removeWipe", "roster.familyRemovals", "keyFp.old"})
            EXPECT_FALSE(c.state->local(QString::fromLatin1(key)).value) << key;
        EXPECT_TRUE(c.engine->rekeyer()->oldCircles().all().isEmpty());
        EXPECT_EQ(c.state->local(QStringLiteral("roster.phraseStale")).value.has_value(), !removed);
        EXPECT_EQ(c.engine->cutOff(), !removed);
        EXPECT_TRUE(c.engine->pendingRemovals().isEmpty());
    }
}

// Names are cut at 40 characters as the user sees them: an emoji is one and never split.
TEST_F(SyncEngineRosterTest, DeviceNamesAreCutAtFortyCharactersAnEmojiCountingOne)
{
    // The emoji takes two UTF-16 units, so the cut name has 40 characters but 41 units. A cut at
    // 40 units would leave half a surrogate pair at the end.
    const QString emoji = QStringLiteral("😀");
    const QString long_ = QString(39, u'x') + emoji + QStringLiteral("yz");
    const QString cut = QString(39, u'x') + emoji;

    Circle c;
    c.engine->renameDevice(long_);
    EXPECT_EQ(appDefaults().string(QStringLiteral("sync.deviceName")), cut);

    const QString c16 = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString p = SealedKeyBox::toText(AssetCrypto::x25519KeyPair().publicKey);
    // All three values are filled in by one call, so the %98 and %80 of the encoded emoji are not
    // taken for place markers.
    const auto link = LinkRequest::parse(QStringLiteral("ondrava://link?v=1&c=%1&p=%2&t=1700000000&n=%3")
                                             .arg(c16, p, QString::fromLatin1(QUrl::toPercentEncoding(long_))));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->deviceName, cut);

    PairAsk ask;
    // The leading spaces are dropped before counting; if they counted, the cut would fall two
    // characters earlier and lose the emoji.
    ask.name = QStringLiteral("  ") + long_;
    EXPECT_EQ(ask.displayName(), cut);
}

// Any failure that means this computer has no way out reads as being offline.
TEST_F(SyncEngineRosterTest, OfflineFailuresReadAsNoNetwork)
{
    // The messages follow the app language, so it is held at Chinese while the expected texts are
    // compared.
    LanguageOverride chinese(QStringLiteral("zh"));
    for (const auto code : {QNetworkReply::HostNotFoundError, QNetworkReply::TemporaryNetworkFailureError,
                            QNetworkReply::NetworkSessionFailedError, QNetworkReply::UnknownNetworkError}) {
        const auto error = std::make_exception_ptr(RelayError::network(code, QStringLiteral("down")));
        EXPECT_EQ(SyncEngine::errorMessage(error), QStringLiteral("没有网络，联网后会自动同步")) << int(code);
    }
    // A refused connection means that some host answered, so the network is there and the text
    // must be the general network error instead.
    const auto refused = std::make_exception_ptr(
        RelayError::network(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused")));
    EXPECT_TRUE(SyncEngine::errorMessage(refused).startsWith(QStringLiteral("网络错误："))) << SyncEngine::errorMessage(refused).toStdString();
}

// The personal circle's figures count the family circle's records too, while it is on.
TEST_F(SyncEngineRosterTest, FiguresAddTheFamilyCirclesRecords)
{
    // Declared before the circles, which keep its address, so that it is destroyed after them.
    SyncEnginePair pair;
    Circle personal(CircleKind::personal, std::make_shared<MemorySyncSecret>(), &pair);
    Circle family(CircleKind::family, std::make_shared<MemorySyncSecret>(), &pair);
    // Puts a row straight into the shadow table. Empty fields are enough, as the figures count
    // records and not their contents.
    const auto note = [](SyncState &state, const QString &uid) {
        ASSERT_TRUE(state.run(QStringLiteral("INSERT INTO shadow(e, u, f) VALUES(?, ?, ?)"),
                              {QStringLiteral("notes"), uid, QStringLiteral("{}")}));
    };
    note(*personal.state, QStringLiteral("n1"));
    note(*family.state, QStringLiteral("n2"));
    note(*family.state, QStringLiteral("n3"));
    // Builds a new job and runs it at once on each call, so the second reading sees the keys
    // installed in between. No line for notes reads as 0.
    const auto notes = [&] {
        for (const auto &[name, count] : personal.engine->diagnosticsJob()().records)
            if (name == SyncEngine::entityDisplayName(QStringLiteral("notes")))
                return count;
        return qint64(0);
    };
    // The family state already holds two notes, but without keys that circle is off and adds
    // nothing: 1. Once it has keys the sum is 1 + 2 = 3.
    EXPECT_EQ(notes(), 1);
    family.engine->installKeys(SyncKeys::fromSecret(QByteArray(32, '\x02')));
    EXPECT_EQ(notes(), 3);
}

// A join that replaces this device's records first makes sure the keyring keeps secrets: a
// refused one leaves every record and says why.
TEST_F(SyncEngineRosterTest, AReplacingJoinOverARefusingKeyringErasesNothing)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    Circle c(CircleKind::personal, std::make_shared<ReadOnlySecret>());
    auto kept = std::make_shared<Note>(Note::RebuildTag{});
    kept->setId(1);
    kept->setTitle(QStringLiteral("周末买菜"));
    c.store->context().insert(kept);
    // Saved before the join, so the note is a stored record that a replacing join would erase.
    ASSERT_TRUE(c.store->save());
    // Starts true, so the check for false proves that the join ran to its end and reported a
    // refusal.
    bool joined = true;
    QCoro::waitFor(joinCaught(c.engine.get(), *SyncKeys::fromSecret(QByteArray(32, '\x05')), &joined));
    EXPECT_FALSE(joined);
    EXPECT_EQ(c.store->all<Note>().size(), 1);
    EXPECT_EQ(c.engine->lastError(), QStringLiteral("系统钥匙串不可用，本机数据没有清除，也没有加入同步。解锁钥匙串后再试。"));
    EXPECT_FALSE(c.engine->isEnabled());
}
