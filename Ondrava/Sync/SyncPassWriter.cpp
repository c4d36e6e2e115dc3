/*
 * Pairs a second read-write connection with a merger built on it and a worker thread, and hands
 * them out in a shared handle whose deleter destroys them on a pool thread.
 */
#include "SyncPassWriter.h"

#include "SyncState.h"

#include <QtConcurrent/QtConcurrentRun>

SyncPassWriter::Handle SyncPassWriter::open(const SyncState &state, const SyncMerger &merger)
{
    if (state.path().isEmpty())
        return nullptr;
    auto connection = state.openWriter();
    // openWriter gives back an object even when the file did not open, so its state is tested
    // here.
    if (!connection->isOpen())
        return nullptr;
    return Handle(new SyncPassWriter(std::move(connection), merger), Closing());
}

SyncPassWriter::SyncPassWriter(std::unique_ptr<SyncState> state, const SyncMerger &merger)
    : m_state(std::move(state))
    , m_merger(std::make_unique<SyncMerger>(*m_state, merger))
    , m_thread(QStringLiteral("sync capture"))
{
}

SyncPassWriter::~SyncPassWriter() = default;

void SyncPassWriter::Closing::operator()(SyncPassWriter *writer) const
{
    (void)QtConcurrent::run([writer] { delete writer; });
}

bool SyncPassWriter::logFolding() const
{
    return m_state->logFolding();
}
