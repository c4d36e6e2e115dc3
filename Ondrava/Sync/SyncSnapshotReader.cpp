/*
 * Supplies the one-shot snapshot reader, whose first next call does the whole read whatever the
 * budget, and readAll, which drains any reader by calling next until it answers false.
 */
#include "SyncSnapshotReader.h"

#include <utility>

namespace {

class AtOnceReader : public SyncSnapshotReader
{
public:
    explicit AtOnceReader(std::function<SyncLocalSnapshot()> read) : m_read(std::move(read)) {}
    bool next(std::chrono::milliseconds) override
    {
        m_snapshot = m_read();
        return false;
    }
    bool changed() const override { return false; }
    // The exchange leaves an empty snapshot behind, so a second take without a next gives nothing.
    SyncLocalSnapshot take() override { return std::exchange(m_snapshot, {}); }
    SyncLocalSnapshot takeRead() override { return take(); }

private:
    std::function<SyncLocalSnapshot()> m_read;
    SyncLocalSnapshot m_snapshot;
};

} // namespace

std::unique_ptr<SyncSnapshotReader> SyncSnapshotReader::atOnce(std::function<SyncLocalSnapshot()> read)
{
    return std::make_unique<AtOnceReader>(std::move(read));
}

SyncLocalSnapshot SyncSnapshotReader::readAll()
{
    while (next(std::chrono::milliseconds::max())) {
    }
    return take();
}
