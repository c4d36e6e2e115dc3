#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
class WorkerThread;

// Takes over the checkpoints of a database kept with a write-ahead log: the log is folded back
// into the file on a connection and thread of its own, so the disk syncs of a checkpoint never
// hold up the commit that made the log long (on the interface's thread, a large first sync or
// restore commits many times). A commit that meets the worker holding the writer's lock waits
// it out: the main connection's busy handler gives up only on other connections' locks, after
// its usual two seconds.
//
// When the writers hold off while `folding()` (a long run of commits between turns of the
// event loop), no disk sync on the worker runs under the writer's lock but one, and no commit
// on the main connection syncs the disk: the fold finds no new frames behind it, and the log
// is begun again here, by a write of the worker's own, which syncs the log's new header
// before its first frame (so that no frame of the earlier log can be taken for a new one
// after a power cut). Otherwise a fold is finished under the writer's lock, and the next
// commit begins the log again and syncs its header.
class LogCheckpointer
{
public:
    enum class Writers { commitAtWill, holdOff };

    // `db` is a connection to `path` in WAL mode; the checkpointer is destroyed before it closes.
    LogCheckpointer(sqlite3 *db, const QString &path, Writers writers = Writers::commitAtWill);
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer &) = delete;
    LogCheckpointer &operator=(const LogCheckpointer &) = delete;

    // Folds the whole log back and begins it again cut to its first frame, on the worker: a long
    // run of commits that has paused leaves no long log behind (a checkpoint alone keeps the
    // file as long as it grew). Another connection in the way puts it off, until it lets go or
    // this one closes. Called on the main connection's thread.
    void truncateLog();

    // Gives the file's free pages back to the disk (a first pass leaves its drained queue's
    // pages behind), a few at a time on the worker, each step under the writer's lock, so a
    // commit here waits out a step at most; then folds the log and begins it again, which cuts
    // the file. Nothing for a file that does not keep its free pages for this (auto_vacuum
    // other than incremental). A writer in the way puts it off, as for the log. Called on the
    // main connection's thread.
    void giveBackFreePages();

    // True while a checkpoint runs on the worker: writers that hold off wait for the end of it.
    bool folding() const { return m_folding; }

    // How long the main connection waits for a lock that is not the worker's.
    static constexpr int busyTimeoutMs = 2000;

private:
    // On the worker.
    bool openOwn();
    void checkpoint();
    // `anyLength`: also a log too short to be worth it on its own (the steps of giving pages
    // back cut the file only once it is folded).
    void truncate(bool anyLength = false);
    // Folds what the log holds, a few times while commits keep coming; true when all of it is
    // in the file.
    bool fold();
    // A checkpoint of `mode` that takes the writer's lock; true when all of the log was folded.
    bool holdingWriter(int mode);
    // Begins the log again by a write of this connection, so that its header's sync is paid
    // here; false when a writer was in the way throughout.
    bool beginLogAgain();
    // A few steps of giving pages back; queues the next few while pages are left.
    void vacuum(bool steppedBefore = false);
    int pragmaValue(const char *sql);
    // Sleeps; false once the database is closing.
    bool pause(unsigned long ms);
    // Runs `work` on the worker after a pause that grows with `retries`, unless closing.
    void later(int &retries, std::function<void()> work);
    // Started by the first long log, so a database that never grows one costs no thread.
    WorkerThread &thread();

    sqlite3 *m_main;
    const QString m_path;
    const Writers m_writers;
    sqlite3 *m_db = nullptr; // used on the worker only
    int m_truncateRetries = 0; // on the worker
    int m_vacuumRetries = 0; // on the worker
    std::atomic_bool m_queued = false;
    std::atomic_bool m_truncateQueued = false;
    std::atomic_bool m_vacuumQueued = false;
    std::atomic_bool m_closing = false;
    std::atomic_bool m_folding = false;
    std::atomic_bool m_holdsWriter = false; // the worker's connection holds the writer's lock
    int m_othersHeldMs = 0; // used by the main connection's busy handler only
    std::unique_ptr<WorkerThread> m_worker; // made and reached only under the main connection's commits
};
