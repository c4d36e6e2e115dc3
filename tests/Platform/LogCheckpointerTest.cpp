#include "Eventually.h"
#include "LogCheckpointer.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace {

class LogCheckpointerTest : public OndravaTest
{
protected:
    void TearDown() override { close(); }

    void close()
    {
        checkpointer.reset();
        sqlite3_close(other);
        sqlite3_close(db);
        other = db = nullptr;
    }

    // A file that keeps its free pages apart, with many of them free and a long log behind.
    void open(LogCheckpointer::Writers writers)
    {
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, LogCheckpointer::busyTimeoutMs);
        for (const char *sql : {"PRAGMA synchronous=NORMAL", "PRAGMA auto_vacuum=INCREMENTAL", "PRAGMA journal_mode=WAL",
                                "CREATE TABLE t(v BLOB)"})
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        for (int n = 0; n < 8; ++n)
            write(200);
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        write(100);
        checkpointer = std::make_unique<LogCheckpointer>(db, path, writers);
        ASSERT_EVENTUALLY(!checkpointer->folding());
        ASSERT_GT(freePages(), 1000);
        ASSERT_GT(logSize(), 256 * 1024);
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    }

    void write(int rows)
    {
        const QByteArray sql = "INSERT INTO t(v) SELECT randomblob(3000) FROM generate_series(1, " + QByteArray::number(rows) + ")";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Older libraries lack the series: a recursive one.
            const QByteArray recursive = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                         + QByteArray::number(rows) + ") INSERT INTO t(v) SELECT randomblob(3000) FROM n";
            ASSERT_EQ(sqlite3_exec(db, recursive.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
    }

    int freePages()
    {
        int value = -1;
        sqlite3_stmt *read = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
            value = sqlite3_column_int(read, 0);
        sqlite3_finalize(read);
        return value;
    }

    qint64 logSize() const { return QFileInfo(path + QStringLiteral("-wal")).size(); }

    // The other connection in the way: a writer's lock, or a read of the file as it was before
    // the main connection's next commit.
    void hold(bool writer)
    {
        if (writer) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            return;
        }
        ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        write(100);
    }

    void release() { ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); }

    const QString path = env.path(QStringLiteral("held.sqlite"));
    sqlite3 *db = nullptr;
    sqlite3 *other = nullptr;
    std::unique_ptr<LogCheckpointer> checkpointer;
};

// Another connection that holds the writer's lock or an older read for longer than the worker
// tries at a stretch only puts the work off: the free pages and the long log go once it lets go.
TEST_F(LogCheckpointerTest, WorkPutOffByAnotherConnectionIsDoneOnceItLetsGo)
{
    struct Case
    {
        const char *name;
        LogCheckpointer::Writers writers;
        bool vacuum; // else only the log is cut
        bool writer; // else a reader is in the way
        unsigned long heldMs;
    };
    const Case cases[] = {
        {"pages, writer held", LogCheckpointer::Writers::holdOff, true, true, 1200},
        {"log, writer held", LogCheckpointer::Writers::holdOff, false, true, 1800},
        {"log at will, writer held", LogCheckpointer::Writers::commitAtWill, false, true, 1500},
        {"log at will, reader held", LogCheckpointer::Writers::commitAtWill, false, false, 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.writers);
        hold(c.writer);
        if (c.vacuum)
            checkpointer->giveBackFreePages();
        else
            checkpointer->truncateLog();
        QThread::msleep(c.heldMs);
        EXPECT_GT(logSize(), 256 * 1024) << "nothing was in the way";
        release();
        if (c.vacuum) {
            ASSERT_EVENTUALLY(freePages() == 0, 8'000) << "; " << freePages() << " free pages";
        }
        ASSERT_EVENTUALLY(logSize() < 16 * 1024, 8'000) << "; a log of " << logSize() << " bytes";
        close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
}

// Closing while the work is put off neither waits for it nor leaves it to run on a closed file.
TEST_F(LogCheckpointerTest, ClosingWhileWorkIsPutOffIsQuick)
{
    open(LogCheckpointer::Writers::holdOff);
    hold(true);
    checkpointer->giveBackFreePages();
    checkpointer->truncateLog();
    QThread::msleep(700);
    QElapsedTimer closing;
    closing.start();
    checkpointer.reset();
    EXPECT_LT(closing.elapsed(), 300);
    release();
    const int left = freePages();
    QThread::msleep(500);
    EXPECT_EQ(freePages(), left);
}

} // namespace
