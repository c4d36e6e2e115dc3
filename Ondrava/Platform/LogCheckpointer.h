#pragma once

#include <QString>

#include <atomic>
#include <memory>

struct sqlite3;
class WorkerThread;

// Takes over the checkpoints of a database kept with a write-ahead log: the log is folded back
// into the file on a connection and thread of its own, so the disk syncs of a checkpoint never
// hold up the commit that made the log long (on the interface's thread, a large first sync or
// restore commits many times).
class LogCheckpointer
{
public:
    // `db` is a connection to `path` in WAL mode; the checkpointer is destroyed before it closes.
    LogCheckpointer(sqlite3 *db, const QString &path);
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer &) = delete;
    LogCheckpointer &operator=(const LogCheckpointer &) = delete;

    // Folds the whole log back and cuts its file to nothing, on the worker: a long run of
    // commits that has paused leaves no log behind (a checkpoint alone keeps the file as long
    // as it grew). Called on the main connection's thread.
    void truncateLog();

private:
    // On the worker.
    bool openOwn();
    void checkpoint();
    void truncate();
    // Started by the first long log, so a database that never grows one costs no thread.
    WorkerThread &thread();

    sqlite3 *m_main;
    const QString m_path;
    sqlite3 *m_db = nullptr; // used on the worker only
    std::atomic_bool m_queued = false;
    std::atomic_bool m_truncateQueued = false;
    std::unique_ptr<WorkerThread> m_worker; // made and reached only under the main connection's commits
};
