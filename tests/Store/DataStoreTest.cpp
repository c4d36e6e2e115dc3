/*
 * Runs a record store against real files in a test folder and against in-memory stores. A typical
 * test inserts records through the store's context, saves, and then looks again through the same
 * store, a reopened one or a separate reader, since only the last two show what reached the file.
 * Failures are provoked from outside: a second SQLite connection takes the write lock or adds a
 * trigger, or the file's bytes are overwritten. The record counters live in the user defaults and
 * not in the store file, so tests about numbering touch both places.
 */
#include "DataStore.h"
#include "RecordNumbers.h"

#include "AppDefaults.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// One fixed instant for the records built by hand, so their times don't depend on when the tests
// run.
const QDateTime kDataStoreTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

class DataStoreTest : public OndravaTest
{
protected:
    // Reports a failed open with the store's own error text. It uses EXPECT because ASSERT needs a
    // function that returns void. The delay of 0 suits tests that call save() themselves; the one
    // that waits for an automatic save passes 10.
    std::unique_ptr<DataStore> openAt(const QString &path)
    {
        QString error;
        auto store = DataStore::open(path, &error, nullptr, {.autosaveDelayMs = 0});
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
    std::unique_ptr<DataStore> memoryStore()
    {
        return DataStore::inMemory({.autosaveDelayMs = 0});
    }
    // The caller picks the id, so no counter is consulted and a test can place numbers such as 41
    // and 7 in any order. The note belongs to no store until it is inserted.
    static std::shared_ptr<Note> note(qint64 id, const QString &title = QStringLiteral("n"))
    {
        return std::make_shared<Note>(id, title, QString(), QString(), false, kDataStoreTime, kDataStoreTime);
    }
};

} // namespace

TEST_F(DataStoreTest, OpensInTheDataFolderAndAFreshStoreLeavesCountersAbsent)
{
    QString error;
    auto store = DataStore::open(DataStore::defaultPath(), &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_EQ(store->path(), env.dataDirectory() + QStringLiteral("/Ondrava.store"));
    EXPECT_TRUE(QFile::exists(store->path()));
    // Opening a store without records must write no counter key at all. An absent counter then
    // hands out 1 as its first number.
    EXPECT_TRUE(appDefaults().allKeys().filter(QStringLiteral("seq.")).isEmpty());
    EXPECT_EQ(nextRecordNumber<Note>(), 1);
    store->context().insert(note(1));
    EXPECT_TRUE(store->save());
}

TEST_F(DataStoreTest, OpeningRaisesCountersPastStoredNumbersAndNeverLowersThem)
{
    const QString path = env.path(QStringLiteral("a.store"));
    {
        // The block closes this store before the file is opened again, so the second open has to
        // find the numbers in the file.
        auto store = openAt(path);
        store->context().insert(note(41));
        store->context().insert(note(7));
        store->context().insert(std::make_shared<Memory>(3, QStringLiteral("m"), QStringLiteral("fact"), 3,
                                                         QStringLiteral("manual"), kDataStoreTime, kDataStoreTime));
        ASSERT_TRUE(store->save());
    }
    // The user defaults are lost; a counter of another type is ahead of its records.
    appDefaults().remove(QStringLiteral("seq.Note"));
    // The stored Memory has number 3, far below 90, so opening must leave this counter alone and
    // the next number is 91.
    appDefaults().setValue(QStringLiteral("seq.Memory"), 90);

    auto store = openAt(path);
    // The counter is gone, so it is rebuilt from the highest stored id, not from the last one
    // inserted: of 41 and 7, 41 counts and 42 comes next.
    EXPECT_EQ(nextRecordNumber<Note>(), 42);
    EXPECT_EQ(nextRecordNumber<Memory>(), 91);

    // A wipe keeps the counters, so numbers are never reused.
    ASSERT_TRUE(store->deleteAllRecords());
    EXPECT_TRUE(store->all<Note>().isEmpty());
    EXPECT_TRUE(store->all<Memory>().isEmpty());
    // No note is left to derive a number from. The counter already gave out 42 and must stay
    // there, so 43 follows.
    store->raiseSequences();
    EXPECT_EQ(nextRecordNumber<Note>(), 43);
}

TEST_F(DataStoreTest, DefaultCardsAreSeededOnlyIntoAnEmptyListBeforeOnboarding)
{
    const QStringList defaults{QStringLiteral("documents"), QStringLiteral("birthdays"), QStringLiteral("finance"),
                               QStringLiteral("mood")};
    {
        auto store = memoryStore();
        // With true, onboarding counts as done, and even an empty list stays empty.
        store->seedDefaultCards(true);
        EXPECT_TRUE(store->all<UserCard>().isEmpty());
    }
    {
        auto store = memoryStore();
        store->seedDefaultCards(false);
        // The second call finds four cards and must add none; otherwise the key list below would
        // come out longer than the defaults.
        store->seedDefaultCards(false);
        const auto cards = store->all<UserCard>({}, {UserCard::q(UserCard::f_position).ascending()});
        QStringList keys;
        for (const auto &card : cards) {
            // The list of keys grows after this check, so its size is the index of the current
            // card: positions run 0, 1, 2, 3 without a gap.
            EXPECT_EQ(card->position(), keys.size());
            // The uid follows from the card's key alone, so the same default card gets the same
            // uid in each store that seeds it.
            EXPECT_EQ(card->uid(), stableUid(QStringLiteral("cards"), card->key()));
            keys << card->key();
        }
        EXPECT_EQ(keys, defaults);
    }
    {
        auto store = memoryStore();
        // A single card of the user's is enough to stop the seeding, so the count stays at 1 and
        // not 5.
        store->context().insert(std::make_shared<UserCard>(QStringLiteral("health"), 0));
        store->seedDefaultCards(false);
        EXPECT_EQ(store->all<UserCard>().size(), 1);
    }
}

TEST_F(DataStoreTest, ActionLogAndGenericFetches)
{
    auto store = memoryStore();
    const ActionLog log{QStringLiteral("add_note"), QStringLiteral("记笔记"), QStringLiteral("{\"t\":1}"),
                        QStringLiteral("已保存"), QStringLiteral("approved"), 12};
    ASSERT_TRUE(store->logAction(log));
    // The same content logged twice gives two records with their own ids, 1 and 2; equal entries
    // aren't merged.
    ASSERT_TRUE(store->logAction(log));
    const auto logs = store->all<ActionLogRecord>({}, {ActionLogRecord::q(ActionLogRecord::f_id).ascending()});
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs.at(0)->id(), 1);
    EXPECT_EQ(logs.at(1)->id(), 2);
    EXPECT_EQ(logs.at(0)->status(), QStringLiteral("approved"));
    EXPECT_EQ(logs.at(0)->conversationId(), 12);
    // The log entry was built without a time, so the record must have received one while it was
    // logged.
    EXPECT_TRUE(logs.at(0)->at().isValid());

    // Two records may share a uid; `first` returns one of several matches.
    auto a = note(1, QStringLiteral("同"));
    auto b = note(2, QStringLiteral("同"));
    b->setUid(a->uid());
    store->context().insert(a);
    store->context().insert(b);
    ASSERT_TRUE(store->save());
    const auto one = store->first<Note>(Note::q(Note::f_title) == QStringLiteral("同"));
    ASSERT_TRUE(one);
    // The comparison is by pointer: the fetch must hand back one of the inserted objects, not a
    // copy. Which of the two is left open.
    EXPECT_TRUE(one == a || one == b);
    EXPECT_FALSE(store->first<Note>(Note::q(Note::f_title) == QStringLiteral("无")));
}

TEST_F(DataStoreTest, AFileThatIsNotAStoreOrIsDamagedIsRefusedByNameAndLeftAsItWas)
{
    const QString junkPath = env.path(QStringLiteral("junk.store"));
    {
        QFile file(junkPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An SQLite file starts with a fixed header text, which these bytes lack. The block closes
        // the file, so the content is written out before the store looks at it.
        file.write(QByteArray(8192, 'x'));
    }

    const QString damagedPath = env.path(QStringLiteral("damaged.store"));
    {
        auto store = openAt(damagedPath);
        // 300 titles of 200 characters make at least 60,000 bytes, well beyond the 16,384 that the
        // overwriting below needs.
        for (int i = 1; i <= 300; ++i)
            store->context().insert(note(i, QString(200, u'x')));
        ASSERT_TRUE(store->save());
    }
    {
        QFile file(damagedPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 4096 * 4);
        // Bytes 8192 to 16383 are overwritten and the start of the file stays intact. The header
        // still says SQLite, so the damage shows only when the content behind it is examined.
        file.seek(4096 * 2);
        file.write(QByteArray(4096 * 2, '\xA5'));
    }

    for (const QString &path : {junkPath, damagedPath}) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Taken before the open, to be compared after the refusal: trying to open a file must not
        // repair, truncate or rewrite it.
        const QByteArray before = file.readAll();
        file.close();

        QString error;
        QString detail;
        EXPECT_FALSE(DataStore::open(path, &error, &detail));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // The reason in the interface language; SQLite's English only as the detail.
        using F = PersistentStore::OpenFailure;
        EXPECT_TRUE(error.endsWith(DataStore::openFailureText(F::notADatabase))
                    || error.endsWith(DataStore::openFailureText(F::damaged)))
            << error.toStdString();
        // An empty text is contained in any text, so this check would also fail if no detail were
        // given.
        EXPECT_FALSE(error.contains(detail)) << error.toStdString();
        EXPECT_FALSE(detail.isEmpty());

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// The file's work may run on a worker; the store then belongs to the thread that finishes it,
// and a failure reads as it does when opened in place.
TEST_F(DataStoreTest, OpensOnAWorkerAndLivesOnTheThreadThatFinishes)
{
    const QString path = env.path(QStringLiteral("worker.store"));
    {
        QString error;
        // finish() is called on the test's thread, which makes that thread the owner, wherever the
        // file work ran.
        auto store = DataStore::startOpening(path).finish(&error, nullptr, {.autosaveDelayMs = 10});
        ASSERT_TRUE(store) << error.toStdString();
        // Qt timers can be started only from the thread their object lives in, so the store and
        // its context must both live here for automatic saving to work.
        EXPECT_EQ(store->thread(), QThread::currentThread());
        EXPECT_EQ(store->context().thread(), QThread::currentThread());
        // The automatic save is a timer of this thread.
        QSignalSpy saved(store.get(), &DataStore::didSave);
        // No save() follows: the insert alone has to lead to the signal.
        store->context().insert(note(7));
        ASSERT_EVENTUALLY(saved.count() == 1);
    }
    EXPECT_EQ(openAt(path)->all<Note>().size(), 1);

    const QString junk = env.path(QStringLiteral("junk-worker.store"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'j'));
    }
    QString here, hereDetail, there, thereDetail;
    // The same junk file is opened in place and through a worker, to compare the texts of both
    // ways.
    EXPECT_FALSE(DataStore::open(junk, &here, &hereDetail));
    EXPECT_FALSE(DataStore::startOpening(junk).finish(&there, &thereDetail));
    // Without this check, two empty errors would pass as equal.
    EXPECT_FALSE(there.isEmpty());
    EXPECT_EQ(there, here);
    EXPECT_EQ(thereDetail, hereDetail);
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(8192, 'j'));
}

TEST_F(DataStoreTest, AStoreOfAnOlderBuildOpensWithDefaultsForNewFields)
{
    const QString path = env.path(QStringLiteral("old.store"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The table has four columns and lacks fields that are read below, such as the scope and the
    // lunar birthday. It is written with plain SQLite, so no counter knows of number 12.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"Person\" (pk INTEGER PRIMARY KEY, \"uid\" TEXT, \"id\" INTEGER, "
                           "\"name\" TEXT);"
                           "INSERT INTO \"Person\" (\"uid\", \"id\", \"name\") VALUES ('u1', 12, '老妈');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto store = openAt(path);
    const auto mum = store->person(12);
    ASSERT_TRUE(mum);
    EXPECT_EQ(mum->name(), QStringLiteral("老妈"));
    // The old table has no such column, so the value has to come from the field's default.
    EXPECT_EQ(mum->scope(), QStringLiteral("personal"));
    EXPECT_FALSE(mum->lunarBirthday());
    // Numbers in an older file count as well: the highest stored id is 12, so 13 is next.
    EXPECT_EQ(nextRecordNumber<Person>(), 13);
}

TEST_F(DataStoreTest, AFailedSaveLosesNothingSavedBeforeAndIsRetried)
{
    const QString path = env.path(QStringLiteral("f.store"));
    auto store = openAt(path);
    store->context().insert(note(1, QStringLiteral("saved before")));
    ASSERT_TRUE(store->save());
    // This object is kept and changed through several saves, so it carries its unsaved title from
    // one attempt to the next.
    const auto first = store->first<Note>(Note::q(Note::f_id) == 1);
    ASSERT_TRUE(first);

    QSignalSpy failed(store.get(), &DataStore::saveFailed);

    // Another program holds the write lock: the file is unwritable for now.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything, so a ROLLBACK
    // is enough to release it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto pending = note(2, QStringLiteral("pending"));
    store->context().insert(pending);
    first->setTitle(QStringLiteral("changed"));
    // An insert and a changed title are waiting at this point. Both must survive the two failed
    // attempts and be written by the first save after the lock is released.
    EXPECT_FALSE(store->save());
    EXPECT_FALSE(store->save()); // still unwritable: told once
    EXPECT_EQ(failed.count(), 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(store->save());

    // Writable again: the next failure is told anew.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    first->setTitle(QStringLiteral("refused"));
    EXPECT_FALSE(store->save());
    EXPECT_EQ(failed.count(), 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The failed save left the title "refused" on the object, still waiting. Setting it back makes
    // "changed" the value that the next save writes.
    first->setTitle(QStringLiteral("changed"));
    EXPECT_TRUE(store->save());
    // The store is closed first, so the titles compared below come from the file and not from
    // objects in memory.
    store.reset();

    auto reopened = openAt(path);
    const auto notes = reopened->all<Note>({}, {Note::q(Note::f_id).ascending()});
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.at(0)->title(), QStringLiteral("changed"));
    EXPECT_EQ(notes.at(1)->title(), QStringLiteral("pending"));
}

TEST_F(DataStoreTest, AReadThatMustAnswerFallsBackToThisThreadWhereNoWorkerCanOpenTheFile)
{
    // What each read saw and where it ran.
    using Seen = std::pair<qsizetype, QThread *>;
    // The job counts through the reader it is given, not through a captured store, so it can run
    // on a worker with a reader of its own or here with the open store.
    const auto job = [](DataStore &reader) { return Seen(reader.all<Note>().size(), QThread::currentThread()); };
    QThread *const here = QThread::currentThread();

    auto memory = memoryStore();
    memory->context().insert(note(1));
    memory->context().insert(note(2));
    // An in-memory store has no file that a worker could open, so the job runs during the call and
    // the future is finished on return.
    const QFuture<Seen> inMemory = memory->readOffThreadOrHere(job);
    ASSERT_TRUE(inMemory.isFinished());
    EXPECT_EQ(inMemory.result(), Seen(2, here));

    const QString path = env.path(QStringLiteral("read.store"));
    auto store = openAt(path);
    for (qint64 id = 1; id <= 3; ++id)
        store->context().insert(note(id));
    // The three notes were not saved explicitly, yet the worker must count them: pending inserts
    // have to be in the file by the time it reads.
    const QFuture<Seen> onWorker = store->readOffThreadOrHere(job);
    ASSERT_EVENTUALLY(onWorker.isFinished());
    EXPECT_EQ(onWorker.result().first, 3);
    EXPECT_NE(onWorker.result().second, here);

    // The file is gone: the open store still holds its records, no reader can open it.
    ASSERT_TRUE(QFile::remove(path));
    // This variant has no fallback, so its future finishes with a default value: a count of 0 and
    // no thread. The other variant runs the job here and still sees 3.
    const QFuture<Seen> empty = store->readOffThread(job);
    const QFuture<Seen> fallen = store->readOffThreadOrHere(job);
    ASSERT_EVENTUALLY(empty.isFinished() && fallen.isFinished());
    EXPECT_EQ(empty.result(), Seen());
    EXPECT_EQ(fallen.result(), Seen(3, here));
}

TEST_F(DataStoreTest, DeletingEveryRecordEmptiesEveryKindInOneStepAndAFailureLeavesEveryRecord)
{
    const QString path = env.path(QStringLiteral("wipe.store"));
    auto store = openAt(path);
    store->context().insert(note(1));
    store->context().insert(note(2));
    store->context().insert(std::make_shared<Memory>(3, QStringLiteral("m"), QStringLiteral("fact"), 3,
                                                     QStringLiteral("manual"), kDataStoreTime, kDataStoreTime));
    store->context().insert(std::make_shared<Person>(4, QStringLiteral("老妈"), QStringLiteral("妈妈"), 5, 6,
                                                     std::nullopt, QString(), QString(), kDataStoreTime, QString(),
                                                     QString(), QString(), QString(), false, QString()));
    const auto conversation = store->conversations().createConversation();
    ASSERT_TRUE(conversation);
    StoredMessage message;
    message.conversationId = *conversation;
    message.role = QStringLiteral("user");
    message.content = QStringLiteral("你好");
    message.createdAt = kDataStoreTime;
    ASSERT_TRUE(store->conversations().append(message));
    ASSERT_TRUE(store->save());
    // The order matches the count lists below: two notes, then one record of each other kind.
    const QList<const ModelSchema *> kinds{&Note::staticSchema(), &Memory::staticSchema(), &Person::staticSchema(),
                                           &Conversation::staticSchema(), &MessageRecord::staticSchema()};
    // Opens a new reader for each call, so it sees what is committed in the file and not the
    // store's pending changes. A reader that fails to open gives -1, which no real count can
    // equal.
    const auto storedCounts = [&] {
        QList<qint64> counts;
        const auto reader = DataStore::openReader(path);
        for (const ModelSchema *kind : kinds)
            counts << (reader ? reader->context().countRecords(*kind, std::nullopt) : -1);
        return counts;
    };
    const QList<qint64> before{2, 1, 1, 1, 1};
    ASSERT_EQ(storedCounts(), before);

    // One held record with a change not yet saved.
    const auto held = store->first<Note>(Note::q(Note::f_id) == 1);
    ASSERT_TRUE(held);
    held->setTitle(QStringLiteral("changed"));
    QList<QSet<QString>> saves;
    // Collects the set of kinds from each signal, so both the number of saves and their content
    // can be checked.
    QObject::connect(store.get(), &DataStore::didSave, store.get(), [&](const QSet<QString> &models) { saves << models; });
    int notesTold = 0;
    store->onSavesOf(DataStore::modelNames<Note>(), store.get(), [&] { ++notesTold; });

    // Refused at the notes, after the tables before them in the store's order were emptied.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // The trigger aborts the deletion of any note, which makes the wipe fail halfway. It lives in
    // the file, so it also applies to the store's own connection.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TRIGGER refuse BEFORE DELETE ON \"Note\" BEGIN SELECT RAISE(ABORT, 'no'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store->deleteAllRecords());
    // Tables that were already emptied must be full again: the deletions count together or not at
    // all.
    EXPECT_EQ(storedCounts(), before);
    EXPECT_FALSE(held->isDeleted());
    EXPECT_TRUE(saves.isEmpty());
    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The change waiting before is still waiting.
    ASSERT_TRUE(store->save());
    // One save that names notes alone: the failed wipe left no deletions of other kinds waiting.
    EXPECT_EQ(saves, QList<QSet<QString>>{DataStore::modelNames<Note>()});
    EXPECT_EQ(store->all<Memory>().size(), 1);
    // Both records are reset, so the checks below concern only the wipe that succeeds.
    saves.clear();
    notesTold = 0;

    // A change is waiting when the wipe starts. It must go with its record, or a later save would
    // try to write a deleted note.
    held->setTitle(QStringLiteral("changed again"));
    ASSERT_TRUE(store->deleteAllRecords());
    EXPECT_EQ(storedCounts(), QList<qint64>(kinds.size(), 0));
    EXPECT_TRUE(held->isDeleted());
    EXPECT_FALSE(store->context().hasChanges());
    ASSERT_EQ(saves.size(), 1);
    // The inner parentheses keep the commas of the template arguments from splitting the macro's
    // arguments. All five kinds arrive in one signal.
    EXPECT_EQ(saves.first(), (DataStore::modelNames<Note, Memory, Person, Conversation, MessageRecord>()));
    EXPECT_EQ(notesTold, 1);
    EXPECT_TRUE(store->all<Note>().isEmpty());
}

TEST_F(DataStoreTest, DeletingEveryRecordInABatchGoesOrStaysWithTheBatch)
{
    auto store = memoryStore();
    store->context().insert(note(1));
    store->context().insert(note(2));
    ASSERT_TRUE(store->save());
    const auto held = store->first<Note>(Note::q(Note::f_id) == 1);
    ASSERT_TRUE(held);
    QList<QSet<QString>> saves;
    QObject::connect(store.get(), &DataStore::didSave, store.get(), [&](const QSet<QString> &models) { saves << models; });

    ASSERT_TRUE(store->context().beginBatch());
    ASSERT_TRUE(store->deleteAllRecords());
    // Within the batch the wipe already shows, although nothing has been committed.
    EXPECT_TRUE(store->all<Note>().isEmpty());
    EXPECT_TRUE(held->isDeleted());
    // Ending with false takes the wipe back, in the table and in the held object alike.
    store->context().endBatch(false);
    EXPECT_EQ(store->all<Note>().size(), 2);
    EXPECT_FALSE(held->isDeleted());
    // The fetch must return the very object held since before the wipe, so references kept
    // elsewhere stay valid after a rollback.
    EXPECT_EQ(held, store->first<Note>(Note::q(Note::f_id) == 1));
    EXPECT_TRUE(saves.isEmpty());

    ASSERT_TRUE(store->context().beginBatch());
    ASSERT_TRUE(store->deleteAllRecords());
    EXPECT_TRUE(saves.isEmpty()); // told at the commit
    ASSERT_TRUE(store->context().endBatch(true));
    EXPECT_EQ(saves, QList<QSet<QString>>{DataStore::modelNames<Note>()});
    EXPECT_TRUE(store->all<Note>().isEmpty());
}
