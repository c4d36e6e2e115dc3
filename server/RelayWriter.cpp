#include "RelayWriter.h"

#include <algorithm>
#include <chrono>

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RelayWriter::RelayWriter(std::unique_ptr<RelayStore> store, Limits limits)
    : m_store(std::move(store))
    , m_limits(limits)
{
    qint64 stored = 0;
    if (m_store->storedBytes(&stored) == RelayStore::Result::ok)
        m_storedBytes = stored;
    m_thread = std::thread([this] { run(); });
}

RelayWriter::~RelayWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool RelayWriter::submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        const qint64 size = job.body.size();
        if (m_stopping || (m_queuedBytes > 0 && m_queuedBytes + size > m_limits.maxQueuedBytes))
            return false;
        // Small writes have lanes of their own, whose turns come first.
        const bool small = size <= smallWriteBytes;
        Lanes &lanes = small ? m_small : m_large;
        Lane &lane = lanes.byClient[job.client];
        // One client's writes may fill a share of the queue, not all of it.
        if (lane.bytes > 0 && lane.bytes + size > m_limits.maxQueuedBytes / 8)
            return false;
        if (lane.jobs.empty())
            lanes.turns.push_back(job.client);
        lane.bytes += size;
        m_queuedBytes += size;
        ++m_queued;
        lane.jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void RelayWriter::run()
{
    std::vector<Job> jobs;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_queued > 0; });
            if (m_queued == 0)
                return; // stopping, and every queued write is done
            // Whatever came meanwhile, within the bounds of one transaction: the small writes
            // while there are any, the large ones else, a write of each client in turn, so one
            // that sends much waits for its own writes, not the others for it.
            qint64 bytes = 0;
            Lanes *lanes = m_small.turns.empty() ? &m_large : &m_small;
            {
                while (!lanes->turns.empty() && jobs.size() < std::size_t(m_limits.maxGroup)) {
                    auto lane = lanes->byClient.find(lanes->turns.front());
                    const qint64 size = lane->second.jobs.front().body.size();
                    if (!jobs.empty() && bytes + size > m_limits.maxGroupBytes)
                        break;
                    lanes->turns.pop_front();
                    bytes += size;
                    lane->second.bytes -= size;
                    jobs.push_back(std::move(lane->second.jobs.front()));
                    lane->second.jobs.pop_front();
                    if (lane->second.jobs.empty())
                        lanes->byClient.erase(lane);
                    else
                        lanes->turns.push_back(lane->first);
                }
            }
            m_queued -= jobs.size();
            m_queuedBytes -= bytes;
        }
        runGroup(jobs);
        jobs.clear();
    }
}

bool RelayWriter::storageFailed(const Outcome &outcome) const
{
    // A write refused for the storage cap touched nothing; one the database refused did.
    return (outcome.result == RelayStore::Result::failed || outcome.result == RelayStore::Result::full)
        && m_store->connection().failure() != SqlConnection::Failure::none;
}

RelayWriter::Outcome RelayWriter::failed() const
{
    Outcome out;
    out.result = m_store->connection().failure() == SqlConnection::Failure::full ? RelayStore::Result::full
                                                                                 : RelayStore::Result::failed;
    return out;
}

void RelayWriter::committed(qint64 bytes)
{
    m_storedBytes += bytes;
    m_lastCommitMs = steadyMs();
    ++m_commits;
}

RelayWriter::Outcome RelayWriter::apply(Job &job, qint64 room, qint64 *bytes)
{
    using K = Job::Kind;
    Outcome out;
    *bytes = 0;
    // A spooled body is read here, one at a time, and let go once it is stored.
    QByteArray data;
    if (!job.body.read(&data)) {
        qWarning("relay storage failed: a spooled body could not be read back");
        return out;
    }
    switch (job.kind) {
    case K::upload:
        out.result = m_store->upload(job.key, job.tokenHash, data, room, &out.id, job.close);
        if (out.result == RelayStore::Result::ok)
            *bytes = data.size();
        break;
    case K::putBlob:
        out.result = m_store->putBlob(job.key, job.tokenHash, job.name, data, room, bytes);
        break;
    case K::deleteCircle: {
        qint64 freed = 0;
        out.result = m_store->deleteCircle(job.key, job.tokenHash, &freed);
        *bytes = -freed;
        break;
    }
    case K::putLink:
        out.result = m_store->putLink(job.key, data);
        break;
    case K::putPair:
        out.result = m_store->putPair(job.key, job.slot, job.client, data);
        break;
    case K::getPair:
        out.result = m_store->getPair(job.key, job.slot, job.client, &out.data);
        break;
    }
    return out;
}

RelayWriter::Outcome RelayWriter::runAlone(Job &job)
{
    Outcome out;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!m_store->begin()) {
            out = failed();
            if (m_store->mayRetry())
                continue;
            return out;
        }
        qint64 bytes = 0;
        out = apply(job, m_limits.maxStorageBytes - m_storedBytes, &bytes);
        if (storageFailed(out)) {
            m_store->rollback();
            if (m_store->mayRetry())
                continue;
            return out;
        }
        if (!m_store->commit()) {
            out = failed();
            if (m_store->mayRetry())
                continue;
            return out;
        }
        committed(bytes);
        return out;
    }
    return out;
}

void RelayWriter::runGroup(std::vector<Job> &jobs)
{
    // Every process takes the rows of a group in one order, so two groups never wait on each
    // other; the writes of one circle keep the order they came in.
    if (m_store->isPostgres() && jobs.size() > 1) {
        std::stable_sort(jobs.begin(), jobs.end(), [](const Job &a, const Job &b) {
            const bool aLink = a.kind == Job::Kind::putLink || a.kind == Job::Kind::putPair || a.kind == Job::Kind::getPair;
            const bool bLink = b.kind == Job::Kind::putLink || b.kind == Job::Kind::putPair || b.kind == Job::Kind::getPair;
            return aLink != bLink ? aLink < bLink : a.key < b.key;
        });
    }
    for (std::size_t from = 0; from < jobs.size();)
        from = runPart(jobs, from);
}

std::size_t RelayWriter::runPart(std::vector<Job> &jobs, std::size_t from)
{
    std::vector<Outcome> outcomes;
    std::size_t end = jobs.size();
    bool grouped = end - from > 1 && m_store->begin();
    qint64 added = 0;
    if (grouped) {
        outcomes.reserve(end - from);
        for (std::size_t i = from; i < end; ++i) {
            // Another writer of this process waiting for the lock has it after what is written.
            if (i > from && m_store->connection().othersWaitToWrite()) {
                end = i;
                break;
            }
            qint64 bytes = 0;
            outcomes.push_back(apply(jobs[i], m_limits.maxStorageBytes - m_storedBytes - added, &bytes));
            if (storageFailed(outcomes.back())) {
                grouped = false;
                break;
            }
            added += bytes;
        }
        if (grouped && !m_store->commit())
            grouped = false;
        if (!grouped)
            m_store->rollback();
    }
    if (grouped) {
        committed(added);
        for (std::size_t i = from; i < end; ++i) {
            if (jobs[i].done)
                jobs[i].done(outcomes[i - from]);
        }
        return end;
    }
    // Alone, so each write gets its own outcome.
    for (std::size_t i = from; i < end; ++i) {
        Job &job = jobs[i];
        const Outcome outcome = runAlone(job);
        if (outcome.result == RelayStore::Result::failed)
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
        if (outcome.result == RelayStore::Result::full && m_store->connection().failure() == SqlConnection::Failure::full)
            ++m_fullDisks;
        if (job.done)
            job.done(outcome);
    }
    return end;
}
