#include "LogCheckpointer.h"

#include "WorkerThread.h"

#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace {

// SQLite's own default: past this many pages the log is folded back into the file.
constexpr int checkpointPages = 1000;

constexpr qint64 kTruncateFrom = 256 * 1024;
constexpr int kTruncateAttempts = 8;
constexpr unsigned long kTruncatePauseMs = 100;

} // namespace

LogCheckpointer::LogCheckpointer(sqlite3 *db, const QString &path) : m_main(db), m_path(path)
{
    // Off before the hook goes in: the pragma would remove it.
    sqlite3_exec(m_main, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(
        m_main,
        [](void *context, sqlite3 *, const char *, int pages) {
            auto *checkpointer = static_cast<LogCheckpointer *>(context);
            // One at a time: commits while it runs leave it alone; one after it asks again if
            // the log is still long.
            if (pages >= checkpointPages && !checkpointer->m_queued.exchange(true))
                checkpointer->thread().run([checkpointer] { checkpointer->checkpoint(); });
            return SQLITE_OK;
        },
        this);
}

LogCheckpointer::~LogCheckpointer()
{
    sqlite3_wal_hook(m_main, nullptr, nullptr);
    // Closed first, so that closing the main connection, the last one, folds the whole log
    // back and removes it: the file alone then holds every committed row.
    if (m_worker)
        m_worker->run([this] { sqlite3_close(m_db); }).waitForFinished();
}

bool LogCheckpointer::openOwn()
{
    if (m_db)
        return true;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // A connection learns that the file keeps a log only once it has read it.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK
        || sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // The same syncs as the main connection: a checkpoint syncs the log and the file.
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return true;
}

void LogCheckpointer::truncateLog()
{
    if (!m_truncateQueued.exchange(true))
        thread().run([this] { truncate(); });
}

void LogCheckpointer::truncate()
{
    m_truncateQueued = false;
    // A short log is left as it is: cutting it costs more than it keeps.
    if (QFileInfo(m_path + QStringLiteral("-wal")).size() < kTruncateFrom || !openOwn())
        return;
    // Copied first without taking the writer's lock, so a commit meanwhile waits at most for
    // the short truncating step. A reader or writer in the way makes a step give up at once
    // (there is no busy handler here, which would hold the writer's lock while it waited):
    // it is tried again a little later, a few times.
    for (int attempt = 0; attempt < kTruncateAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kTruncatePauseMs);
        int logged = 0;
        int folded = 0;
        if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) != SQLITE_OK
            || folded != logged)
            continue;
        if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
            return;
    }
}

void LogCheckpointer::checkpoint()
{
    if (!openOwn()) {
        m_queued = false;
        return;
    }
    // Passive: a reader or writer in the way makes it stop short, never wait; the next
    // commit of a long log asks again.
    int logged = 0;
    int folded = 0;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) == SQLITE_OK
        && logged > 0 && folded == logged) {
        // All of it folded back: the log begins again now, while no commit is under way
        // (there is nothing left to copy or sync, and with no busy handler here it gives up
        // at once when a reader or writer is in the way). Otherwise a commit made while the
        // checkpoint ran keeps the log growing.
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    }
    m_queued = false;
}

WorkerThread &LogCheckpointer::thread()
{
    if (!m_worker)
        m_worker = std::make_unique<WorkerThread>(QStringLiteral("database checkpoint"));
    return *m_worker;
}
