#pragma once

#include "HttpBody.h"
#include "RelayStore.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// The relay's writes, on a thread of its own over a connection of its own: whatever has
// queued up meanwhile is stored in one transaction (group commit), and every write is
// answered only once its transaction is committed. A write that fails takes no other with it:
// the group is rolled back and each of its writes is run again alone.
class RelayWriter
{
public:
    struct Outcome
    {
        RelayStore::Result result = RelayStore::Result::failed;
        std::string id;   // a stored batch's
        std::string data; // what a pair read found
    };

    struct Job
    {
        enum class Kind { upload, putBlob, deleteCircle, putLink, putPair, getPair };
        Kind kind = Kind::upload;
        std::string key;       // the circle, or the link or pair channel
        std::string tokenHash; // hex SHA-256 of the bearer token
        std::string name;      // a blob's name
        std::string client;    // who asks, for the bounds per client
        RelayStore::PairSlot slot = RelayStore::PairSlot::request;
        bool close = false;    // an upload that closes its circle
        // What is written: held in memory or a spooled file, counted against the listener's
        // bounds until the job is done.
        HttpBody body;
        // On the writer's thread, once the outcome is settled.
        std::function<void(const Outcome &)> done;
    };

    struct Limits
    {
        qint64 maxStorageBytes = 0;  // all circles together
        qint64 reservedStorageBytes = 0; // of that, what only established circles may take
        qint64 maxQueuedBytes = 0;   // bodies waiting for the writer, in memory or spooled
        int maxGroup = 512;          // writes in one transaction
        // A group's bodies: a write that comes behind a large group waits for its commit.
        qint64 maxGroupBytes = 4ll * 1024 * 1024;
    };

    // New circles are counted against their client where their first write is admitted, so
    // the writer asks nobody, inside its transaction, whether it may make one.
    RelayWriter(std::unique_ptr<RelayStore> store, Limits limits);
    ~RelayWriter();

    // False (and nothing queued) while too many bodies wait already.
    bool submit(Job job);
    // What every circle holds, as far as this process knows.
    qint64 storedBytes() const { return m_storedBytes; }
    void setStoredBytes(qint64 bytes) { m_storedBytes = bytes; }
    // Whether a circle, established or not, finds no room left.
    bool storageFull(bool established) const
    {
        return m_storedBytes >= m_limits.maxStorageBytes - (established ? 0 : m_limits.reservedStorageBytes);
    }
    // Milliseconds (steady clock) of the last commit.
    qint64 lastCommitMs() const { return m_lastCommitMs; }
    quint64 commits() const { return m_commits; }
    // Writes the database refused for a full disk.
    quint64 fullDisks() const { return m_fullDisks; }

private:
    void run();
    void runGroup(std::vector<Job> &jobs);
    // The jobs from `from` in one transaction, or as many as were written before another writer
    // asked for the lock; the next one's index.
    std::size_t runPart(std::vector<Job> &jobs, std::size_t from);
    // Runs one write alone in a transaction of its own, tried again after a deadlock or a lost
    // connection.
    Outcome runAlone(Job &job);
    // The write inside the open transaction; `bytes` is what it added to the storage.
    Outcome apply(Job &job, qint64 room, qint64 *bytes);
    bool storageFailed(const Outcome &outcome) const;
    // What a transaction that could not begin or commit ends with.
    Outcome failed() const;
    void committed(qint64 bytes);

    std::unique_ptr<RelayStore> m_store;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // The writes waiting, in a lane per client, and the clients with writes in the order of
    // their turns; small writes and large in lanes of their own.
    static constexpr qint64 smallWriteBytes = 64 * 1024;
    struct Lane
    {
        std::deque<Job> jobs;
        qint64 bytes = 0;
    };
    struct Lanes
    {
        std::unordered_map<std::string, Lane> byClient;
        std::deque<std::string> turns;
    };
    Lanes m_small;
    Lanes m_large;
    std::size_t m_queued = 0;
    qint64 m_queuedBytes = 0;
    bool m_stopping = false;
    std::atomic<qint64> m_storedBytes{0};
    std::atomic<qint64> m_lastCommitMs{0};
    std::atomic<quint64> m_commits{0};
    std::atomic<quint64> m_fullDisks{0};
    std::thread m_thread;
};
