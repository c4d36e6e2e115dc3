/*
 * Drives SyncState, the SQLite store behind sync, through its own calls and through raw SQL on the
 * same connection, which plants damaged or older rows and shows what is really stored. The fixture
 * gives a test one ready store; tests about reopening, a second connection or file modes open a
 * file in a temporary folder instead. Those connections share the fixture's in-memory keyring, so
 * a row sealed by one can be opened by another. SyncState answers from a cache of shadows, so
 * tests that mean to check the stored form drop that cache or read over a fresh connection first.
 */
#include "SyncState.h"

#include "InMemorySecretStore.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {
// Only the id is set; the other members keep their defaults, so a test fills in just what it
// compares, such as addedAt.
SyncDevice deviceNamed(const QString &id)
{
    SyncDevice d;
    d.device = id;
    return d;
}

// GoogleTest builds a new fixture for each test, so no keyring, key or row carries over from one
// test to the next.
class SyncStateTest : public OndravaTest
{
protected:
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    // Must stay declared below keyring: members are initialised in declaration order, and open()
    // takes the keyring.
    std::unique_ptr<SyncState> state = SyncState::open(QString(), keyring);

    // Builds an op whose parts follow from its id: op("3") is for record "u-3" of notes, with
    // field t set to "3". Clock and device are the same for every op built here, so a test of
    // queue order rests on the order of insertion and not on the stamps.
    SyncOp op(const QString &id, const QString &entity = QStringLiteral("notes"))
    {
        return SyncOp{id, entity, QStringLiteral("u-") + id, QStringLiteral("000000000000001-0000-d"),
                      QStringLiteral("d"), SyncFields{{QStringLiteral("t"), SyncValue::string(id)}}};
    }
};

} // namespace

TEST_F(SyncStateTest, KeyValueTablesTellNoRowFromFailure)
{
    ASSERT_TRUE(state->isOpen());
    // A read has two answers: ok tells whether the query worked, value whether there was a row. A
    // key never written gives ok with no value.
    auto read = state->meta(QStringLiteral("hlc"));
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.value);
    EXPECT_TRUE(state->setMeta(QStringLiteral("hlc"), QStringLiteral("x")));
    EXPECT_EQ(state->meta(QStringLiteral("hlc")).value, QStringLiteral("x"));
    // Clearing a key that has no row is a success, so callers need not look first.
    EXPECT_TRUE(state->setMeta(QStringLiteral("missing"), std::nullopt));

    // Three of the six keys begin with "keyFp.", the bare prefix among them, and go. "keyF" is too
    // short, "keyFpX" lacks the dot and "other.keyFp." has the text further in, so these three
    // must remain.
    for (const char *k : {"keyFp.", "keyFp.a", "keyFp.b", "keyF", "other.keyFp.", "keyFpX"})
        EXPECT_TRUE(state->setLocal(QString::fromUtf8(k), QStringLiteral("1")));
    EXPECT_TRUE(state->deleteLocalPrefix(QStringLiteral("keyFp.")));
    const auto rows = state->query(QStringLiteral("SELECT k FROM local ORDER BY k"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 3);

    // With the table gone the same read has to fail, which separates a broken store from the
    // missing row seen above.
    EXPECT_TRUE(state->run(QStringLiteral("DROP TABLE meta")));
    read = state->meta(QStringLiteral("hlc"));
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(state->errorString().isEmpty());
    EXPECT_FALSE(state->setMeta(QStringLiteral("hlc"), QStringLiteral("y")));
}

TEST_F(SyncStateTest, OutboxKeepsOrderAndFirstText)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(state->enqueue(op(QString::number(i))));
    // An id already in the queue is accepted but adds no row: the call succeeds and the count
    // stays at 5.
    SyncOp again = op(QStringLiteral("1"));
    again.entity = QStringLiteral("changed");
    ASSERT_TRUE(state->enqueue(again));
    EXPECT_EQ(state->outboxCount(), 5);
    EXPECT_TRUE(*state->hasSeenOp(QStringLiteral("3")));
    // An undecodable row stays but is left out.
    ASSERT_TRUE(state->run(QStringLiteral("UPDATE outbox SET op = 'junk' WHERE id = '1'")));
    // The limit counts rows, not decoded ops. The first three rows are 0, 1 and 2; row 1 is now
    // junk, so two ops come back and op 3 is not pulled in to fill the gap.
    const auto first = state->outboxOps(3);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2);
    EXPECT_EQ(first->at(0).id, QStringLiteral("0"));
    EXPECT_EQ(first->at(1).id, QStringLiteral("2"));
    // Rows 1, 3 and 4 are left. The junk row still counts as queued, hence 3 here, though only two
    // ops can be decoded below.
    EXPECT_TRUE(state->removeFromOutbox({QStringLiteral("0"), QStringLiteral("2")}));
    EXPECT_EQ(state->outboxCount(), 3);

    const auto rows = state->outboxRows();
    ASSERT_TRUE(rows);
    // The rewrite changes the device of the two readable ops and leaves their clock as it was,
    // ending in "-d" even though the device is now "new". The junk row in the queue must not make
    // the transaction fail.
    EXPECT_TRUE(state->transaction([&] { return state->rewriteOutboxOp(*rows, QStringLiteral("new")); }));
    const auto rewritten = state->outboxOps(10);
    ASSERT_EQ(rewritten->size(), 2);
    EXPECT_EQ(rewritten->at(0).device, QStringLiteral("new"));
    EXPECT_EQ(rewritten->at(0).hlc, QStringLiteral("000000000000001-0000-d"));
}

// The counts the detail sheet shows agree with what the queue would send and set aside.
TEST_F(SyncStateTest, OutboxCountsByEntityWithoutDecodingEveryRow)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(state->enqueue(op(QStringLiteral("n%1").arg(i))));
    ASSERT_TRUE(state->enqueue(op(QStringLiteral("p"), QStringLiteral("people"))));
    ASSERT_TRUE(state->enqueue(op(QStringLiteral("k"), QStringLiteral("providerKeys"))));
    // Three ways to be unreadable: broken JSON, an object without the rest of an op, and JSON of
    // the wrong shape. The second one names notes, yet it must count as unreadable and not raise
    // notes to 4. Each text doubles as its row's id, which keeps the ids distinct.
    for (const auto &junk : {QStringLiteral("{not an op"), QStringLiteral(R"({"e":"notes"})"), QStringLiteral("[1]")})
        ASSERT_TRUE(state->run(QStringLiteral("INSERT INTO outbox(id, op) VALUES(?, ?)"), {junk, junk}));
    const auto counts = state->outboxCounts();
    ASSERT_TRUE(counts);
    const QHash<QString, qint64> expected{{QStringLiteral("notes"), 3}, {QStringLiteral("people"), 1},
                                          {QStringLiteral("providerKeys"), 1}};
    EXPECT_EQ(counts->byEntity, expected);
    EXPECT_EQ(counts->unreadable, 3);
    // Counts again the slow way, by decoding: outboxAfter returns a row that does not decode with
    // an empty op. The queue holds 8 rows, so one call with a limit of 100 covers it.
    qint64 unreadable = 0;
    const auto rows = state->outboxAfter(0, 100);
    ASSERT_TRUE(rows);
    for (const auto &row : *rows)
        unreadable += row.op ? 0 : 1;
    EXPECT_EQ(counts->unreadable, unreadable);

    // The kept counts follow removals and a wipe.
    ASSERT_TRUE(state->removeFromOutbox({QStringLiteral("n0"), QStringLiteral("k")}));
    // Notes go from 3 to 2. The entity whose last op was removed disappears from the map; an entry
    // left at 0 would make the comparison fail.
    const QHash<QString, qint64> afterRemoval{{QStringLiteral("notes"), 2}, {QStringLiteral("people"), 1}};
    EXPECT_EQ(state->outboxCounts()->byEntity, afterRemoval);
    ASSERT_TRUE(state->wipe(false));
    EXPECT_TRUE(state->outboxCounts()->byEntity.isEmpty());
    // Counting has to go on from zero after the wipe: one new op gives 1, not a figure carried
    // over from before.
    ASSERT_TRUE(state->enqueue(op(QStringLiteral("again"))));
    EXPECT_EQ(state->outboxCounts()->byEntity, (QHash<QString, qint64>{{QStringLiteral("notes"), 1}}));
}

// A queue written before the counts were kept is counted the same once opened again, sealed
// and unreadable rows included.
TEST_F(SyncStateTest, OutboxOfAnEarlierVersionCountsTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.sqlite"));
    {
        // The block closes this connection before the file is opened again. Inside it the triggers
        // and the index are dropped ahead of the column, because SQLite refuses to drop a column
        // that an index or trigger still uses.
        auto old = SyncState::open(path, keyring);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(old->enqueue(op(QStringLiteral("n%1").arg(i))));
        ASSERT_TRUE(old->enqueue(op(QStringLiteral("k"), QStringLiteral("providerKeys"))));
        ASSERT_TRUE(old->run(QStringLiteral("INSERT INTO outbox(id, op) VALUES('junk', '{not an op')")));
        // What an earlier version left: no entity column, no kept counts.
        for (const char *sql : {"DROP TRIGGER outbox_counted", "DROP TRIGGER outbox_uncounted",
                                "DROP INDEX outbox_without_entity", "DROP TABLE outbox_count",
                                "ALTER TABLE outbox DROP COLUMN e"})
            ASSERT_TRUE(old->run(QString::fromLatin1(sql))) << sql;
    }
    auto reopened = SyncState::open(path, keyring);
    ASSERT_TRUE(reopened->isOpen()) << reopened->errorString().toStdString();
    // Five rows were left: three notes, one sealed op and one junk row. The junk row shows up only
    // in the unreadable count. Two rows still have no entity in their column, the sealed one and
    // the junk one; the notes have had theirs filled in.
    const QHash<QString, qint64> expected{{QStringLiteral("notes"), 3}, {QStringLiteral("providerKeys"), 1}};
    EXPECT_EQ(reopened->outboxCounts()->byEntity, expected);
    EXPECT_EQ(reopened->outboxCounts()->unreadable, 1);
    // The sealed row has no entity in the clear yet: it is still opened to be counted.
    EXPECT_EQ(reopened->query(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE e IS NULL"))->first().first(),
              QStringLiteral("2"));
    // An op queued after the upgrade must be added to the figures worked out for the old rows: 3
    // and 1 make 4.
    ASSERT_TRUE(reopened->enqueue(op(QStringLiteral("n9"))));
    EXPECT_EQ(reopened->outboxCounts()->byEntity.value(QStringLiteral("notes")), 4);
    // A reader of its own sees the same figures.
    auto reader = SyncState::openReadOnly(path, keyring);
    // Runs while `reopened` still has the file open, so the new note has to be visible to a second
    // connection.
    const auto read = reader->outboxCounts();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->byEntity.value(QStringLiteral("notes")), 4);
    EXPECT_EQ(read->unreadable, 1);
}

// The queue read on a worker over a connection of its own: the same ops in queue order, past
// rows that do not decode, and sealed rows opened with the key the writer handed over, so the
// worker never asks the keyring (locked here).
TEST_F(SyncStateTest, AWorkersReaderReadsTheQueueInOrderWithTheWritersKey)
{
    QTemporaryDir dir;
    auto writer = SyncState::open(dir.filePath(QStringLiteral("sync.sqlite")), keyring);
    ASSERT_TRUE(writer->isOpen());
    // The junk rows sit between good ones on purpose, so that both batches read below have to step
    // over one. The op "k" is the sealed one.
    for (const char *id : {"a", "junk1", "b", "k", "junk2", "c"}) {
        const QString name = QString::fromLatin1(id);
        if (name.startsWith(u"junk"))
            ASSERT_TRUE(writer->run(QStringLiteral("INSERT INTO outbox(id, op) VALUES(?, '{not an op')"), {name}));
        else
            ASSERT_TRUE(writer->enqueue(op(name, name == u"k" ? QStringLiteral("providerKeys") : QStringLiteral("notes"))));
    }
    // Locked before the reader is opened, so neither opening it nor reading from it can fetch the
    // key from the keyring. The writer already holds the key from sealing "k".
    keyring->setLocked(true);
    std::shared_ptr<SyncState> reader = writer->openReader();
    ASSERT_TRUE(reader->isOpen());
    std::optional<SyncState::OutboxBatch> first, rest;
    // The worker fills first and rest by reference, and the test thread looks at them, and at the
    // reader again, only after join(). The second batch starts where the first one stopped; if the
    // first fails there is no such position, and rest stays empty.
    std::thread worker([&] {
        first = reader->outboxBatch(0, 3);
        if (first)
            rest = reader->outboxBatch(first->after, 3);
    });
    worker.join();
    keyring->setLocked(false);
    ASSERT_TRUE(first) << reader->errorString().toStdString();
    const auto ids = [](const SyncState::OutboxBatch &batch) {
        QStringList out;
        for (const auto &op : batch.ops)
            out << op.id;
        return out;
    };
    // Here the limit counts decoded ops, unlike in outboxOps: asked for 3, the reader passes over
    // junk1 and returns a, b and k from four rows. The second call starts after k, passes over
    // junk2, returns c and reports the end of the queue.
    EXPECT_EQ(ids(*first), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("k")}));
    EXPECT_EQ(first->unreadable, 1);
    EXPECT_FALSE(first->end);
    // Matching fields show that the sealed op was really decrypted on the worker, not merely
    // listed.
    EXPECT_EQ(first->ops.at(2).fields, op(QStringLiteral("k")).fields);
    ASSERT_TRUE(rest);
    EXPECT_EQ(ids(*rest), QStringList{QStringLiteral("c")});
    EXPECT_EQ(rest->unreadable, 1);
    EXPECT_TRUE(rest->end);
}

// A record's shadow is stored without its field names (a list shared by number) and reads back
// as it was written, whatever its values; rows of the earlier form (an object of names and
// values) read as ever, and a list the file no longer holds reads as an empty record.
TEST_F(SyncStateTest, ShadowRowsOfEitherFormReadAsTheyWereWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.sqlite"));
    // One field of each kind of value, with text outside ASCII and a nested array and object. 12.5
    // and 1.25 have exact binary forms, so comparing for equality is sound.
    const SyncFields note{{QStringLiteral("title"), SyncValue::string(QStringLiteral("标题"))},
                          {QStringLiteral("amount"), SyncValue::floating(12.5)},
                          {QStringLiteral("count"), SyncValue::integer(3)},
                          {QStringLiteral("pinned"), SyncValue::boolean(false)},
                          {QStringLiteral("gone"), SyncValue::null()},
                          {QStringLiteral("tags"), SyncValue::array({SyncValue::string(QStringLiteral("a"))})},
                          {QStringLiteral("place"), SyncValue::object({{QStringLiteral("lat"), SyncValue::floating(1.25)}})}};
    const SyncFields other{{QStringLiteral("title"), SyncValue::string(QStringLiteral("另一条"))}};
    {
        auto writer = SyncState::open(path, keyring);
        ASSERT_TRUE(writer->setShadow(QStringLiteral("notes"), QStringLiteral("a"), note));
        ASSERT_TRUE(writer->setShadow(QStringLiteral("notes"), QStringLiteral("b"), note));
        ASSERT_TRUE(writer->setShadow(QStringLiteral("notes"), QStringLiteral("c"), other));
        ASSERT_TRUE(writer->setShadow(QStringLiteral("providerKeys"), QStringLiteral("k"), other));
        ASSERT_TRUE(writer->setShadow(QStringLiteral("notes"), QStringLiteral("empty"), SyncFields()));
        // Reads the stored text itself, since shadow() would put the names back and hide whether
        // they were written.
        const auto stored = writer->query(QStringLiteral("SELECT f FROM shadow WHERE u = 'a'"))->first().first();
        EXPECT_FALSE(stored.contains(QStringLiteral("title"))) << stored.toStdString();
        // The earlier form, as a database written before holds it.
        ASSERT_TRUE(writer->run(QStringLiteral("INSERT INTO shadow(e, u, f) VALUES('notes', 'old', ?)"),
                                {QString::fromUtf8(*fieldsToJSON(note))}));
        // The number 999 refers to a list of names that was not stored here, so the value beside
        // it cannot be given a field.
        ASSERT_TRUE(writer->run(QStringLiteral("INSERT INTO shadow(e, u, f) VALUES('notes', 'lost', '[999,1]')")));
    }
    // Read from the file, by another connection, as a worker's reader would.
    std::vector<std::unique_ptr<SyncState>> connections;
    // The writer was closed with its block, so these two connections start with nothing in memory
    // and must build the records from the file.
    connections.push_back(SyncState::open(path, keyring));
    connections.push_back(SyncState::openReadOnly(path, keyring));
    // This `state` hides the fixture's member of the same name; the checks below concern the two
    // file connections.
    for (const auto &state : connections) {
        ASSERT_TRUE(state->isOpen());
        for (const char *uid : {"a", "b", "old"})
            EXPECT_EQ(state->shadow(QStringLiteral("notes"), QString::fromLatin1(uid)).value, note) << uid;
        EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("c")).value, other);
        EXPECT_EQ(state->shadow(QStringLiteral("providerKeys"), QStringLiteral("k")).value, other);
        // An empty record is still a record: value holds an empty SyncFields. A uid with no row
        // gives no value at all, and callers can tell the two apart.
        EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("empty")).value, SyncFields());
        EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("lost")).value, SyncFields());
        const auto all = state->readShadow();
        ASSERT_TRUE(all);
        EXPECT_EQ(all->value(QStringLiteral("notes")).value(QStringLiteral("old")), note);
        EXPECT_EQ(state->shadows(QStringLiteral("notes"), {QStringLiteral("a"), QStringLiteral("c")})->size(), 2);
    }
}

// A record's field clocks take one row, whatever its number of fields; the rows an earlier
// version kept per field move into it when the database opens.
TEST_F(SyncStateTest, FieldClocksTakeARowPerRecordAndOldRowsMoveIntoIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sync.sqlite"));
    const QString first = QStringLiteral("000000000000001-0000-d");
    const QString later = QStringLiteral("000000000000002-0000-d");
    {
        // Opening creates the current tables first; the old per-field table is then added beside
        // them and is met when the file is next opened.
        auto old = SyncState::open(path, keyring);
        // What an earlier version left: a row per field.
        ASSERT_TRUE(old->run(QStringLiteral("CREATE TABLE clock(e TEXT NOT NULL, u TEXT NOT NULL, field TEXT NOT NULL, "
                                            "h TEXT NOT NULL, PRIMARY KEY(e, u, field))")));
        // Three field rows for two records: after the move "a" must hold title and text with their
        // different clocks, and "b" title alone.
        for (const auto &[u, field, h] : {std::tuple{"a", "title", first}, std::tuple{"a", "text", later},
                                          std::tuple{"b", "title", first}})
            ASSERT_TRUE(old->run(QStringLiteral("INSERT INTO clock(e, u, field, h) VALUES('notes', ?, ?, ?)"),
                                 {QString::fromLatin1(u), QString::fromLatin1(field), h}));
    }
    auto state = SyncState::open(path, keyring);
    ASSERT_TRUE(state->isOpen()) << state->errorString().toStdString();
    const QHash<QString, QString> a{{QStringLiteral("title"), first}, {QStringLiteral("text"), later}};
    EXPECT_EQ(state->clocks(QStringLiteral("notes"), QStringLiteral("a")), a);
    EXPECT_EQ(state->clocks(QStringLiteral("notes"), QStringLiteral("b")),
              (QHash<QString, QString>{{QStringLiteral("title"), first}}));
    // The old table has to be gone after the move, or later openings would find its rows again.
    EXPECT_TRUE(state->query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'clock'"))->isEmpty());

    // Three fields are stamped together, then one of them alone. Changing text must leave tags at
    // the first clock and still use a single row for the record.
    ASSERT_TRUE(state->setClocks(QStringLiteral("notes"), QStringLiteral("c"),
                                 {QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("tags")}, first));
    ASSERT_TRUE(state->setClock(QStringLiteral("notes"), QStringLiteral("c"), QStringLiteral("text"), later));
    EXPECT_EQ(state->clocks(QStringLiteral("notes"), QStringLiteral("c"))->value(QStringLiteral("text")), later);
    EXPECT_EQ(state->clocks(QStringLiteral("notes"), QStringLiteral("c"))->value(QStringLiteral("tags")), first);
    EXPECT_EQ(state->query(QStringLiteral("SELECT COUNT(*) FROM clocks WHERE u = 'c'"))->first().first(), QStringLiteral("1"));
    // An unknown record yields an empty map, not a failed read.
    EXPECT_TRUE(state->clocks(QStringLiteral("notes"), QStringLiteral("none"))->isEmpty());
}

// Records stamped alike share one stored list of their fields; a list learned in a
// transaction that was taken back is never read for another one that took its number.
TEST_F(SyncStateTest, RecordsStampedAlikeShareTheirListOfFields)
{
    const QString first = QStringLiteral("000000000000001-0000-d");
    const QStringList fields{QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("tags"),
                             QStringLiteral("pinned")};
    for (const char *uid : {"a", "b", "c"})
        ASSERT_TRUE(state->setClocks(QStringLiteral("notes"), QString::fromLatin1(uid), fields, first));
    // The three records were stamped with the same four names, so a single list must serve them
    // all.
    EXPECT_EQ(state->query(QStringLiteral("SELECT COUNT(*) FROM field_set"))->first().first(), QStringLiteral("1"));
    const auto row = state->query(QStringLiteral("SELECT c FROM clocks WHERE u = 'b'"))->first().first();
    // The clock alone takes 22 characters and the four names 19, together 41 before any quotes or
    // commas. A row under 40 therefore cannot be spelling the names out.
    EXPECT_LT(row.size(), 40) << row.toStdString();
    const auto b = state->clocks(QStringLiteral("notes"), QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 4);
    EXPECT_EQ(b->value(QStringLiteral("pinned")), first);

    const QStringList other{QStringLiteral("amount"), QStringLiteral("note"), QStringLiteral("day")};
    // Returning false rolls the transaction back and makes transaction() return false. Until then
    // its own writes can be read, hence the 3 inside.
    EXPECT_FALSE(state->transaction([&] {
        EXPECT_TRUE(state->setClocks(QStringLiteral("expenses"), QStringLiteral("x"), other, first));
        EXPECT_EQ(state->clocks(QStringLiteral("expenses"), QStringLiteral("x"))->size(), 3);
        return false;
    }));
    // As many names as the list just rolled back, so a stale list would still give the right size.
    // Only the checks for "phone" and "amount" below would reveal it.
    const QStringList third{QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("birthday")};
    ASSERT_TRUE(state->setClocks(QStringLiteral("people"), QStringLiteral("p"), third, first));
    const auto p = state->clocks(QStringLiteral("people"), QStringLiteral("p"));
    ASSERT_TRUE(p);
    EXPECT_EQ(QStringList(p->keys()).count(), 3);
    EXPECT_TRUE(p->contains(QStringLiteral("phone")));
    EXPECT_FALSE(p->contains(QStringLiteral("amount")));
    EXPECT_TRUE(state->clocks(QStringLiteral("expenses"), QStringLiteral("x"))->isEmpty());
    // The rolled-back list is used once more and has to be stored again. If the store still
    // believed it was there, this row would point at a list the file does not have.
    ASSERT_TRUE(state->setClocks(QStringLiteral("expenses"), QStringLiteral("y"), other, first));
    EXPECT_TRUE(state->clocks(QStringLiteral("expenses"), QStringLiteral("y"))->contains(QStringLiteral("amount")));
}

TEST_F(SyncStateTest, ShadowCacheFollowsOnlySuccessfulWrites)
{
    const SyncFields fields{{QStringLiteral("a"), SyncValue::integer(1)}};
    ASSERT_TRUE(state->setShadow(QStringLiteral("notes"), QStringLiteral("u"), fields));
    // May be answered from the cache, which the failed writes below must leave as it is.
    EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("u")).value, fields);

    // A value no text can hold: nothing written, cache unchanged.
    EXPECT_FALSE(state->setShadow(QStringLiteral("notes"), QStringLiteral("u"),
                                  SyncFields{{QStringLiteral("a"), SyncValue::floating(NAN)}}));
    EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("u")).value, fields);

    // A transaction that fails rolls back and the cache is read again from the file.
    EXPECT_FALSE(state->transaction([&] {
        EXPECT_TRUE(state->setShadow(QStringLiteral("notes"), QStringLiteral("v"), fields));
        return false;
    }));
    // The row written inside the transaction is gone from the file and must be gone from memory
    // too, while "u", written before it, is still found.
    EXPECT_FALSE(state->shadow(QStringLiteral("notes"), QStringLiteral("v")).value);
    EXPECT_TRUE(state->shadow(QStringLiteral("notes"), QStringLiteral("u")).value);

    // Damaged rows read as empty records.
    ASSERT_TRUE(state->run(QStringLiteral("INSERT INTO shadow(e, u, f) VALUES('notes', 'bad', '[1')")));
    // The damaged row went in by raw SQL, past setShadow, so the cache does not know of it until
    // it is dropped and read again.
    state->dropShadowCache();
    EXPECT_EQ(state->shadow(QStringLiteral("notes"), QStringLiteral("bad")).value, SyncFields());
}

TEST_F(SyncStateTest, SecretsRestSealedUnderTheDeviceKey)
{
    const SyncFields secret{{QStringLiteral("value"), SyncValue::string(QStringLiteral("sk-very-secret"))}};
    // The two places where a secret can rest are covered with two entities: a shadow for
    // providerKeys and a queued op for secrets.
    ASSERT_TRUE(state->setShadow(QStringLiteral("providerKeys"), QStringLiteral("k"), secret));
    ASSERT_TRUE(state->enqueue(SyncOp{QStringLiteral("o"), QStringLiteral("secrets"), QStringLiteral("s"),
                                      QStringLiteral("000000000000001-0000-d"), QStringLiteral("d"), secret}));
    // Takes the stored text of both tables in one query. Looking for just the start of the secret
    // also catches a value that was cut short.
    const auto raw = state->query(QStringLiteral("SELECT f FROM shadow UNION ALL SELECT op FROM outbox"));
    ASSERT_TRUE(raw);
    for (const auto &row : *raw)
        EXPECT_FALSE(row.first().contains(QStringLiteral("sk-very"))) << row.first().toStdString();
    // Without this the next read could return the fields kept in memory and say nothing about
    // opening the sealed row.
    state->dropShadowCache();
    EXPECT_EQ(state->shadow(QStringLiteral("providerKeys"), QStringLiteral("k")).value, secret);
    EXPECT_EQ(state->outboxOps(1)->first().fields, secret);
    const QString key = keyring->read(QStringLiteral("ai.ondrava.sync"), QStringLiteral("state_key")).text;

    // A locked keyring fails the read and never makes a new key over the stored one.
    auto other = SyncState::open(QString(), keyring);
    // `other` was opened while the keyring was unlocked, and its write must fail all the same: the
    // key is fetched when it is first needed, not on opening. The comparison after unlocking shows
    // that the failure left the stored key alone.
    keyring->setLocked(true);
    EXPECT_FALSE(other->setShadow(QStringLiteral("secrets"), QStringLiteral("s"), secret));
    EXPECT_FALSE(other->errorString().isEmpty());
    keyring->setLocked(false);
    EXPECT_EQ(keyring->read(QStringLiteral("ai.ondrava.sync"), QStringLiteral("state_key")).text, key);
}

TEST_F(SyncStateTest, RosterPeersCountsAndWipe)
{
    SyncDevice b = deviceNamed(QStringLiteral("b"));
    b.addedAt = 5;
    SyncDevice a = deviceNamed(QStringLiteral("a"));
    a.addedAt = 5;
    SyncDevice first = deviceNamed(QStringLiteral("z"));
    first.addedAt = 1;
    // Saved as b, a, z but listed as z, a, b: z was added at 1, and a and b, both added at 5, are
    // ordered by id. The order of saving therefore cannot pass for the right one.
    for (const auto &d : {b, a, first})
        ASSERT_TRUE(state->setRoster(d));
    const auto roster = state->roster();
    ASSERT_EQ(roster->size(), 3);
    EXPECT_EQ(roster->at(0).device, QStringLiteral("z"));
    EXPECT_EQ(roster->at(1).device, QStringLiteral("a"));
    EXPECT_EQ(state->rosterEntry(QStringLiteral("a")).value, a);

    ASSERT_TRUE(state->markDeviceSeen(QStringLiteral("old"), 100));
    ASSERT_TRUE(state->markDeviceSeen(QStringLiteral("new"), 200));
    ASSERT_TRUE(state->setDeviceInfo(QStringLiteral("old"), {QStringLiteral("N"), {}, {}, {}}));
    // Peers come with the latest seen first, so "new" at 200 precedes "old" at 100. A peer whose
    // info was never set has the default info.
    const auto peers = state->peers();
    ASSERT_EQ(peers->size(), 2);
    EXPECT_EQ(peers->at(0).id, QStringLiteral("new"));
    EXPECT_EQ(peers->at(0).info, SyncDeviceInfo());
    EXPECT_EQ(peers->at(1).info.name, QStringLiteral("N"));

    ASSERT_TRUE(state->setShadow(QStringLiteral("notes"), QStringLiteral("u"), SyncFields{}));
    ASSERT_TRUE(state->setShadow(QStringLiteral("notes"), QStringLiteral("dead"), SyncFields{}));
    ASSERT_TRUE(state->setTomb(QStringLiteral("notes"), QStringLiteral("dead"), QStringLiteral("h")));
    // Two shadows exist for notes, but a record with a tombstone is not counted, which leaves 1.
    EXPECT_EQ(state->recordCounts()->value(QStringLiteral("notes")), 1);
    ASSERT_TRUE(state->setPendingRef(QStringLiteral("e"), QStringLiteral("u"), QStringLiteral("imagePath"), QStringLiteral("t")));
    ASSERT_TRUE(state->setPendingRef(QStringLiteral("e"), QStringLiteral("u"), QStringLiteral("personId"), QStringLiteral("t")));
    // Two references were set for the same record and the figure is 1, so it is not simply the
    // number of setPendingRef calls.
    EXPECT_EQ(state->waitingRefCount(), 1);
    ASSERT_TRUE(state->setBlob(QStringLiteral("h"), QStringLiteral("n.jpg"), true));
    ASSERT_TRUE(state->setLocal(QStringLiteral("sync.device"), QStringLiteral("abcd")));

    // With true, the roster, the local values and the blob row survive, and the blob is listed as
    // not uploaded; shadows and peers are cleared. With false, below, the roster goes as well.
    ASSERT_TRUE(state->wipe(true));
    EXPECT_EQ(state->roster()->size(), 3);
    EXPECT_EQ(state->local(QStringLiteral("sync.device")).value, QStringLiteral("abcd"));
    EXPECT_EQ(state->unuploadedBlobs()->size(), 1);
    EXPECT_FALSE(state->shadow(QStringLiteral("notes"), QStringLiteral("u")).value);
    EXPECT_EQ(state->peers()->size(), 0);
    ASSERT_TRUE(state->wipe(false));
    EXPECT_TRUE(state->roster()->isEmpty());
}

TEST_F(SyncStateTest, UnopenableFileIsReportedNotReplaced)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent "folder" is a file: SQLite can neither open nor create the database.
    auto broken = SyncState::open(dir.filePath(QStringLiteral("file/sync.sqlite")), keyring);
    // open() returns an object even when it fails, so the pointer proves nothing and callers have
    // to ask isOpen(). Later calls on it report failure instead of crashing.
    EXPECT_FALSE(broken->isOpen());
    EXPECT_FALSE(broken->errorString().isEmpty());
    EXPECT_FALSE(broken->setMeta(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(broken->meta(QStringLiteral("k")).ok);
    // A null pointer, not an empty map, so that a store that cannot be read is not taken for one
    // without records.
    EXPECT_EQ(broken->shadowMap(), nullptr);

    // The folder "sub" does not exist yet. SQLite does not create folders, so open() has to.
    auto onDisk = SyncState::open(dir.filePath(QStringLiteral("sub/sync.sqlite")), keyring);
    ASSERT_TRUE(onDisk->isOpen());
    ASSERT_TRUE(onDisk->setMeta(QStringLiteral("k"), QStringLiteral("v")));
    // Closes the connection so that the value read next comes from the file.
    onDisk.reset();
    EXPECT_EQ(SyncState::open(dir.filePath(QStringLiteral("sub/sync.sqlite")), keyring)->meta(QStringLiteral("k")).value,
              QStringLiteral("v"));
}

TEST_F(SyncStateTest, TheDatabaseAndItsLogAreTheOwnersAlone)
{
    // Under this mask a file created with the usual 0666 would end up as 0644, so a result of 0600
    // cannot be owed to the environment. The mask belongs to the whole process, which is why the
    // old one is kept and put back.
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.sqlite"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    }
    // The file is there before the store opens it and is readable by everyone, so open() must
    // tighten an existing file and not only create new ones strictly.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    auto onDisk = SyncState::open(path, keyring);
    ASSERT_TRUE(onDisk->isOpen());
    ASSERT_TRUE(onDisk->setMeta(QStringLiteral("k"), QStringLiteral("v")));
    // The -wal and -shm files exist beside the database only while it is in use, as SQLite
    // normally removes them when the last connection closes. onDisk must therefore stay open
    // through this loop.
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        // st_mode also carries the file type; the mask leaves just the permission bits to compare.
        EXPECT_EQ(info.st_mode & 0777, mode_t(0600));
    }
    ::umask(umaskBefore);
}

// Texts long enough rest as digests in the shadow of records only the capture compares; short
// ones, picture names and the records read back as records (people, documents, the secrets)
// keep their values.
TEST_F(SyncStateTest, OnlyLongTextsOfRecordsTheCaptureAloneReadsRestAsDigests)
{
    // These 20 characters take 60 bytes in UTF-8, while the "ascii" field has 40 characters in 40
    // bytes and is kept as it is. A limit on the number of characters would treat the two the
    // other way round.
    const QString longText = QStringLiteral("周末想带孩子去公园，下周三要出差去上海。");
    const QString picture = QStringLiteral("sha256:") + QString(64, u'a');
    // The picture name, at 71 characters, is longer than the text that gets replaced and still has
    // to survive. The same long text inside the tags array is kept too, so only a string that is
    // itself the field's value is affected.
    const SyncFields fields{{QStringLiteral("text"), SyncValue::string(longText)},
                            {QStringLiteral("title"), SyncValue::string(QStringLiteral("标题"))},
                            {QStringLiteral("ascii"), SyncValue::string(QString(40, u'x'))},
                            {QStringLiteral("imagePath"), SyncValue::string(picture)},
                            {QStringLiteral("tags"), SyncValue::array({SyncValue::string(longText)})}};
    for (const char *entity : {"messages", "people", "documents", "providerKeys"}) {
        ASSERT_TRUE(state->setShadow(QLatin1String(entity), QStringLiteral("u"), fields)) << entity;
        // Forces the read below to come from the stored row, where a digest would have taken the
        // place of the text.
        state->dropShadowCache();
        const SyncFields read = *state->shadow(QLatin1String(entity), QStringLiteral("u")).value;
        // People, documents and providerKeys must return exactly what was written; only messages
        // goes on to the checks field by field.
        if (QLatin1String(entity) != u"messages") {
            EXPECT_EQ(read, fields) << entity;
            continue;
        }
        EXPECT_NE(read.value(QStringLiteral("text")).text(), longText);
        EXPECT_EQ(read.value(QStringLiteral("title")), fields.value(QStringLiteral("title")));
        EXPECT_EQ(read.value(QStringLiteral("ascii")), fields.value(QStringLiteral("ascii")));
        EXPECT_EQ(read.value(QStringLiteral("imagePath")), fields.value(QStringLiteral("imagePath")));
        EXPECT_EQ(read.value(QStringLiteral("tags")), fields.value(QStringLiteral("tags")));
    }
}
