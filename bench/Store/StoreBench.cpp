// The record store against the same operations written directly against SQLite,
// on 100,000 message rows in 1,000 conversations.
#include "DataStore.h"
#include "RecordNumbers.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Spreading 100,000 rows over 1,000 conversations gives 100 rows to each, so a fetch of the newest
// 80 is cut by its limit and not by running out of rows.
constexpr int kRows = 100'000;
constexpr int kConversations = 1'000;
// Milliseconds since the epoch. Message i is created i seconds later, so the fixture's messages
// span 100,000 seconds, a little under 28 hours.
const qint64 kStart = 1'700'000'000'000;

// One temporary directory for the whole program, made on first use and deleted with its files at
// exit. The fixture and the files of each insert round all live in it.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The store side and the raw side both open this one file, so they read the same rows through the
// same indexes.
QString fixturePath()
{
    return folder().filePath(QStringLiteral("fixture.store"));
}

// Builds the fixture once: the store's own schema, rows written in one transaction.
void makeFixture()
{
    // The benchmark library may call a benchmark function several times to settle its iteration
    // count, and several benchmarks need the fixture. The flag makes every call after the first
    // return at once.
    static bool made = false;
    if (made)
        return;
    made = true;
    {
        // The enclosing block destroys this store before the function returns, so the benchmarks
        // open the file without this instance still holding it.
        QString error;
        auto store = DataStore::open(fixturePath(), &error);
        if (!store)
            qFatal("%s", qPrintable(error));
        for (int c = 1; c <= kConversations; ++c)
            store->context().insert(std::make_shared<Conversation>(c, QStringLiteral("对话"),
                                                                   QDateTime::fromMSecsSinceEpoch(kStart),
                                                                   QDateTime::fromMSecsSinceEpoch(kStart)));
        for (int i = 1; i <= kRows; ++i) {
            StoredMessage m;
            // Message 1 goes to conversation 2, message 999 to 1000 and message 1000 to 1. Since
            // 1,000 is even, the messages of one conversation are all odd or all even, and so
            // share one role.
            m.conversationId = (i % kConversations) + 1;
            m.role = i % 2 ? QStringLiteral("user") : QStringLiteral("assistant");
            m.content = QStringLiteral("第 %1 条消息，内容有一些长度，好让行的大小接近真实的聊天记录。").arg(i);
            m.createdAt = QDateTime::fromMSecsSinceEpoch(kStart + i * 1000);
            // The row number is given explicitly and rises together with createdAt, so ordering by
            // id and ordering by time agree.
            store->context().insert(std::make_shared<MessageRecord>(m, i));
        }
        if (!store->save())
            qFatal("fixture save failed");
    }
}

// The caller owns the handle and must pass it to sqlite3_close. With WAL and synchronous=NORMAL,
// SQLite syncs the log at checkpoints and not at every commit.
sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

// Reads every column of every row, as the store does when it builds records.
int readRows(sqlite3_stmt *stmt)
{
    // Text is turned into QString so the raw side also pays for the UTF-16 conversion. Anything
    // else is read as an integer, where NULL comes out as 0.
    int n = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // The type is asked before the value is read, because SQLite leaves it undefined once
            // a read has converted the value.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                           sqlite3_column_bytes(stmt, c)));
            else
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
        }
        ++n;
    }
    // A statement that has been stepped must be reset before it can be bound again. The reset
    // keeps the prepared query, so callers only rebind.
    sqlite3_reset(stmt);
    return n;
}

// The fixture is built inside this call, which callers make before their timed loop, so its cost
// stays out of the figures.
std::unique_ptr<DataStore> openFixture()
{
    makeFixture();
    QString error;
    return DataStore::open(fixturePath(), &error, nullptr, {.autosaveDelayMs = 0});
}

void BM_Newest80_Store(benchmark::State &state)
{
    auto store = openFixture();
    qint64 conversation = 0;
    for (auto _ : state) {
        // Steps through 1 to 1,000 and wraps: 0 gives 1, 999 gives 1,000 and 1,000 gives 1 again.
        // These are exactly the conversation ids of the fixture.
        conversation = conversation % kConversations + 1;
        auto rows = store->fetch<MessageRecord>(
            FetchDescriptor{MessageRecord::q(MessageRecord::f_conversationId) == conversation,
                            {MessageRecord::q(MessageRecord::f_id).descending()},
                            80,
                            0});
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Newest80_SQLite(benchmark::State &state)
{
    // Must come before openRaw, which would otherwise create an empty database without the table
    // the query names.
    makeFixture();
    sqlite3 *db = openRaw(fixturePath());
    sqlite3_stmt *stmt = nullptr;
    // Prepared once outside the loop, so an iteration pays for binding, stepping and reading but
    // not for parsing the SQL.
    sqlite3_prepare_v2(db,
                       "SELECT * FROM \"MessageRecord\" WHERE \"conversationId\" = ? ORDER BY \"id\" DESC LIMIT 80",
                       -1, &stmt, nullptr);
    qint64 conversation = 0;
    for (auto _ : state) {
        conversation = conversation % kConversations + 1;
        sqlite3_bind_int64(stmt, 1, conversation);
        benchmark::DoNotOptimize(readRows(stmt));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Assistant rows after a moment, newest first, 50 of them.
void BM_PredicateSortLimit_Store(benchmark::State &state)
{
    auto store = openFixture();
    int step = 0;
    for (auto _ : state) {
        // The lower bound moves in steps of 1,000 seconds: step 0 gives kStart, step 89 gives
        // 89,000 seconds later, step 90 starts over. Even the latest bound leaves about 11,000
        // messages, enough to fill the limit of 50.
        const QDateTime since = QDateTime::fromMSecsSinceEpoch(kStart + qint64((step++ % 90) * 1000) * 1000);
        auto rows = store->fetch<MessageRecord>(
            FetchDescriptor{MessageRecord::q(MessageRecord::f_role) == QStringLiteral("assistant")
                                && MessageRecord::q(MessageRecord::f_createdAt) >= since
                                && MessageRecord::q(MessageRecord::f_content).contains(QStringLiteral("9")),
                            {MessageRecord::q(MessageRecord::f_createdAt).descending()},
                            50,
                            0});
        benchmark::DoNotOptimize(rows);
    }
}

void BM_PredicateSortLimit_SQLite(benchmark::State &state)
{
    makeFixture();
    sqlite3 *db = openRaw(fixturePath());
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM \"MessageRecord\" WHERE \"role\" = ? AND \"createdAt\" >= ? "
                       "AND \"content\" LIKE ? ESCAPE '\\' ORDER BY \"createdAt\" DESC LIMIT 50",
                       -1, &stmt, nullptr);
    int step = 0;
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, "assistant", -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, kStart + qint64((step++ % 90) * 1000) * 1000);
        // The leading wildcard rules out an index lookup on the text, so the pattern is tested
        // against the rows themselves. The literal outlives the statement, so SQLITE_STATIC spares
        // a copy.
        sqlite3_bind_text(stmt, 3, "%9%", -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(readRows(stmt));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Both insert benchmarks take their rows from here, so they write the same text, conversations and
// times. Conversations run from 1 to 100: i = 99 gives 100 and i = 100 gives 1.
StoredMessage sample(int i)
{
    StoredMessage m;
    m.conversationId = i % 100 + 1;
    m.role = QStringLiteral("user");
    m.content = QStringLiteral("插入的第 %1 条消息").arg(i);
    m.createdAt = QDateTime::fromMSecsSinceEpoch(kStart + i);
    return m;
}

void BM_Insert10000_Store(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        // Each round gets a new file, opened with the timer stopped, so every round inserts into
        // an empty table.
        state.PauseTiming();
        const QString path = folder().filePath(QStringLiteral("insert-store-%1.store").arg(round++));
        QString error;
        auto store = DataStore::open(path, &error, nullptr, {.autosaveDelayMs = 0});
        state.ResumeTiming();
        for (int i = 1; i <= 10'000; ++i)
            store->context().insert(std::make_shared<MessageRecord>(sample(i), nextRecordNumber<MessageRecord>()));
        // The save is timed as the COMMIT is on the raw side. The store is destroyed at the end of
        // the pass with the timer running, just as sqlite3_close is timed there.
        if (!store->save())
            state.SkipWithError("save failed");
    }
}

void BM_Insert10000_SQLite(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder().filePath(QStringLiteral("insert-raw-%1.store").arg(round++));
        {
            QString error;
            DataStore::open(path, &error); // same schema and indexes
        }
        sqlite3 *db = openRaw(path);
        state.ResumeTiming();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"MessageRecord\" (\"uid\",\"id\",\"conversationId\",\"role\",\"content\","
                           "\"createdAt\",\"extraImages\") VALUES (?,?,?,?,?,?,'[]')",
                           -1, &stmt, nullptr);
        // One transaction holds all 10,000 rows; without it SQLite would commit after every
        // insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= 10'000; ++i) {
            const StoredMessage m = sample(i);
            const QByteArray uid = newUid().toUtf8();
            const QByteArray content = m.content.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since uid and content are local to
            // this pass of the loop.
            sqlite3_bind_text(stmt, 1, uid.constData(), int(uid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, i);
            sqlite3_bind_int64(stmt, 3, m.conversationId);
            sqlite3_bind_text(stmt, 4, "user", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, content.constData(), int(content.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 6, m.createdAt.toMSecsSinceEpoch());
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The statement is finalized first, because sqlite3_close refuses a connection that still
        // has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

void BM_Open100000_Store(benchmark::State &state)
{
    makeFixture();
    // The store is destroyed at the end of each pass, so the figure covers closing as well as
    // opening.
    for (auto _ : state) {
        QString error;
        auto store = DataStore::open(fixturePath(), &error);
        if (!store)
            state.SkipWithError("open failed");
    }
}

// Open, and find the highest row number, as the store does for each numbered model.
void BM_Open100000_SQLite(benchmark::State &state)
{
    makeFixture();
    for (auto _ : state) {
        sqlite3 *db = openRaw(fixturePath());
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT max(\"id\") FROM \"MessageRecord\"", -1, &stmt, nullptr);
        // An aggregate without GROUP BY yields exactly one row, even for an empty table, so a
        // single step is enough.
        sqlite3_step(stmt);
        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

} // namespace

BENCHMARK(BM_Newest80_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Newest80_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PredicateSortLimit_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PredicateSortLimit_SQLite)->Unit(benchmark::kMicrosecond);
// The insert rounds are fixed at five because each writes a file of 10,000 rows; the library picks
// the iteration count for the others.
BENCHMARK(BM_Insert10000_Store)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Insert10000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open100000_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open100000_SQLite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
