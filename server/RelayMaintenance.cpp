/*
 * Runs one background thread that keeps the SQLite log short, holds the reserve file, recounts the
 * stored bytes and purges the store. The constructor starts run() and the destructor stops it; in
 * between it wakes about four times a second and does what is due. It learns of commits and full
 * disks by comparing counters with the values it saw last, and hands the recounted total to the
 * writer. With PostgreSQL the count and the purge are what remains.
 */
#include "RelayMaintenance.h"

#include "RelayWriter.h"
#include "SqliteConnection.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Steady, so a changed wall clock neither skips nor repeats a task. It is compared with
// m_writer.lastCommitMs(), which has to come from the same clock.
qint64 maintenanceNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RelayMaintenance::RelayMaintenance(std::unique_ptr<RelayStore> store, RelayWriter &writer, Options options)
    : m_store(std::move(store))
    , m_writer(writer)
    , m_options(std::move(options))
{
    m_thread = std::thread([this] { run(); });
}

RelayMaintenance::~RelayMaintenance()
{
    {
        // Set under the lock, so the thread cannot miss it between testing the flag and going to
        // sleep. join() then waits for a round in progress, which still uses the store.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RelayMaintenance::keepReserve()
{
    const QString path = reserveFile(m_options.sqliteFile);
    // A missing file counts as size 0 and so is made.
    if (m_options.reserveBytes <= 0 || QFileInfo(path).size() >= m_options.reserveBytes)
        return;
    const QByteArray name = QFile::encodeName(path);
    struct statvfs disk{};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &disk) != 0
        || qint64(disk.f_bavail) * qint64(disk.f_frsize) < 2 * m_options.reserveBytes)
        return;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Blocks of its own, which a file of holes would not have.
    bool kept = ::posix_fallocate(fd, 0, off_t(m_options.reserveBytes)) == 0;
    if (!kept) {
        // The way out when blocks cannot be allocated directly. A reserve of 100 KiB is written as
        // 64 KiB and then 36 KiB; fsync brings out a lack of room that the writes did not report.
        const QByteArray zeros(64 * 1024, '\0');
        kept = true;
        for (qint64 at = 0; kept && at < m_options.reserveBytes; at += zeros.size())
            kept = ::pwrite(fd, zeros.constData(), std::size_t(std::min<qint64>(zeros.size(), m_options.reserveBytes - at)),
                            off_t(at))
                > 0;
        kept = kept && ::fsync(fd) == 0;
    }
    ::close(fd);
    if (!kept)
        ::unlink(name.constData());
}

void RelayMaintenance::run()
{
    // Null for PostgreSQL, which turns off the steps on the log and the reserve.
    auto *sqlite = dynamic_cast<SqliteConnection *>(&m_store->connection());
    const QString log = m_options.sqliteFile + QStringLiteral("-wal");
    quint64 checkpointed = m_writer.commits();
    // Others commit too: the account service and the operator's commands, which leave the
    // checkpoints to this thread.
    qint64 version = sqlite ? sqlite->dataVersion() : 0;
    qint64 changedMs = 0;
    quint64 fullDisks = m_writer.fullDisks();
    bool truncated = false;
    bool recovering = false;
    // Starting from now puts the first count and the first purge one full interval after the
    // start.
    qint64 counted = maintenanceNowMs();
    qint64 purged = maintenanceNowMs();
    qint64 reserved = maintenanceNowMs();
    if (sqlite)
        keepReserve();
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stopping; })) {
        lock.unlock();
        const qint64 now = maintenanceNowMs();
        if (sqlite && m_writer.fullDisks() != fullDisks) {
            // The disk is full: the reserve's room lets the log be copied into the database and
            // emptied, which frees what it held.
            fullDisks = m_writer.fullDisks();
            if (QFile::remove(reserveFile(m_options.sqliteFile)))
                qWarning("relay storage: the disk is full; the reserve is given up to empty the log");
            recovering = true;
        }
        if (sqlite && recovering) {
            // Tried again each round until the log is emptied. The reserve is not made again
            // meanwhile, as it would take back the room the checkpoint needs.
            recovering = !sqlite->checkpoint(true);
            truncated = !recovering;
        } else if (sqlite) {
            const quint64 commits = m_writer.commits();
            const qint64 seen = sqlite->dataVersion();
            // With 5000 ms of idle time, a commit by the writer at 10000 and a change seen here at
            // 12000 put the truncation at 17000 or later.
            if (seen != version)
                changedMs = now;
            if (commits != checkpointed || seen != version) {
                // Noted before the outcome is known, so a failed pass waits for the next commit or
                // the idle truncation and does not come back every round.
                checkpointed = commits;
                version = seen;
                truncated = false;
                if (!sqlite->checkpoint(false))
                    qWarning("relay checkpoint failed: %s", qPrintable(sqlite->errorString()));
            } else if (!truncated && now - std::max(m_writer.lastCommitMs(), changedMs) >= m_options.truncateAfterIdleMs
                       && QFileInfo(log).size() > 0) {
                // Waits for readers to move on and holds writers meanwhile, so only while none write.
                truncated = sqlite->checkpoint(true);
            }
        }
        if (sqlite && !recovering && now - reserved >= m_options.countEveryMs) {
            reserved = now;
            keepReserve();
        }
        if (now - counted >= m_options.countEveryMs) {
            counted = now;
            // A count that fails leaves the writer its former figure.
            qint64 stored = 0;
            if (m_store->storedBytes(&stored) == RelayStore::Result::ok)
                m_writer.setStoredBytes(stored);
        }
        if (now - purged >= m_options.purgeEveryMs) {
            purged = now;
            if (m_store->purge() != RelayStore::Result::ok)
                qWarning("relay upkeep failed: %s", qPrintable(m_store->errorString()));
        }
        lock.lock();
    }
}
