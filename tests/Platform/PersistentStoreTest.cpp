#include "Eventually.h"
#include "FileBytesRead.h"
#include "LogCheckpointer.h"
#include "OwnerOnly.h"
#include "PersistentStore.h"
#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A store file as an older build left it: `sql` run over a new file at `path`.
bool writeOlderStore(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
                    && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// One column of every row a statement gives, as text.
QStringList columnTexts(sqlite3 *db, const char *sql, int column)
{
    QStringList out;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot prepare: ") + QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(statement) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    sqlite3_finalize(statement);
    return out;
}

// Counts the disk syncs of database files (a checkpoint's; a log is synced when it begins too) by
// the thread that asks for them: the default file system wrapped, for every connection opened
// while it is installed.
class SyncWatch
{
public:
    SyncWatch()
    {
        s_base = sqlite3_vfs_find(nullptr);
        s_vfs = *s_base;
        s_vfs.zName = "syncwatch";
        s_vfs.xOpen = [](sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
            const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
            if (rc == SQLITE_OK && file->pMethods && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)))
                file->pMethods = wrapped(file->pMethods, (flags & SQLITE_OPEN_WAL) != 0);
            return rc;
        };
        s_mainThread = std::this_thread::get_id();
        sqlite3_vfs_register(&s_vfs, 1);
        reset();
    }
    ~SyncWatch()
    {
        sqlite3_vfs_register(s_base, 1);
        sqlite3_vfs_unregister(&s_vfs);
    }
    void reset()
    {
        s_onMain = 0;
        s_elsewhere = 0;
        s_logOnMain = 0;
        s_logWritten = 0;
    }
    // Syncs of the database file.
    int onMain() const { return s_onMain; }
    int elsewhere() const { return s_elsewhere; }
    // Syncs of the log (its header when it begins again) on the main thread.
    int logOnMain() const { return s_logOnMain; }
    // Bytes written to the log, wherever in it.
    qint64 logWritten() const { return s_logWritten; }
    // A slow disk for the database file's syncs on other threads.
    void slowElsewhere(int ms) { s_slowMs = ms; }

private:
    // Files of one kind share their methods: one wrapped copy of each kind.
    struct Kind
    {
        const sqlite3_io_methods *base;
        bool log;
        sqlite3_io_methods methods;
    };
    static const sqlite3_io_methods *wrapped(const sqlite3_io_methods *base, bool log)
    {
        std::lock_guard lock(s_mutex);
        for (Kind &kind : s_kinds) {
            if (kind.base == base && kind.log == log)
                return &kind.methods;
            if (!kind.base) {
                kind.base = base;
                kind.log = log;
                kind.methods = *base;
                kind.methods.xSync = [](sqlite3_file *f, int syncFlags) {
                    const Kind *of = kindOf(f->pMethods);
                    const bool onMain = std::this_thread::get_id() == s_mainThread;
                    if (of->log) {
                        if (onMain)
                            ++s_logOnMain;
                    } else {
                        ++(onMain ? s_onMain : s_elsewhere);
                        if (!onMain && s_slowMs > 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(s_slowMs));
                    }
                    return of->base->xSync(f, syncFlags);
                };
                kind.methods.xWrite = [](sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
                    const Kind *of = kindOf(f->pMethods);
                    if (of->log)
                        s_logWritten += amount;
                    return of->base->xWrite(f, data, amount, offset);
                };
                return &kind.methods;
            }
        }
        return base;
    }
    static const Kind *kindOf(const sqlite3_io_methods *methods)
    {
        for (const Kind &kind : s_kinds) {
            if (&kind.methods == methods)
                return &kind;
        }
        return nullptr;
    }

    static inline sqlite3_vfs *s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline std::mutex s_mutex;
    static inline std::array<Kind, 4> s_kinds{};
    static inline std::thread::id s_mainThread;
    static inline std::atomic_int s_onMain = 0;
    static inline std::atomic_int s_elsewhere = 0;
    static inline std::atomic_int s_logOnMain = 0;
    static inline std::atomic<qint64> s_logWritten = 0;
    static inline std::atomic_int s_slowMs = 0;
};

#define NOTE_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), None) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, title, setTitle, Text, QStringLiteral("untitled"), None) \
    F(std::optional<qint64>, personId, setPersonId, OptionalInteger, QVariant(), IndexedThenId) \
    F(double, amount, setAmount, Real, 0.0, None) \
    F(bool, pinned, setPinned, Boolean, false, None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QStringList, tags, setTags, TextList, QStringList(), None) \
    F(QString, summary, setSummary, Text, QString(), Searched)

class TestNote final : public PersistentRecord
{
    ONDRAVA_RECORD_INDEXED(TestNote, NOTE_FIELDS,
                           QStringList{QStringLiteral("pinned"), QStringLiteral("amount"), QStringLiteral("id")})
public:
    TestNote(qint64 id, const QString &title)
    {
        initialiseDefaults();
        initField(f_id, id);
        initField(f_title, title);
        initField(f_createdAt, QDateTime::fromMSecsSinceEpoch(1700000000000));
    }
};

const QList<const ModelSchema *> schemas{&TestNote::staticSchema()};

class PersistentStoreTest : public OndravaTest
{
protected:
    std::unique_ptr<PersistentStore> openStore(const QString &path)
    {
        QString error;
        auto store = PersistentStore::open(path, schemas, &error, nullptr, {.autosaveDelayMs = 0});
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
};

} // namespace

TEST_F(PersistentStoreTest, RoundTripsEveryFieldTypeAndKeepsOneObjectPerRecord)
{
    const QString path = env.path(QStringLiteral("notes.store"));
    {
        auto store = openStore(path);
        auto note = std::make_shared<TestNote>(1, QStringLiteral("买牛奶"));
        note->setPersonId(7);
        note->setAmount(12.5);
        note->setPinned(true);
        note->setTags({QStringLiteral("a"), QStringLiteral("b,c")});
        store->mainContext().insert(note);
        ASSERT_TRUE(store->mainContext().save());

        auto fetched = store->mainContext().fetch<TestNote>();
        ASSERT_EQ(fetched.size(), 1);
        EXPECT_EQ(fetched.first().get(), note.get());
    }
    auto store = openStore(path);
    auto fetched = store->mainContext().fetch<TestNote>();
    ASSERT_EQ(fetched.size(), 1);
    const auto &n = fetched.first();
    EXPECT_EQ(n->title(), QStringLiteral("买牛奶"));
    EXPECT_EQ(n->personId(), std::optional<qint64>(7));
    EXPECT_DOUBLE_EQ(n->amount(), 12.5);
    EXPECT_TRUE(n->pinned());
    EXPECT_EQ(n->createdAt().toMSecsSinceEpoch(), 1700000000000);
    // Times read back are local times, as they were written, however often they are read.
    EXPECT_EQ(n->createdAt().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(n->createdAt(), QDateTime::fromMSecsSinceEpoch(1700000000000));
    QSignalSpy changed(&store->mainContext(), &ModelContext::recordChanged);
    n->setCreatedAt(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)); // the same instant
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(store->mainContext().hasChanges());
    EXPECT_EQ(n->tags(), QStringList({QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_EQ(n->uid(), QString());
}

// Records read a page at a time and let go leave no memory behind in the context, however many
// were read; one still held is the same object when it is read again.
TEST_F(PersistentStoreTest, RecordsLetGoLeaveNothingHeldByTheContext)
{
    constexpr int kNotes = 40'000;
    const QString path = env.path(QStringLiteral("many.store"));
    {
        auto writing = openStore(path);
        for (int i = 1; i <= kNotes; ++i)
            writing->mainContext().insert(std::make_shared<TestNote>(i, QStringLiteral("note %1").arg(i)));
        ASSERT_TRUE(writing->mainContext().save());
    }
    auto store = openStore(path);
    auto &fresh = store->mainContext();
    FetchDescriptor first;
    first.predicate = TestNote::q(TestNote::f_id) == 1;
    const auto held = fresh.fetch<TestNote>(first);
    ASSERT_EQ(held.size(), 1);

    const auto inUse = [] { return mallinfo2().uordblks; };
    const auto readAll = [&](int to) {
        for (int from = 0; from < to; from += 500) {
            FetchDescriptor page;
            page.predicate = TestNote::q(TestNote::f_id) > from && TestNote::q(TestNote::f_id) <= from + 500;
            ASSERT_EQ(fresh.fetch<TestNote>(page).size(), 500);
        }
    };
    readAll(500); // the statement, once
    // SQLite's page cache filled as far as it goes, values only: what grows after is the records'.
    fresh.visit<TestNote>({TestNote::f_title}, {}, [](const QVariantList &) {});
    const size_t before = inUse();
    readAll(kNotes);
    // Neither the records nor an entry of each: their blocks were 5 MB.
    EXPECT_LT(inUse(), before + 1024 * 1024) << (inUse() - before) << " bytes more";
    EXPECT_EQ(fresh.fetch<TestNote>(first).first().get(), held.first().get());
}

TEST_F(PersistentStoreTest, PredicatesSortAndLimitRunInTheQuery)
{
    auto store = openStore(QString::fromLatin1(PersistentStore::inMemory));
    auto &ctx = store->mainContext();
    for (int i = 1; i <= 10; ++i) {
        auto note = std::make_shared<TestNote>(i, QStringLiteral("note %1").arg(i));
        note->setPinned(i % 2 == 0);
        ctx.insert(note);
    }
    FetchDescriptor d;
    d.predicate = TestNote::q(TestNote::f_pinned) == true && TestNote::q(TestNote::f_id) > 2;
    d.sortBy = {TestNote::q(TestNote::f_id).descending()};
    d.limit = 2;
    const auto found = ctx.fetch<TestNote>(d);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0)->id(), 10);
    EXPECT_EQ(found.at(1)->id(), 8);
    EXPECT_EQ(ctx.count<TestNote>(TestNote::q(TestNote::f_title).contains(QStringLiteral("NOTE 1"))), 2);
    // A value that looks like SQL stays a value.
    EXPECT_EQ(ctx.count<TestNote>(TestNote::q(TestNote::f_title) == QStringLiteral("x' OR '1'='1")), 0);
}

// Reading a few fields without making records gives what the records hold: a change not saved
// yet (a held unit of work) wins over the stored value and a deleted record is left out.
TEST_F(PersistentStoreTest, ValuesOfAFewFieldsFollowTheRecordsHeld)
{
    auto store = openStore(QString::fromLatin1(PersistentStore::inMemory));
    auto &ctx = store->mainContext();
    QList<std::shared_ptr<TestNote>> notes;
    for (int i = 1; i <= 5; ++i) {
        notes << std::make_shared<TestNote>(i, QStringLiteral("note %1").arg(i));
        if (i != 3)
            notes.last()->setPersonId(i * 10);
        ctx.insert(notes.last());
    }
    ASSERT_TRUE(ctx.save());
    auto read = [&](const FetchDescriptor &d) {
        QStringList rows;
        const bool ok = ctx.visit<TestNote>({TestNote::f_id, TestNote::f_title, TestNote::f_personId}, d,
                                            [&](const QVariantList &row) {
                                                rows << QStringLiteral("%1 %2 %3").arg(row.at(0).toLongLong())
                                                            .arg(row.at(1).toString(), row.at(2).isNull()
                                                                     ? QStringLiteral("-") : row.at(2).toString());
                                            });
        EXPECT_TRUE(ok);
        return rows;
    };
    EXPECT_EQ(read({TestNote::q(TestNote::f_id) >= 2, {TestNote::q(TestNote::f_id).descending()}, 3, 0}),
              (QStringList{u"5 note 5 50"_qs, u"4 note 4 40"_qs, u"3 note 3 -"_qs}));

    ctx.holdSaves();
    notes.at(1)->setTitle(QStringLiteral("changed"));
    ctx.remove(notes.at(3));
    notes.clear();
    EXPECT_EQ(read({std::nullopt, {TestNote::q(TestNote::f_id).ascending()}, std::nullopt, 0}),
              (QStringList{u"1 note 1 10"_qs, u"2 changed 20"_qs, u"3 note 3 -"_qs, u"5 note 5 50"_qs}));
    ctx.releaseSaves();

    // A walk that stops reads no further, and the same read afterwards starts from the first.
    const FetchDescriptor byId{std::nullopt, {TestNote::q(TestNote::f_id).ascending()}, std::nullopt, 0};
    QList<qint64> walked;
    EXPECT_TRUE(ctx.visitWhile<TestNote>({TestNote::f_id}, byId, [&](const QVariantList &row) {
        walked << row.at(0).toLongLong();
        return walked.size() < 2;
    }));
    EXPECT_EQ(walked, (QList<qint64>{1, 2}));
    EXPECT_EQ(read(byId).size(), 4);

    EXPECT_FALSE(ctx.visit<TestNote>({99}, {}, [](const QVariantList &) { ADD_FAILURE(); }));
}

TEST_F(PersistentStoreTest, ChangesAreObservedAndUnchangedWritesAreSilent)
{
    auto store = openStore(QString::fromLatin1(PersistentStore::inMemory));
    auto &ctx = store->mainContext();
    auto note = std::make_shared<TestNote>(1, QStringLiteral("a"));
    ctx.insert(note);
    ASSERT_TRUE(ctx.save());
    QSignalSpy changed(&ctx, &ModelContext::recordChanged);
    note->setTitle(QStringLiteral("a"));
    EXPECT_EQ(changed.count(), 0);
    note->setTitle(QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(ctx.hasChanges());
    ASSERT_TRUE(ctx.save());
    EXPECT_EQ(ctx.fetch<TestNote>().first()->title(), QStringLiteral("b"));
}

TEST_F(PersistentStoreTest, FailedSaveWritesNothingAndKeepsChangesForTheNextSave)
{
    auto store = openStore(QString::fromLatin1(PersistentStore::inMemory));
    auto &ctx = store->mainContext();
    ctx.insert(std::make_shared<TestNote>(1, QStringLiteral("first")));
    ASSERT_TRUE(ctx.save());

    QSignalSpy failed(&ctx, &ModelContext::saveFailed);
    auto good = std::make_shared<TestNote>(2, QStringLiteral("good"));
    auto clash = std::make_shared<TestNote>(1, QStringLiteral("duplicate number"));
    ctx.insert(good);
    ctx.insert(clash);
    EXPECT_FALSE(ctx.save());
    EXPECT_FALSE(ctx.save()); // still unwritable: told once
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(ctx.hasChanges());

    // The clash is resolved; the retry writes both pending records.
    clash->setId(3);
    EXPECT_TRUE(ctx.save());
    EXPECT_EQ(ctx.count<TestNote>(), 3);
    // Writable again: the next failure is told anew.
    auto another = std::make_shared<TestNote>(1, QStringLiteral("another clash"));
    ctx.insert(another);
    EXPECT_FALSE(ctx.save());
    EXPECT_EQ(failed.count(), 2);
    // Taking the failed change back leaves nothing to write; a save still says the store
    // takes writes again, so whoever showed the failure can take its notice down.
    QSignalSpy saved(&ctx, &ModelContext::didSave);
    ctx.remove(another);
    EXPECT_TRUE(ctx.save());
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(ctx.save());
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(PersistentStoreTest, DeletedRecordsLeaveTheStore)
{
    auto store = openStore(QString::fromLatin1(PersistentStore::inMemory));
    auto &ctx = store->mainContext();
    auto a = std::make_shared<TestNote>(1, QStringLiteral("a"));
    auto b = std::make_shared<TestNote>(2, QStringLiteral("b"));
    ctx.insert(a);
    ctx.insert(b);
    ASSERT_TRUE(ctx.save());
    ctx.remove(a);
    EXPECT_TRUE(a->isDeleted());
    const auto left = ctx.fetch<TestNote>();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->id(), 2);
}

TEST_F(PersistentStoreTest, AFileThatIsNotAStoreIsRefusedAndLeftUntouched)
{
    const QString path = env.path(QStringLiteral("bad.store"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray junk(4096, 'x');
    file.write(junk);
    file.close();

    QString error;
    auto failure = PersistentStore::OpenFailure::none;
    EXPECT_FALSE(PersistentStore::open(path, schemas, &error, &failure));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(failure, PersistentStore::OpenFailure::notADatabase);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);
}

// A store this program closed whole opens without reading every page again; one that was
// copied, written by another program or left with its log is checked whole, as at its first open.
TEST_F(PersistentStoreTest, OnlyAStoreChangedSinceThisProgramClosedItIsCheckedWhole)
{
    const QString path = env.path(QStringLiteral("years.store"));
    {
        auto store = openStore(path);
        const QString text(2000, u'x');
        for (int i = 1; i <= 3000; ++i)
            store->mainContext().insert(std::make_shared<TestNote>(i, text));
        ASSERT_TRUE(store->mainContext().save());
    }
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 5'000'000);
    ASSERT_GE(fileBytesReadSoFar(), 0);

    const auto bytesToOpen = [&](const QString &at) {
        const qint64 before = fileBytesReadSoFar();
        auto store = openStore(at);
        return store ? fileBytesReadSoFar() - before : -1;
    };
    // Closed by this program, again and again: each open reads a few pages.
    EXPECT_LT(bytesToOpen(path), size / 20);
    EXPECT_LT(bytesToOpen(path), size / 20);

    const auto rawWrite = [](const QString &at, sqlite3 **keepOpen) {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(at.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE \"TestNote\" SET \"title\" = 'elsewhere' WHERE \"id\" = 1", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        if (keepOpen)
            *keepOpen = db;
        else
            sqlite3_close(db);
    };
    struct Case
    {
        const char *since;
        std::function<QString()> change;
    };
    sqlite3 *other = nullptr;
    const Case cases[] = {
        {"copied with what lies beside it", [&] {
             const QString copy = env.path(QStringLiteral("copy.store"));
             for (const char *suffix : {"", "-closed"})
                 EXPECT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QLatin1String(suffix)));
             return copy;
         }},
        {"written by another program", [&] {
             rawWrite(path, nullptr);
             return path;
         }},
        {"its log left by a program still at it", [&] {
             bytesToOpen(path); // closed by this program again
             rawWrite(path, &other);
             return path;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.since);
        const QString at = c.change();
        EXPECT_GE(bytesToOpen(at), size);
    }
    sqlite3_close(other);
}

TEST_F(PersistentStoreTest, AnOlderStoreGainsNewColumnsWithTheirDefaults)
{
    const QString path = env.path(QStringLiteral("old.store"));
    ASSERT_TRUE(writeOlderStore(path, "CREATE TABLE \"TestNote\" (pk INTEGER PRIMARY KEY, \"uid\" TEXT, \"id\" INTEGER);"
                                "INSERT INTO \"TestNote\" (\"uid\", \"id\") VALUES ('u', 5);"));

    auto store = openStore(path);
    const auto notes = store->mainContext().fetch<TestNote>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first()->id(), 5);
    EXPECT_EQ(notes.first()->title(), QStringLiteral("untitled"));
    EXPECT_EQ(notes.first()->tags(), QStringList());
}

TEST_F(PersistentStoreTest, NewestOfOneValueAreReadWithoutSortingAll)
{
    // A store of an older build, with the field indexed on its own.
    const QString path = env.path(QStringLiteral("grouped.store"));
    ASSERT_TRUE(writeOlderStore(path, "CREATE TABLE \"TestNote\" (_pk INTEGER PRIMARY KEY, \"uid\" TEXT, \"id\" INTEGER, \"personId\" INTEGER);"
                                "CREATE INDEX \"TestNote_personId\" ON \"TestNote\" (\"personId\");"));
    {
        auto store = openStore(path);
        // Numbers out of insertion order, in two groups.
        for (qint64 id : {5, 1, 9, 3, 7, 2}) {
            auto note = std::make_shared<TestNote>(id, QString::number(id));
            note->setPersonId(id % 2);
            store->mainContext().insert(note);
        }
        ASSERT_TRUE(store->mainContext().save());
        const auto newest = store->mainContext().fetch<TestNote>(
            FetchDescriptor{TestNote::q(TestNote::f_personId) == 1, {TestNote::q(TestNote::f_id).descending()}, 3, 0});
        QList<qint64> ids;
        for (const auto &n : newest)
            ids << n->id();
        EXPECT_EQ(ids, (QList<qint64>{9, 7, 5}));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QStringList steps = columnTexts(db,
                                          "EXPLAIN QUERY PLAN SELECT * FROM \"TestNote\" WHERE \"personId\" = 1 "
                                          "ORDER BY \"id\" DESC LIMIT 3",
                                          3);
    // The older index is gone, so writes keep one index up to date, not two.
    const QStringList names =
        columnTexts(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'TestNote' ORDER BY name", 0);
    sqlite3_close(db);
    EXPECT_EQ(steps.join(u'|').toStdString(), "SEARCH TestNote USING INDEX TestNote_personId_id (personId=?)");
    EXPECT_FALSE(names.contains(QStringLiteral("TestNote_personId"))) << names.join(u',').toStdString();
}

// A store of an older build gains the indexes over several fields on its first open, its rows
// kept, and the first rows of their order are read from the index without sorting the rest.
TEST_F(PersistentStoreTest, AnOlderStoreGainsIndexesOverSeveralFields)
{
    const QString path = env.path(QStringLiteral("older.store"));
    ASSERT_TRUE(writeOlderStore(path, "CREATE TABLE \"TestNote\" (_pk INTEGER PRIMARY KEY, \"uid\" TEXT, \"id\" INTEGER, \"amount\" REAL, "
                                "\"pinned\" INTEGER DEFAULT 0);"
                                "INSERT INTO \"TestNote\" (\"id\", \"amount\", \"pinned\") VALUES "
                                "(4, 2.5, 0), (2, 2.5, 0), (3, 1, 1), (1, 3, 0);"
                                "CREATE INDEX \"TestNote_pinned\" ON \"TestNote\" (\"pinned\");"));
    for (int open = 0; open < 2; ++open) {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        QList<qint64> ids;
        for (const auto &note : store->mainContext().fetch<TestNote>(FetchDescriptor{
                 TestNote::q(TestNote::f_pinned) == false,
                 {TestNote::q(TestNote::f_amount).ascending(), TestNote::q(TestNote::f_id).ascending()}, 2, 0}))
            ids << note->id();
        EXPECT_EQ(ids, (QList<qint64>{2, 4}));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QStringList steps = columnTexts(db,
                                          "EXPLAIN QUERY PLAN SELECT * FROM \"TestNote\" WHERE \"pinned\" = 0 "
                                          "ORDER BY \"amount\", \"id\" LIMIT 2",
                                          3);
    // The older index of the first field alone is gone: writes keep one up to date, not two.
    EXPECT_TRUE(columnTexts(db, "SELECT name FROM sqlite_master WHERE name = 'TestNote_pinned'", 0).isEmpty());
    sqlite3_close(db);
    EXPECT_EQ(steps.join(u'|').toStdString(), "SEARCH TestNote USING INDEX TestNote_pinned_amount_id (pinned=?)");
}

// A searched field's records are found by any three of its characters, ignoring case, as saves
// write, change and delete them, the index's own query syntax taken as text; an older store
// gains the index over the records it already holds.
TEST_F(PersistentStoreTest, SearchedFieldsAreFoundThroughTheTextIndex)
{
    const QString path = env.path(QStringLiteral("older.store"));
    ASSERT_TRUE(writeOlderStore(path, "CREATE TABLE \"TestNote\" (pk INTEGER PRIMARY KEY, \"id\" INTEGER, \"summary\" TEXT);"
                                "INSERT INTO \"TestNote\" (\"id\", \"summary\") VALUES (1, '体检报告出来了'), "
                                "(2, 'Passport \"renewal\" OR visa');"));
    const auto found = [](PersistentStore &store, const QString &text) {
        QList<qint64> ids;
        for (const auto &note : store.mainContext().fetch<TestNote>(FetchDescriptor{
                 Predicate::holdsText(QStringLiteral("TestNote"), text), {TestNote::q(TestNote::f_id).ascending()}, std::nullopt, 0}))
            ids << note->id();
        return ids;
    };
    {
        auto store = openStore(path);
        ASSERT_TRUE(store);
        const struct
        {
            const char *text;
            QList<qint64> ids;
        } cases[] = {
            {"体检报", {1}}, {"报告出来了", {1}}, {"PASSPORT", {2}}, {"t \"ren", {2}}, {"OR visa", {2}},
            {"visa OR 体检", {}}, {"体检*", {}}, {"NEAR(", {}},
        };
        for (const auto &c : cases)
            EXPECT_EQ(found(*store, QString::fromUtf8(c.text)), c.ids) << c.text;

        auto added = std::make_shared<TestNote>(3, QString());
        added->setSummary(QStringLiteral("报告的副本"));
        store->mainContext().insert(added);
        ASSERT_TRUE(store->mainContext().save());
        const auto old = store->mainContext().fetch<TestNote>(FetchDescriptor{TestNote::q(TestNote::f_id) <= 2, {}, std::nullopt, 0});
        ASSERT_EQ(old.size(), 2);
        for (const auto &note : old) {
            if (note->id() == 1)
                note->setSummary(QStringLiteral("复查的结果"));
            else
                store->mainContext().remove(note);
        }
        ASSERT_TRUE(store->mainContext().save());
        EXPECT_EQ(found(*store, QStringLiteral("报告的")), QList<qint64>{3});
        EXPECT_TRUE(found(*store, QStringLiteral("体检报")).isEmpty());
        EXPECT_EQ(found(*store, QStringLiteral("复查的")), QList<qint64>{1});
        EXPECT_TRUE(found(*store, QStringLiteral("passport")).isEmpty());
    }
    auto store = openStore(path);
    EXPECT_EQ(found(*store, QStringLiteral("的")).size(), 0); // under three characters the index finds none
    EXPECT_EQ(found(*store, QStringLiteral("的副本")), QList<qint64>{3});
    EXPECT_EQ(found(*store, QStringLiteral("的结果")), QList<qint64>{1});

    // Bounded, the index stops at what it has come to.
    auto another = std::make_shared<TestNote>(4, QString());
    another->setSummary(QStringLiteral("又一份报告的副本"));
    store->mainContext().insert(another);
    ASSERT_TRUE(store->mainContext().save());
    const auto count = [&](std::optional<int> atMost) {
        return store->mainContext().count<TestNote>(Predicate::holdsText(QStringLiteral("TestNote"), QStringLiteral("的副本"), atMost));
    };
    EXPECT_EQ(count({}), 2);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(5), 2);
}

TEST_F(PersistentStoreTest, CommitsLeaveCheckpointsToAWorkerAndClosingLeavesTheFileWhole)
{
    const QString path = env.path(QStringLiteral("busy.store"));
    const QString log = path + QStringLiteral("-wal");
    // Rounds enough that a log begun again once or twice on a loaded machine, a round or two
    // late, stays under half of all written.
    constexpr int rounds = 8;
    constexpr int rowsARound = 250; // a log past a checkpoint's length each round
    int rows = 0;
    const QString text(3000, u'x');
    {
        SyncWatch syncs;
        auto store = openStore(path);
        syncs.reset();
        for (int round = 0; round < rounds; ++round) {
            const int before = syncs.elsewhere();
            const auto commit = [&] {
                store->mainContext().insert(std::make_shared<TestNote>(++rows, text));
                return store->mainContext().save();
            };
            for (int i = 1; i <= rowsARound; ++i)
                ASSERT_TRUE(commit());
            // A checkpoint that found the file busy (a busy machine) is asked for again by the
            // next commit of a long log.
            for (int extra = 0; syncs.elsewhere() == before && extra < rowsARound; ++extra) {
                QThread::msleep(5);
                ASSERT_TRUE(commit());
            }
            // Until the checkpoints the round asked for are over: no sync for a while.
            QDeadlineTimer deadline(5000);
            int seen = before;
            while (!deadline.hasExpired()) {
                QThread::msleep(100);
                const int now = syncs.elsewhere();
                if (now != before && now == seen)
                    break;
                seen = now;
            }
            ASSERT_GT(syncs.elsewhere(), before) << "round " << round;
        }
        // Commits never synced the database file on the thread that made them: every checkpoint
        // ran elsewhere.
        EXPECT_EQ(syncs.onMain(), 0);
        // Folded back, the log began again instead of growing by every round: the file stays
        // under half of what was written to it. (How much a round commits depends on how soon a
        // loaded machine checkpoints, so no one round measures the others.)
        EXPECT_LT(QFileInfo(log).size(), syncs.logWritten() / 2);
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));

    // The file alone, copied as a backup would copy it, holds every committed row.
    const QString copy = env.path(QStringLiteral("copy.store"));
    ASSERT_TRUE(QFile::copy(path, copy));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), max(\"id\") FROM \"TestNote\"", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), rows);
    EXPECT_EQ(sqlite3_column_int(count, 1), rows);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// A run of commits that holds off while the log is folded never syncs the disk itself, neither
// for a checkpoint nor for the log's new header, and the log stays short; a commit that meets
// the checkpoint's hold of the writer's lock on a disk slower than the busy timeout waits it out
// instead of failing.
TEST_F(PersistentStoreTest, ACheckpointNeitherSyncsOnTheCommittingThreadNorFailsItsCommits)
{
    for (const auto writers : {LogCheckpointer::Writers::holdOff, LogCheckpointer::Writers::commitAtWill}) {
        const bool holdOff = writers == LogCheckpointer::Writers::holdOff;
        SCOPED_TRACE(holdOff ? "holding off" : "committing at will");
        const QString path = env.path(holdOff ? QStringLiteral("held.sqlite") : QStringLiteral("free.sqlite"));
        SyncWatch syncs;
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, LogCheckpointer::busyTimeoutMs);
        for (const char *sql : {"PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=WAL", "CREATE TABLE t(v TEXT)"})
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray text(3000, 'x');
        sqlite3_stmt *insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t(v) VALUES(?)", -1, &insert, nullptr), SQLITE_OK);
        const auto commit = [&] {
            bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
            for (int i = 0; ok && i < 20; ++i) {
                sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_STATIC);
                ok = sqlite3_step(insert) == SQLITE_DONE;
                sqlite3_reset(insert);
            }
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!ok)
                ADD_FAILURE() << sqlite3_errmsg(db);
            return ok;
        };
        {
            LogCheckpointer checkpointer(db, path, writers);
            syncs.reset();
            if (holdOff) {
                // Many folds' worth of commits, each held off while a fold runs.
                qint64 longest = 0;
                for (int n = 0; n < 300; ++n) {
                    while (checkpointer.folding())
                        QThread::msleep(1);
                    ASSERT_TRUE(commit());
                    longest = std::max(longest, QFileInfo(path + QStringLiteral("-wal")).size());
                }
                ASSERT_EVENTUALLY(!checkpointer.folding());
                EXPECT_GT(syncs.elsewhere(), 2);
                EXPECT_EQ(syncs.onMain(), 0);
                EXPECT_EQ(syncs.logOnMain(), 0);
                // Begun again after each fold rather than grown by every one.
                EXPECT_LT(longest, 3 * 1000 * 4096);
            }
            // A slow disk: the fold's syncs outlast the busy timeout while commits keep coming.
            syncs.slowElsewhere(LogCheckpointer::busyTimeoutMs + 200);
            const int before = syncs.elsewhere();
            for (int n = 0; n < 4000 && syncs.elsewhere() < before + 2; ++n) {
                ASSERT_TRUE(commit());
                QThread::msleep(1); // room for the checkpoint to take the writer's lock
            }
            for (int n = 0; n < 50; ++n)
                ASSERT_TRUE(commit());
            syncs.slowElsewhere(0);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
}

// Other users of the machine read neither the folder nor the store, its log or its shared memory,
// also where the umask would let them and where an earlier version left them readable.
TEST_F(PersistentStoreTest, TheDataFolderAndTheStoreAreTheOwnersAlone)
{
    const mode_t umaskBefore = ::umask(022);
    const auto modeOf = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : mode_t(01000);
    };
    const QString folder = env.path(QStringLiteral("data/Ondrava"));
    ASSERT_TRUE(OwnerOnly::folder(folder));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(OwnerOnly::folder(folder));
    EXPECT_EQ(modeOf(folder), mode_t(0700));

    const QString fresh = folder + QStringLiteral("/Ondrava.store");
    {
        auto store = openStore(fresh);
        store->mainContext().insert(std::make_shared<TestNote>(1, QStringLiteral("买牛奶")));
        ASSERT_TRUE(store->mainContext().save());
        for (const QString &file : {fresh, fresh + QStringLiteral("-wal"), fresh + QStringLiteral("-shm")}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(modeOf(file), mode_t(0600));
        }
    }
    // A store an earlier version made readable to all is narrowed before it is opened.
    const QString old = folder + QStringLiteral("/old.store");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0644), 0);
    {
        auto store = openStore(old);
        store->mainContext().insert(std::make_shared<TestNote>(2, QStringLiteral("旧文件")));
        ASSERT_TRUE(store->mainContext().save());
        for (const QString &file : {old, old + QStringLiteral("-wal"), old + QStringLiteral("-shm")}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(modeOf(file), mode_t(0600));
        }
    }
    ::umask(umaskBefore);
}
