#include "RelayMaintenance.h"

#include "RelayWriter.h"
#include "SqliteConnection.h"

#include <QFileInfo>

#include <chrono>

namespace {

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
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RelayMaintenance::run()
{
    auto *sqlite = dynamic_cast<SqliteConnection *>(&m_store->connection());
    const QString log = m_options.sqliteFile + QStringLiteral("-wal");
    quint64 checkpointed = m_writer.commits();
    bool truncated = false;
    qint64 counted = maintenanceNowMs();
    qint64 purged = maintenanceNowMs();
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stopping; })) {
        lock.unlock();
        const qint64 now = maintenanceNowMs();
        if (sqlite) {
            const quint64 commits = m_writer.commits();
            if (commits != checkpointed) {
                checkpointed = commits;
                truncated = false;
                if (!sqlite->checkpoint(false))
                    qWarning("relay checkpoint failed: %s", qPrintable(sqlite->errorString()));
            } else if (!truncated && now - m_writer.lastCommitMs() >= m_options.truncateAfterIdleMs
                       && QFileInfo(log).size() > 0) {
                // Waits for readers to move on and holds writers meanwhile, so only while none write.
                truncated = sqlite->checkpoint(true);
            }
        }
        if (now - counted >= m_options.countEveryMs) {
            counted = now;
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
