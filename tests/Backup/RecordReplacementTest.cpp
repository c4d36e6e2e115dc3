// The restore's replacement of every record, written in slices between which the interface
// runs, and taken back whole when a slice fails.
#include "RecordReplacement.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "RecordNumbers.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// Ids run from 1 to count and each content is the text plus the id, so note 300 of "old" holds
// "old 300". The tests rely on that to tell one record from another. A failed save ends only this
// helper, not the calling test.
void addNotes(DataStore &store, int count, const QString &text)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 1; i <= count; ++i)
        store.context().insert(std::make_shared<Note>(i, text, QStringLiteral("%1 %2").arg(text).arg(i), QString(),
                                                      false, now, now));
    ASSERT_TRUE(store.save());
}

std::shared_ptr<Note> note(DataStore &store, qint64 id)
{
    return store.first<Note>(Note::q(Note::f_id) == id);
}

// Holds one record more than count: the notes plus memory 7. With 5000 that makes 5001 records to
// put in. The title "new" never matches the "old" given by addNotes, so a query by title finds
// leftovers.
BackupData notesDocument(int count)
{
    BackupData data;
    data.version = 1;
    for (int i = 1; i <= count; ++i)
        data.array("notes").push_back(json{{"id", i}, {"title", "new"}, {"content", "new " + std::to_string(i)},
                                           {"tags", ""}, {"pinned", false}, {"createdAt", 0}, {"updatedAt", 0}});
    data.array("memories").push_back(json{{"id", 7}, {"content", "m"}, {"category", "c"}, {"importance", 1},
                                          {"source", "s"}, {"createdAt", 0}, {"updatedAt", 0}});
    return data;
}

// Runs the task to its end; the message of the BackupError it threw, or none.
std::optional<QString> taskFailure(QCoro::Task<void> task)
{
    std::optional<QString> failure;
    // waitFor spins an event loop until the task ends, which is what lets timers fire between
    // slices. The task and the result pointer are parameters rather than captures, so they live in
    // the coroutine's own frame across each suspension. Only BackupError becomes a message;
    // another exception passes through to the test.
    QCoro::waitFor([](QCoro::Task<void> t, std::optional<QString> *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const BackupError &error) {
            *out = error.message();
        }
    }(std::move(task), &failure));
    return failure;
}

class RecordReplacementTest : public OndravaTest
{
};

} // namespace

TEST_F(RecordReplacementTest, SlicesReplaceEverythingWithTheInterfaceRunningBetweenAndOneSaveToSee)
{
    auto store = DataStore::inMemory();
    addNotes(*store, 3000, QStringLiteral("old"));
    const auto oldNote = note(*store, 1);
    ASSERT_TRUE(oldNote);
    int saves = 0;
    // Connected after addNotes has saved, so that save is not counted and the replacement alone
    // must account for the single one expected below.
    QObject::connect(&store->context(), &ModelContext::didSave, [&] { ++saves; });
    int ticks = 0;
    QTimer tick;
    // A zero interval fires whenever the event loop gets a turn, so ticks measures how often the
    // replacement gave up the thread.
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();

    // Each slice says how far it is: 3,000 taken out and 5,001 put in.
    QList<std::pair<qint64, qint64>> reported;
    RecordReplacement replacement(notesDocument(5000));
    const auto failure = taskFailure(replacement.runInSlices(
        *store, std::chrono::milliseconds(1), [&](qint64 done, qint64 total) { reported.append({done, total}); }));
    tick.stop();
    ASSERT_FALSE(failure) << failure->toStdString();
    // Only lower bounds are checked here, since the number of 1 ms slices depends on the machine's
    // speed.
    EXPECT_GT(ticks, 10);
    ASSERT_GT(reported.size(), 5);
    for (qsizetype i = 0; i < reported.size(); ++i) {
        EXPECT_EQ(reported[i].second, 8001);
        // Progress must rise strictly: a repeated value fails, and the first report is held
        // against 0, so it must already cover some work.
        EXPECT_GT(reported[i].first, i > 0 ? reported[i - 1].first : 0) << "slice " << i;
    }
    EXPECT_EQ(reported.constLast().first, 8001);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(oldNote->isDeleted());
    EXPECT_EQ(store->context().count<Note>(), 5000);
    EXPECT_EQ(store->context().count<Note>(Note::q(Note::f_title) == QStringLiteral("old")), 0);
    EXPECT_EQ(note(*store, 4321)->content(), QStringLiteral("new 4321"));
    EXPECT_EQ(store->memory(7)->content(), QStringLiteral("m"));
    // The document brings its own ids, so the counter has to reach at least the highest of them,
    // 5000, or a later new note could be given an id already in use.
    EXPECT_GE(appDefaults().integer(recordCounterKey(QStringLiteral("Note"))), 5000);
    EXPECT_FALSE(store->context().hasChanges());
}

TEST_F(RecordReplacementTest, AFailingSliceTakesEverySliceBackAndMovesNoCounter)
{
    const QString path = env.path(QStringLiteral("slices.store"));
    QString error;
    auto store = DataStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    addNotes(*store, 300, QStringLiteral("old"));
    const auto held = note(*store, 42);
    // Read after the 300 old notes are saved, so it is the value the failed replacement must leave
    // behind.
    const qint64 counter = appDefaults().integer(recordCounterKey(QStringLiteral("Note")));

    // The file refuses one record far into the document, after many slices were written.
    sqlite3 *other = nullptr;
    // The trigger is added through a second connection but stored in the file's schema, so the
    // store's own inserts meet it too. It aborts only the insert of id 1500; ids 1 to 1499 go in
    // first.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON \"Note\" WHEN NEW.id = 1500 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    QSignalSpy failed(store.get(), &DataStore::saveFailed);
    RecordReplacement replacement(notesDocument(2000));
    const auto failure = taskFailure(replacement.runInSlices(*store, std::chrono::milliseconds(1)));
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, QStringLiteral("记录没能写入，原来的数据保持不变"));
    EXPECT_FALSE(store->context().hasChanges());
    EXPECT_FALSE(held->isDeleted());
    // Compares pointers, not contents: after the rollback the context must still hand out the very
    // object held from before.
    EXPECT_EQ(note(*store, 42), held);
    EXPECT_EQ(store->context().count<Note>(), 300);
    EXPECT_FALSE(store->memory(7));
    EXPECT_EQ(appDefaults().integer(recordCounterKey(QStringLiteral("Note"))), counter);
    // Nothing is left unwritten, so the store is writable again: a new failure is told anew.
    const qsizetype toldBefore = failed.count();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto refused = std::make_shared<Note>(1500, QStringLiteral("refused"), QString(), QString(), false, now, now);
    store->context().insert(refused);
    EXPECT_FALSE(store->save());
    EXPECT_EQ(failed.count(), toldBefore + 1);
    store->context().remove(refused);
    // The first store is let go before the file is opened again, so what follows is read from disk
    // and not from objects in memory.
    store.reset();
    auto reopened = DataStore::open(path, &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->context().count<Note>(), 300);
    EXPECT_EQ(note(*reopened, 300)->content(), QStringLiteral("old 300"));
}
