#include "SyncMerger.h"

#include "InMemorySecretStore.h"
#include "SyncValueShorthands.h"
#include "TestEnvironment.h"
#include "Uid.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString H(quint64 ms, const char *device = "r") { return HLC{ms, 0, QString::fromUtf8(device)}.description(); }

SyncOp upsert(const char *id, const QString &hlc, SyncFields fields, const char *entity = "notes", const char *uid = "u")
{
    return SyncOp{QString::fromUtf8(id), QString::fromUtf8(entity), QString::fromUtf8(uid), hlc, QStringLiteral("r"),
                  std::move(fields)};
}

SyncOp remove(const char *id, const QString &hlc, const char *entity = "notes", const char *uid = "u")
{
    return SyncOp{QString::fromUtf8(id), QString::fromUtf8(entity), QString::fromUtf8(uid), hlc, QStringLiteral("r"),
                  std::nullopt};
}

SyncLocalSnapshot snapshotOf(SyncSnapshot records, const QStringList &entities)
{
    return {std::move(records), QSet<QString>(entities.begin(), entities.end())};
}

class SyncMergerTest : public OndravaTest
{
protected:
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<SyncState> state = SyncState::open(QString(), keyring);
    quint64 now = 1000;
    SyncMerger merger{*state, QStringLiteral("me"), [this] { return now; }};

    std::optional<SyncChange> apply(const SyncOp &op)
    {
        const auto result = merger.apply(op);
        EXPECT_TRUE(result.ok);
        return result.value;
    }
};

} // namespace

TEST_F(SyncMergerTest, ApplyIsLastWriterWinsPerField)
{
    EXPECT_EQ(apply(upsert("1", H(10), {{QStringLiteral("a"), I(1)}, {QStringLiteral("b"), I(1)}})),
              SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("u"),
                                 {{QStringLiteral("a"), I(1)}, {QStringLiteral("b"), I(1)}}, true));
    // Same op again: nothing, not even the clock moves.
    const auto clockBefore = merger.clock().last();
    EXPECT_FALSE(apply(upsert("1", H(99), {{QStringLiteral("a"), I(5)}})));
    EXPECT_EQ(merger.clock().last(), clockBefore);
    // Older and equal stamps lose, newer ones win, field by field.
    EXPECT_FALSE(apply(upsert("2", H(10), {{QStringLiteral("a"), I(2)}})));
    EXPECT_FALSE(apply(upsert("3", H(9), {{QStringLiteral("a"), I(3)}})));
    EXPECT_EQ(apply(upsert("4", H(11), {{QStringLiteral("a"), I(4)}, {QStringLiteral("c"), I(4)}})),
              SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("u"),
                                 {{QStringLiteral("a"), I(4)}, {QStringLiteral("c"), I(4)}}, false));
    EXPECT_EQ(merger.clock().last(), (HLC{11, 0, QStringLiteral("me")}));
    EXPECT_EQ(state->meta(QStringLiteral("hlc")).value, H(11, "me"));

    // A delete older than some fields keeps those alive.
    EXPECT_EQ(apply(remove("5", H(10, "s"))),
              SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("u"),
                                 {{QStringLiteral("a"), I(4)}, {QStringLiteral("c"), I(4)}}, false));
    EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("u")).value->size(), 2);
    EXPECT_EQ(apply(remove("6", H(12))), SyncChange::remove(QStringLiteral("notes"), QStringLiteral("u")));
    // Not newer than the tombstone: nothing. Newer: created again.
    EXPECT_FALSE(apply(upsert("7", H(12), {{QStringLiteral("a"), I(7)}})));
    EXPECT_EQ(apply(upsert("8", H(13), {{QStringLiteral("a"), I(8)}})),
              SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("u"), {{QStringLiteral("a"), I(8)}}, true));
    // A delete of an unknown record leaves only its tombstone.
    EXPECT_FALSE(apply(remove("9", H(5), "notes", "other")));
    EXPECT_TRUE(state->tomb(QStringLiteral("notes"), QStringLiteral("other")).value);
}

TEST_F(SyncMergerTest, RosterOpsAreGuardedAndFlagsSticky)
{
    const QString uid = stableUid(QStringLiteral("devices"), QStringLiteral("d1"));
    const QByteArray u = uid.toUtf8();
    EXPECT_FALSE(apply(remove("1", H(1), "devices", u.constData())));
    for (const auto &device : {I(5), S(""), S("d2")})
        EXPECT_FALSE(apply(upsert("x", H(2), {{QStringLiteral("device"), device}}, "devices", u.constData())));
    ASSERT_TRUE(apply(upsert("2", H(3), {{QStringLiteral("device"), S("d1")}, {QStringLiteral("removed"), B(false)}},
                             "devices", u.constData())));
    // Stored false, older true: accepted regardless of the clock.
    ASSERT_TRUE(apply(upsert("3", H(2, "a"), {{QStringLiteral("removed"), B(true)}}, "devices", u.constData())));
    EXPECT_EQ(merger.removedAt(QStringLiteral("d1")).value, H(2, "a"));
    // Stored true, newer false: dropped.
    EXPECT_FALSE(apply(upsert("4", H(50), {{QStringLiteral("removed"), B(false)}}, "devices", u.constData())));
    // Stored true, older true: only the clock moves back.
    EXPECT_FALSE(apply(upsert("5", H(1, "a"), {{QStringLiteral("removed"), S("1")}}, "devices", u.constData())));
    EXPECT_EQ(merger.removedAt(QStringLiteral("d1")).value, H(1, "a"));
    EXPECT_FALSE(merger.removedAt(QStringLiteral("nobody")).value);
}

TEST_F(SyncMergerTest, CaptureSendsChangesThenDeletions)
{
    const QStringList entities{QStringLiteral("notes"), QStringLiteral("moods")};
    SyncSnapshot records;
    records[QStringLiteral("notes")][QStringLiteral("b")] = {{QStringLiteral("createdAt"), I(1)}, {QStringLiteral("t"), S("")}};
    records[QStringLiteral("notes")][QStringLiteral("a")] = {{QStringLiteral("createdAt"), I(2)}};
    records[QStringLiteral("moods")][QStringLiteral("m")] = {{QStringLiteral("at"), I(0)}};
    auto ops = merger.capture(snapshotOf(records, entities), entities);
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 3);
    EXPECT_EQ(ops->at(0).uid, QStringLiteral("b"));
    EXPECT_EQ(ops->at(0).fields->size(), 2); // new records send empty defaults too
    EXPECT_EQ(ops->at(1).uid, QStringLiteral("a"));
    EXPECT_EQ(ops->at(2).entity, QStringLiteral("moods"));
    EXPECT_EQ(state->outboxCount(), 3);

    // Gained empty defaults and null, lost fields: no op; a real change: one op; a
    // vanished record: a delete after every upsert.
    records[QStringLiteral("notes")][QStringLiteral("b")].insert(QStringLiteral("list"), SyncValue::array({}));
    records[QStringLiteral("notes")][QStringLiteral("b")].insert(QStringLiteral("n"), SyncValue());
    records[QStringLiteral("notes")][QStringLiteral("b")].remove(QStringLiteral("t"));
    records[QStringLiteral("notes")].remove(QStringLiteral("a"));
    records[QStringLiteral("moods")][QStringLiteral("m")].insert(QStringLiteral("score"), SyncValue::floating(3.0));
    ops = merger.capture(snapshotOf(records, entities), entities);
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 2);
    EXPECT_EQ(ops->at(0).entity, QStringLiteral("moods"));
    EXPECT_TRUE(ops->at(1).isDelete());
    EXPECT_EQ(ops->at(1).uid, QStringLiteral("a"));
    EXPECT_TRUE(state->shadow(QStringLiteral("notes"), QStringLiteral("b")).value->contains(QStringLiteral("list")));
    EXPECT_TRUE(merger.capture(snapshotOf(records, entities), entities)->isEmpty());
}

TEST_F(SyncMergerTest, AnEntityNotReadCompletelyDeletesNothing)
{
    const QStringList entities{QStringLiteral("notes")};
    SyncSnapshot records;
    records[QStringLiteral("notes")][QStringLiteral("a")] = {{QStringLiteral("t"), S("x")}};
    ASSERT_TRUE(merger.capture(snapshotOf(records, entities), entities));
    // The store read failed: the snapshot lacks the entity and does not claim it.
    const auto ops = merger.capture(SyncLocalSnapshot{}, entities);
    EXPECT_FALSE(ops);
    EXPECT_FALSE(merger.errorString().isEmpty());
    EXPECT_EQ(state->outboxCount(), 1);
    EXPECT_TRUE(state->shadow(QStringLiteral("notes"), QStringLiteral("a")).value);
}

TEST_F(SyncMergerTest, NonFiniteNumbersReadAsNull)
{
    const QStringList entities{QStringLiteral("health")};
    SyncSnapshot records;
    records[QStringLiteral("health")][QStringLiteral("h")] = {{QStringLiteral("v"), SyncValue::floating(NAN)},
                                                              {QStringLiteral("w"), I(70)}};
    const auto ops = merger.capture(snapshotOf(records, entities), entities);
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 1);
    EXPECT_TRUE(ops->at(0).fields->value(QStringLiteral("v")).isNull());
    EXPECT_EQ(state->outboxOps(5)->size(), 1);
    EXPECT_EQ(state->shadow(QStringLiteral("health"), QStringLiteral("h")).value->value(QStringLiteral("w")), I(70));
}

TEST_F(SyncMergerTest, RosterFixupsRestoreLostFlagsAndRecords)
{
    const QStringList entities{QStringLiteral("devices")};
    const QString uid = stableUid(QStringLiteral("devices"), QStringLiteral("d1"));
    SyncSnapshot records;
    records[QStringLiteral("devices")][uid] = {{QStringLiteral("device"), S("d1")}, {QStringLiteral("removed"), B(true)}};
    ASSERT_TRUE(merger.capture(snapshotOf(records, entities), entities));
    records[QStringLiteral("devices")][uid] = {{QStringLiteral("device"), S("d1")}, {QStringLiteral("removed"), B(false)},
                                               {QStringLiteral("name"), S("new")}};
    auto ops = merger.capture(snapshotOf(records, entities), entities);
    ASSERT_EQ(ops->size(), 1);
    EXPECT_FALSE(ops->at(0).fields->contains(QStringLiteral("removed")));
    ASSERT_EQ(merger.rosterFixups().size(), 1);
    EXPECT_FALSE(merger.rosterFixups().at(0).created);

    records[QStringLiteral("devices")].clear();
    ops = merger.capture(snapshotOf(records, entities), entities);
    EXPECT_TRUE(ops->isEmpty());
    ASSERT_EQ(merger.rosterFixups().size(), 1);
    EXPECT_TRUE(merger.rosterFixups().at(0).created);
}

TEST_F(SyncMergerTest, TwoDevicesConverge)
{
    auto otherState = SyncState::open(QString(), keyring);
    quint64 otherNow = 1000;
    SyncMerger other(*otherState, QStringLiteral("you"), [&] { return otherNow; });
    const QStringList entities{QStringLiteral("notes")};
    SyncSnapshot mine, yours;
    mine[QStringLiteral("notes")][QStringLiteral("n")] = {{QStringLiteral("title"), S("a")}, {QStringLiteral("body"), S("x")}};
    const auto first = merger.capture(snapshotOf(mine, entities), entities);
    for (const auto &op : *first) {
        const auto change = other.apply(op);
        ASSERT_TRUE(change.ok);
        yours[op.entity][op.uid] = change.value->fields;
    }
    // Both edit: I change the title later than you change it; you also change the body.
    now = 3000;
    otherNow = 2000;
    mine[QStringLiteral("notes")][QStringLiteral("n")][QStringLiteral("title")] = S("mine");
    yours[QStringLiteral("notes")][QStringLiteral("n")][QStringLiteral("title")] = S("yours");
    yours[QStringLiteral("notes")][QStringLiteral("n")][QStringLiteral("body")] = S("y");
    const auto myOps = *merger.capture(snapshotOf(mine, entities), entities);
    const auto yourOps = *other.capture(snapshotOf(yours, entities), entities);
    for (const auto &op : yourOps)
        merger.apply(op);
    for (const auto &op : myOps)
        other.apply(op);
    const auto a = *state->shadow(QStringLiteral("notes"), QStringLiteral("n")).value;
    const auto b = *otherState->shadow(QStringLiteral("notes"), QStringLiteral("n")).value;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.value(QStringLiteral("title")), S("mine"));
    EXPECT_EQ(a.value(QStringLiteral("body")), S("y"));
}

TEST_F(SyncMergerTest, ADatabaseThatTurnsReadOnlyLosesNothingCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.sqlite"));
    auto disk = SyncState::open(path, keyring);
    SyncMerger onDisk(*disk, QStringLiteral("me"));
    const QStringList entities{QStringLiteral("notes")};
    SyncSnapshot records;
    records[QStringLiteral("notes")][QStringLiteral("a")] = {{QStringLiteral("t"), S("1")}};
    ASSERT_TRUE(onDisk.capture(snapshotOf(records, entities), entities));

    ASSERT_TRUE(disk->query(QStringLiteral("PRAGMA query_only = 1")));
    for (int i = 0; i < 50; ++i)
        records[QStringLiteral("notes")][QStringLiteral("n%1").arg(i)] = {{QStringLiteral("t"), S("new")}};
    records[QStringLiteral("notes")].remove(QStringLiteral("a"));
    EXPECT_FALSE(onDisk.capture(snapshotOf(records, entities), entities));
    EXPECT_FALSE(onDisk.errorString().isEmpty());
    EXPECT_FALSE(onDisk.apply(upsert("r1", H(5), {{QStringLiteral("t"), S("remote")}})).ok);
    // The failed op was not marked seen: it can be applied once the file is writable.
    disk.reset();

    auto reopened = SyncState::open(path, keyring);
    EXPECT_EQ(reopened->outboxCount(), 1);
    EXPECT_EQ(reopened->shadow(QStringLiteral("notes"), QStringLiteral("a")).value,
              (SyncFields{{QStringLiteral("t"), S("1")}}));
    EXPECT_EQ(reopened->shadowMap()->value(QStringLiteral("notes")).size(), 1);
    EXPECT_FALSE(*reopened->hasSeenOp(QStringLiteral("r1")));
}

// A merger over a second connection of the same file that stamps from another's clock (a
// capture's writer beside the engine): the stamps of both are one rising sequence, and the
// stored clock stays the latest even when the connection that stamped earlier writes last, so
// a merger made anew never issues a stamp again.
TEST_F(SyncMergerTest, MergersSharingAClockStampOneRisingSequence)
{
    QTemporaryDir dir;
    const auto file = SyncState::open(dir.filePath(QStringLiteral("sync.sqlite")), keyring);
    const auto second = file->openWriter();
    ASSERT_TRUE(second->isOpen());
    SyncMerger first(*file, QStringLiteral("me"), [this] { return now; });
    SyncMerger sharing(*second, first);
    QStringList stamps;
    for (int i = 0; i < 3; ++i) {
        stamps << first.stamp().value_or(QString()) << sharing.stamp().value_or(QString());
        if (i == 1)
            ++now;
    }
    QStringList sorted = stamps;
    sorted.sort();
    sorted.removeDuplicates();
    EXPECT_EQ(sorted, stamps);
    EXPECT_EQ(sharing.clock().last().description(), stamps.last());

    ASSERT_TRUE(file->raiseMeta(QStringLiteral("hlc"), stamps.first()));
    EXPECT_EQ(file->meta(QStringLiteral("hlc")).value, stamps.last());
    SyncMerger again(*file, QStringLiteral("me"), [this] { return now; });
    EXPECT_GT(again.stamp().value_or(QString()), stamps.last());
}

// A long text rests in the shadow as a digest: a capture still tells an edited text from the
// one synced, an applied text rests as a digest too, and a delete that leaves a record alive
// hands the record none of the digests. People keep their texts whole, as the family's scope
// reads them back.
TEST_F(SyncMergerTest, LongTextsRestAsDigestsAndMergeAsBefore)
{
    const QString text = QStringLiteral("今天下午开完会之后，记得给妈妈打个电话，周末想带孩子去公园。");
    const SyncFields note{{QStringLiteral("text"), SyncValue::string(text)}, {QStringLiteral("title"), S("短")},
                          {QStringLiteral("createdAt"), I(1)}};
    SyncSnapshot local{{QStringLiteral("notes"), {{QStringLiteral("n"), note}}},
                       {QStringLiteral("people"), {{QStringLiteral("p"), {{QStringLiteral("note"), SyncValue::string(text)}}}}}};
    const QStringList entities{QStringLiteral("notes"), QStringLiteral("people")};
    ASSERT_EQ(merger.capture(snapshotOf(local, entities), entities)->size(), 2);
    const SyncFields shadow = *state->shadow(QStringLiteral("notes"), QStringLiteral("n")).value;
    EXPECT_NE(shadow.value(QStringLiteral("text")).text(), text);
    EXPECT_LT(shadow.value(QStringLiteral("text")).text().size(), 30);
    EXPECT_EQ(shadow.value(QStringLiteral("title")), S("短"));
    EXPECT_EQ(state->shadow(QStringLiteral("people"), QStringLiteral("p")).value->value(QStringLiteral("note")).text(), text);

    // Unchanged, nothing goes; one character changed, the text goes.
    EXPECT_TRUE(merger.capture(snapshotOf(local, entities), entities)->isEmpty());
    local[QStringLiteral("notes")][QStringLiteral("n")][QStringLiteral("text")] = SyncValue::string(text + u'！');
    const auto edited = merger.capture(snapshotOf(local, entities), entities);
    ASSERT_EQ(edited->size(), 1);
    EXPECT_EQ(edited->first().fields->value(QStringLiteral("text")).text(), text + u'！');

    // A remote text newer than the local one wins and rests as a digest; the shadow then
    // matches the record that took it.
    const QString remote = text + QStringLiteral("还有一件事。");
    const quint64 later = merger.clock().last().ms + 10;
    const auto change = apply(upsert("r1", H(later), {{QStringLiteral("text"), SyncValue::string(remote)}}, "notes", "n"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->fields.value(QStringLiteral("text")).text(), remote);
    local[QStringLiteral("notes")][QStringLiteral("n")][QStringLiteral("text")] = SyncValue::string(remote);
    EXPECT_TRUE(merger.capture(snapshotOf(local, entities), entities)->isEmpty());

    // An older delete keeps the record for its newer text, which the record holds already.
    const auto kept = apply(remove("r2", H(later - 1), "notes", "n"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, SyncChange::Kind::upsert);
    EXPECT_FALSE(kept->fields.contains(QStringLiteral("text")));
    EXPECT_TRUE(state->shadow(QStringLiteral("notes"), QStringLiteral("n")).value->contains(QStringLiteral("text")));
}
