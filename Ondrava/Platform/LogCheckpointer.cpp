#include "LogCheckpointer.h"

#include "WorkerThread.h"

#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>

namespace {

// SQLite's own default: past this many pages the log is folded back into the file.
constexpr int checkpointPages = 1000;
// A log that writers never let a fold finish is folded under the writer's lock past this
// length: their commits wait for that fold, but the log stays bounded.
constexpr int forcedPages = checkpointPages * 3 / 2;
// The pauses before the folds of one checkpoint: what was committed during one is folded by
// the next, once a writer that holds off has reached the end of its turn or a run of commits
// has paused.
constexpr unsigned long foldPausesMs[] = {0, 20, 50, 100, 200, 400};

constexpr qint64 kTruncateFrom = 256 * 1024;
constexpr int kTruncateAttempts = 8;
constexpr unsigned long kTruncatePauseMs = 100;

// Tries at the writer's lock to begin the log again, a writer's commit apart.
constexpr int kBeginAgainAttempts = 20;
constexpr unsigned long kBeginAgainPauseMs = 2;

// Free pages given back a step at a time: a step moves at most this many pages from the end
// of the file into free places, a few milliseconds under the writer's lock.
constexpr int kVacuumStepPages = 256;
// Steps a job of the worker takes before it lets queued folds run and queues the rest.
constexpr int kVacuumStepsPerJob = 16;
constexpr unsigned long kVacuumPauseMs = 5;
constexpr int kVacuumTries = 20;

// Work another connection was in the way of throughout is taken up again after a pause, longer
// each time it stays in the way, so that one that never lets go costs little.
constexpr int kRetryFirstMs = 200;
constexpr int kRetryLastMs = 3200;

} // namespace

LogCheckpointer::LogCheckpointer(sqlite3 *db, const QString &path, Writers writers)
    : m_main(db)
    , m_path(path)
    , m_writers(writers)
{
    // Off before the hook goes in: the pragma would remove it.
    sqlite3_exec(m_main, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(
        m_main,
        [](void *context, sqlite3 *, const char *, int pages) {
            auto *checkpointer = static_cast<LogCheckpointer *>(context);
            // One at a time: commits while it runs leave it alone; one after it asks again if
            // the log is still long.
            if (pages >= checkpointPages && !checkpointer->m_queued.exchange(true)) {
                checkpointer->m_folding = true;
                checkpointer->thread().run([checkpointer] { checkpointer->checkpoint(); });
            }
            return SQLITE_OK;
        },
        this);
    sqlite3_busy_handler(
        m_main,
        [](void *context, int tries) -> int {
            auto *checkpointer = static_cast<LogCheckpointer *>(context);
            if (tries == 0)
                checkpointer->m_othersHeldMs = 0;
            const int pause = std::min(tries + 1, 10);
            if (!checkpointer->m_holdsWriter) {
                if (checkpointer->m_othersHeldMs >= busyTimeoutMs)
                    return 0;
                checkpointer->m_othersHeldMs += pause;
            }
            QThread::msleep(pause);
            return 1;
        },
        this);
}

LogCheckpointer::~LogCheckpointer()
{
    m_closing = true;
    sqlite3_wal_hook(m_main, nullptr, nullptr);
    sqlite3_busy_timeout(m_main, busyTimeoutMs);
    // Closed first, so that closing the main connection, the last one, folds the whole log
    // back and removes it: the file alone then holds every committed row.
    if (m_worker)
        m_worker->run([this] {
            sqlite3_close(m_db);
            m_db = nullptr;
        }).waitForFinished();
}

bool LogCheckpointer::pause(unsigned long ms)
{
    // In short slices: closing waits for the worker's job to end.
    for (unsigned long slept = 0; slept < ms && !m_closing; slept += 10)
        QThread::msleep(std::min(10UL, ms - slept));
    return !m_closing;
}

void LogCheckpointer::later(int &retries, std::function<void()> work)
{
    const int delay = std::min(kRetryFirstMs << std::min(retries, 8), kRetryLastMs);
    ++retries;
    thread().runLater(delay, [this, work = std::move(work)] {
        if (!m_closing)
            work();
    });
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
    // The same syncs as the main connection: a checkpoint syncs the log and the file, and the
    // header of a log begun again is synced before its first frame (so that no frame of the
    // earlier log can be taken for a new one after a power cut).
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A log begun here is cut to what it holds.
    sqlite3_exec(m_db, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);
    return true;
}

bool LogCheckpointer::fold()
{
    // Passive: it never takes the writer's lock, so commits go on while it copies and syncs;
    // a reader in the way makes it stop short, never wait (no busy handler here).
    int logged = 0;
    int folded = 0;
    for (const unsigned long ms : foldPausesMs) {
        if (ms > 0 && !pause(ms))
            return false;
        if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) != SQLITE_OK)
            return false;
        // An empty log is all in the file too (-1: the file keeps no log).
        if (folded == logged)
            return logged >= 0;
    }
    // Folded with the writer's lock held, if no writer holds it now.
    return logged >= forcedPages && holdingWriter(SQLITE_CHECKPOINT_RESTART);
}

bool LogCheckpointer::beginLogAgain()
{
    // Page one rewritten as it is, which is a frame: the log, all of it folded, begins again
    // with it (unless a reader still reads it, and then it goes on). Without a busy handler,
    // a writer in the way makes each try give up at once.
    for (int attempt = 0; attempt < kBeginAgainAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kBeginAgainPauseMs);
        // Announced first: a commit that finds the lock taken from here on waits for it.
        m_holdsWriter = true;
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_holdsWriter = false;
            continue;
        }
        int version = 0;
        sqlite3_stmt *read = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK
            && sqlite3_step(read) == SQLITE_ROW)
            version = sqlite3_column_int(read, 0);
        sqlite3_finalize(read);
        const QByteArray write = "PRAGMA user_version=" + QByteArray::number(version);
        const bool written = sqlite3_exec(m_db, write.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!written)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_holdsWriter = false;
        if (written)
            return true;
    }
    return false;
}

void LogCheckpointer::truncateLog()
{
    if (!m_truncateQueued.exchange(true))
        thread().run([this] { truncate(); });
}

void LogCheckpointer::truncate(bool anyLength)
{
    m_truncateQueued = false;
    // A short log is left as it is: cutting it costs more than it keeps.
    if (m_closing || (!anyLength && QFileInfo(m_path + QStringLiteral("-wal")).size() < kTruncateFrom) || !openOwn())
        return;
    m_folding = true;
    // A reader or writer in the way: tried again a little later, a few times.
    bool cut = false;
    for (int attempt = 0; attempt < kTruncateAttempts && !cut; ++attempt) {
        if (attempt > 0 && !pause(kTruncatePauseMs))
            break;
        if (m_writers == Writers::holdOff) {
            cut = fold() && beginLogAgain();
            continue;
        }
        // Copied first without taking the writer's lock, so a commit meanwhile waits at most
        // for the short truncating step.
        int logged = 0;
        int folded = 0;
        cut = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) == SQLITE_OK
              && folded == logged && holdingWriter(SQLITE_CHECKPOINT_TRUNCATE);
    }
    m_folding = false;
    if (cut) {
        m_truncateRetries = 0;
        return;
    }
    // Still in the way: later, until it lets go. One asked for meanwhile is this one, but for
    // a file cut by a fold, which a short log would not get.
    if (!m_closing && (!m_truncateQueued.exchange(true) || anyLength))
        later(m_truncateRetries, [this, anyLength] { truncate(anyLength); });
}

bool LogCheckpointer::holdingWriter(int mode)
{
    m_holdsWriter = true;
    int logged = 0;
    int folded = 0;
    const bool whole = sqlite3_wal_checkpoint_v2(m_db, nullptr, mode, &logged, &folded) == SQLITE_OK && folded == logged;
    m_holdsWriter = false;
    return whole;
}

void LogCheckpointer::checkpoint()
{
    m_folding = true;
    // A fold that stops short is asked for again by the next commit of a long log.
    if (openOwn()) {
        if (m_writers == Writers::holdOff) {
            if (fold())
                beginLogAgain();
        } else {
            int logged = 0;
            int folded = 0;
            if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &folded) == SQLITE_OK
                && logged > 0 && folded == logged)
                // All of it folded back: the log begins again now (what a commit added
                // meanwhile is copied under the writer's lock).
                holdingWriter(SQLITE_CHECKPOINT_RESTART);
        }
    }
    m_folding = false;
    m_queued = false;
}

WorkerThread &LogCheckpointer::thread()
{
    if (!m_worker)
        m_worker = std::make_unique<WorkerThread>(QStringLiteral("database checkpoint"));
    return *m_worker;
}

int LogCheckpointer::pragmaValue(const char *sql)
{
    int value = -1;
    sqlite3_stmt *read = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
        value = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    return value;
}

void LogCheckpointer::giveBackFreePages()
{
    if (!m_vacuumQueued.exchange(true))
        thread().run([this] { vacuum(); });
}

void LogCheckpointer::vacuum(bool steppedBefore)
{
    if (m_closing || !openOwn()) {
        m_vacuumQueued = false;
        return;
    }
    // 2: incremental. A file made before keeps all its pages until a whole VACUUM, which
    // would hold every writer off for as long as it copies the file.
    if (pragmaValue("PRAGMA auto_vacuum") != 2) {
        m_vacuumQueued = false;
        return;
    }
    const QByteArray step = "PRAGMA incremental_vacuum(" + QByteArray::number(kVacuumStepPages) + ")";
    int steps = 0;
    bool inTheWay = false;
    for (int failures = 0; steps < kVacuumStepsPerJob && !m_closing;) {
        if (pragmaValue("PRAGMA freelist_count") <= 0)
            break;
        // Announced first: a commit that finds the lock taken waits for the step.
        m_holdsWriter = true;
        const int result = sqlite3_exec(m_db, step.constData(), nullptr, nullptr, nullptr);
        m_holdsWriter = false;
        if (result != SQLITE_OK) {
            // Another connection's lock; any other failure would only come again.
            inTheWay = (result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED;
            if (!inTheWay || ++failures == kVacuumTries)
                break;
            pause(kVacuumPauseMs * 4);
            continue;
        }
        ++steps;
        inTheWay = false;
        pause(kVacuumPauseMs);
    }
    steppedBefore = steppedBefore || steps > 0;
    if (m_closing) {
        m_vacuumQueued = false;
        return;
    }
    if (steps == kVacuumStepsPerJob && pragmaValue("PRAGMA freelist_count") > 0) {
        m_vacuumRetries = 0;
        // The log the steps wrote is folded as they go; the rest comes after what is queued.
        fold();
        thread().run([this] { vacuum(true); });
        return;
    }
    if (inTheWay) {
        // A writer held its lock throughout: the rest later, until it lets go.
        later(m_vacuumRetries, [this, steppedBefore] { vacuum(steppedBefore); });
        return;
    }
    m_vacuumRetries = 0;
    m_vacuumQueued = false;
    // The file ends where its last page in use ends once the log is folded back whole.
    if (steppedBefore)
        truncate(true);
}
