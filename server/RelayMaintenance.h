#pragma once

#include "RelayStore.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class RelayWriter;

// The relay's upkeep on a thread and connection of its own, never on a request's path: SQLite
// checkpoints (PASSIVE while writes come, so no writer or reader waits for one; TRUNCATE once
// the writes pause, so the log does not keep its largest size), the stored total that the
// storage cap compares with (other processes write too), and links and pair attempts that
// lapsed. Beside an SQLite file it keeps a reserve file, given up when a write meets a full
// disk: a log that filled the disk cannot be copied into a database that cannot grow, so
// without that room nothing freed less than the log would let writes in again.
class RelayMaintenance
{
public:
    struct Options
    {
        QString sqliteFile;      // empty for PostgreSQL
        qint64 reserveBytes = 0; // the reserve file's size; none at 0
        int truncateAfterIdleMs = 5000;
        int countEveryMs = 10'000;
        int purgeEveryMs = 60'000;
    };

    RelayMaintenance(std::unique_ptr<RelayStore> store, RelayWriter &writer, Options options);
    ~RelayMaintenance();

    // Where the reserve is kept.
    static QString reserveFile(const QString &sqliteFile) { return sqliteFile + QStringLiteral("-reserve"); }

private:
    void run();
    // Made again once the disk has room for it twice over.
    void keepReserve();

    std::unique_ptr<RelayStore> m_store;
    RelayWriter &m_writer;
    Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
