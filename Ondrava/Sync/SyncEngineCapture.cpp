#include "SyncEngine.h"

#include "SyncDataSource.h"
#include "SyncState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <climits>

namespace {

// Records looked at before the capture shows how far it is.
constexpr qint64 kShownFrom = 2'000;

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

QCoro::Task<qint64> SyncEngine::captureLocalChangesInSteps(bool settleFamilyLeave, PartCaptured captured)
{
    if (!prepareCapture())
        co_return 0;
    SyncDataSource &source = *m_config.source;
    QPointer<SyncEngine> self(this);
    // Each slice read is compared, stamped and written in the turn that read it, in a
    // transaction of its own, so memory holds a slice, never the store, and what was written
    // stays written when the pass stops: the next capture finds those records unchanged.
    auto reader = source.snapshotReader();
    const QStringList entities = source.entities();
    QHash<QString, QSet<QString>> read;
    QSet<QString> complete;
    qint64 queued = 0;
    qint64 looked = 0;
    m_merger->beginParts();
    // Reading is about a third of a slice's work when it is written as well (a first pass):
    // the reading's share follows what the last turn took, so no turn runs much past the slice.
    std::chrono::microseconds budget = captureSlice;
    for (bool more = true; more;) {
        QElapsedTimer turn;
        turn.start();
        more = reader->next(std::chrono::duration_cast<std::chrono::milliseconds>(budget));
        const qint64 readUs = turn.nsecsElapsed() / 1000;
        const SyncLocalSnapshot part = reader->takeRead();
        complete.unite(part.complete);
        for (const SyncRecords &records : part.records)
            looked += records.size();
        // A large store takes a while the first time: the count shows it moving.
        if (looked >= kShownFrom)
            setProgress(tr("正在整理本机记录… 已整理 %n 条", nullptr, int(std::min<qint64>(looked, INT_MAX))));
        const auto written = m_merger->capturePart(part, entities, read);
        if (!written) {
            const QString why = m_merger->errorString();
            throw SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
        }
        queued += *written;
        const qint64 turnUs = turn.nsecsElapsed() / 1000;
        const auto aim = std::chrono::duration_cast<std::chrono::microseconds>(captureSlice);
        if (readUs > 0 && turnUs > 0 && aim >= std::chrono::milliseconds(1))
            budget = std::clamp(std::chrono::microseconds(aim.count() * readUs / turnUs), std::chrono::microseconds(1000), aim);
        if (*written > 0) {
            recountPending();
            if (captured)
                co_await captured();
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            throw CancelledError();
        if (!m_isEnabled)
            co_return queued;
    }
    QStringList unread;
    for (const QString &entity : entities)
        if (!complete.contains(entity))
            unread << entity;
    if (!unread.isEmpty())
        // What was read is queued; nothing was taken for deleted.
        throw SyncFailure(QCoreApplication::translate("SyncMerger", "本地记录没有读全（%1），这次不同步，以免误删")
                              .arg(unread.join(QStringLiteral("、"))));
    settleCapture(QList<SyncOp>{}, settleFamilyLeave);
    co_return queued;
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
