#pragma once

#include "SyncMerger.h"
#include "WorkerThread.h"

#include <memory>
#include <utility>

class SyncState;

// A capture's writes to the sync database of a file, on a thread and a connection of their own:
// the caller's thread awaits each transaction and never waits in it for the disk, for the
// writer's lock or for a fold of the log. Its merger stamps from the caller's merger's clock.
class SyncPassWriter
{
public:
    // Closed off the caller's thread: a fold of its log may be under way.
    struct Closing
    {
        void operator()(SyncPassWriter *writer) const;
    };
    using Handle = std::shared_ptr<SyncPassWriter>;

    // None for a database in memory, which has no second connection, or when the file would
    // not open again: the caller then writes through its own merger.
    static Handle open(const SyncState &state, const SyncMerger &merger);

    SyncPassWriter(const SyncPassWriter &) = delete;
    SyncPassWriter &operator=(const SyncPassWriter &) = delete;

    // `work(merger)` on the writer's thread, its result as a future. Work reaches nothing of the
    // caller's but what it was handed: the caller may be gone when it ends.
    template <typename Work>
    auto run(Work work)
    {
        return m_thread.run([merger = m_merger.get(), work = std::move(work)]() mutable { return work(*merger); });
    }
    // The writer's own log fold is under way: writes hold off, as for the first connection's.
    bool logFolding() const;

private:
    SyncPassWriter(std::unique_ptr<SyncState> state, const SyncMerger &merger);
    ~SyncPassWriter();

    std::unique_ptr<SyncState> m_state;
    std::unique_ptr<SyncMerger> m_merger;
    // Last, so that it ends before the merger and connection it works on.
    WorkerThread m_thread;
};
