#include "SyncEngine.h"

#include "SyncDataSource.h"
#include "SyncState.h"

#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Reads of the records in slices before one taken at once.
constexpr int kCaptureAttempts = 3;

} // namespace

bool SyncEngine::prepareCapture()
{
    if (!m_isEnabled)
        return false;
    m_config.source->assignUids();
    adoptShadowFields();
    return true;
}

QList<SyncOp> SyncEngine::captureLocalChanges(bool settleFamilyLeave)
{
    if (!prepareCapture())
        return {};
    return captureFrom(m_config.source->snapshot(), settleFamilyLeave);
}

QCoro::Task<QList<SyncOp>> SyncEngine::captureLocalChangesInSteps(bool settleFamilyLeave)
{
    if (!prepareCapture())
        co_return QList<SyncOp>{};
    SyncDataSource &source = *m_config.source;
    QPointer<SyncEngine> self(this);
    SyncState &state = *m_config.state;
    for (int attempt = 0; attempt < kCaptureAttempts; ++attempt) {
        auto reader = source.snapshotReader();
        // Counted before the first slice: a change applied after the last one (a reader read
        // at once never reports one) would otherwise look like a local revert.
        const quint64 shadowWrites = state.shadowWrites();
        const auto writtenMeanwhile = [&] { return reader->changed() || state.shadowWrites() != shadowWrites; };
        for (bool more = true; more && !writtenMeanwhile();) {
            more = reader->next(captureSlice);
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                throw CancelledError();
        }
        // Slices read across writes may not fit together (an applied change read half
        // before, half after, would come back as a local one): read again.
        if (writtenMeanwhile())
            continue;
        const SyncLocalSnapshot snapshot = reader->take();
        const QStringList entities = source.entities();
        const SyncSnapshot *shadow = state.shadowMap();
        if (!shadow)
            co_return captureFrom(snapshot, settleFamilyLeave); // fails with the reason
        // The comparison over copies on a worker; the stamps and writes here, and only
        // when neither the records nor the shadow were written meanwhile.
        QFuture<SyncCapturePlan> comparing
            = QtConcurrent::run([snapshot, copy = *shadow, entities] { return SyncMerger::compare(snapshot, copy, entities); });
        co_await comparing;
        if (!self)
            throw CancelledError();
        if (writtenMeanwhile())
            continue;
        if (!m_isEnabled)
            co_return QList<SyncOp>{};
        co_return settleCapture(m_merger->write(snapshot, entities, comparing.result()), settleFamilyLeave);
    }
    // Written to all along: read at once, as it stands now.
    co_return captureLocalChanges(settleFamilyLeave);
}

QList<SyncOp> SyncEngine::captureFrom(const SyncLocalSnapshot &snapshot, bool settleFamilyLeave)
{
    return settleCapture(m_merger->capture(snapshot, m_config.source->entities()), settleFamilyLeave);
}

QList<SyncOp> SyncEngine::settleCapture(const std::optional<QList<SyncOp>> &ops, bool settleFamilyLeave)
{
    SyncDataSource &source = *m_config.source;
    if (!ops) {
        const QString why = m_merger->errorString();
        throw SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    }
    if (m_config.kind == CircleKind::personal)
        source.exportSecrets();
    if (!m_merger->rosterFixups().isEmpty()) {
        m_applying = true;
        for (const auto &change : m_merger->rosterFixups())
            source.apply(change);
        m_applying = false;
    }
    recountPending();
    if (settleFamilyLeave && m_config.kind == CircleKind::personal && familyCalls.clearPendingLeave)
        familyCalls.clearPendingLeave();
    return *ops;
}
