#include "SyncEngine.h"

#include "SyncDataSource.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"
#include "SyncEntities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <climits>


namespace {

// Records looked at before the capture shows how far it is.
constexpr qint64 kShownFrom = 2'000;

// Records compared and written in one transaction of a capture in steps.
constexpr qsizetype kWrittenAtOnce = 25;
// Records of the shadow looked at in one step of finding what the store deleted.
constexpr int kLookedAtOnce = 500;
// The longest the capture holds off its writes for a fold of the log: past it, it writes on and
// the fold stops short.
constexpr qint64 kHeldOffAtMostMs = 10'000;

// A part's records in pieces of a few, entity by entity: an entity the part completes is
// complete in its last piece. The roster's devices stay whole, as a part compares them.
QList<SyncLocalSnapshot> piecesOf(const SyncLocalSnapshot &part, const QStringList &entities)
{
    QList<SyncLocalSnapshot> out;
    SyncLocalSnapshot piece;
    qsizetype size = 0;
    const auto close = [&] {
        if (!piece.records.isEmpty() || !piece.complete.isEmpty())
            out << std::move(piece);
        piece = SyncLocalSnapshot();
        size = 0;
    };
    // In the order of the entities, as a part is written.
    for (const QString &name : entities) {
        const auto entity = part.records.constFind(name);
        if (entity == part.records.cend()) {
            // Read to its end with no record in this part.
            if (part.complete.contains(name))
                piece.complete.insert(name);
            continue;
        }
        const bool whole = name == SyncEntities::devices;
        SyncRecords *records = &piece.records[name];
        for (auto record = entity->cbegin(); record != entity->cend(); ++record) {
            records->insert(record.key(), *record);
            if (++size >= kWrittenAtOnce && !whole && std::next(record) != entity->cend()) {
                close();
                records = &piece.records[name];
            }
        }
        if (part.complete.contains(name))
            piece.complete.insert(name);
    }
    close();
    return out;
}

} // namespace

bool SyncEngine::prepareCapture(const QHash<QString, QStringList> *shared)
{
    if (!m_isEnabled)
        return false;
    if (shared)
        m_deps.source->assignUids(*shared);
    else
        m_deps.source->assignUids();
    adoptShadowFields();
    return true;
}

QList<SyncOp> SyncEngine::captureLocalChanges(bool settleFamilyLeave)
{
    if (!prepareCapture())
        return {};
    return captureFrom(m_deps.source->snapshot(), settleFamilyLeave);
}

QCoro::Task<qint64> SyncEngine::captureLocalChangesInSteps(bool settleFamilyLeave, PartCaptured captured)
{
    if (!m_isEnabled)
        co_return 0;
    SyncDataSource &source = *m_deps.source;
    QPointer<SyncEngine> self(this);
    // Looking for repeated uids reads every uid of the store: on a worker.
    const SyncDataSource::SharedUids shared = co_await source.sharedUids();
    if (!self)
        throw CancelledError();
    if (!prepareCapture(&shared))
        co_return 0;
    // Each slice read is compared, stamped and written in the turn that read it, in a
    // transaction of its own, so memory holds a slice, never the store, and what was written
    // stays written when the pass stops: the next capture finds those records unchanged.
    auto reader = source.snapshotReader();
    auto preparing = reader->prepare();
    co_await preparing;
    if (!self)
        throw CancelledError();
    if (!m_isEnabled)
        co_return 0;
    const QStringList entities = source.entities();
    QHash<QString, QSet<QString>> read;
    QSet<QString> complete;
    qint64 queued = 0;
    qint64 looked = 0;
    m_merger->beginParts();
    // Reading is the small share of a first pass: a slice reads for a third of its time, and
    // what it read is written a few records at a time, the event loop running again whenever
    // the slice's time is up.
    const auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(captureSlice);
    const auto failed = [this] {
        const QString why = m_merger->errorString();
        return SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    };
    QElapsedTimer turn;
    // Where the event loop runs, it runs on while the log is folded on its worker: a commit made
    // then would leave the fold short, and the log begun again by a commit here would sync the
    // disk on this thread.
    const auto pause = [&]() -> QCoro::Task<void> {
        QElapsedTimer held;
        held.start();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            throw CancelledError();
        while (state().logFolding() && held.elapsed() < kHeldOffAtMostMs) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            if (!self)
                throw CancelledError();
        }
    };
    // The event loop runs once the turn's time is up, or at once while the log is folded (a
    // commit now could find the log folded whole and begin it again here); false when sync was
    // turned off meanwhile.
    const auto breathe = [&]() -> QCoro::Task<bool> {
        if (turn.elapsed() < slice.count() && !state().logFolding())
            co_return true;
        auto pausing = pause();
        co_await pausing;
        turn.restart();
        co_return m_isEnabled;
    };
    for (bool more = true; more;) {
        turn.start();
        more = reader->next(slice / 3);
        const SyncLocalSnapshot part = reader->takeRead();
        complete.unite(part.complete);
        for (const SyncRecords &records : part.records)
            looked += records.size();
        // A large store takes a while the first time: the count shows it moving.
        if (looked >= kShownFrom) {
            m_largeCapture = true;
            setProgress(tr("正在整理本机记录… 已整理 %n 条", nullptr, int(std::min<qint64>(looked, INT_MAX))));
        }
        const QList<SyncLocalSnapshot> pieces = piecesOf(part, entities);
        for (const SyncLocalSnapshot &piece : pieces) {
            QStringList completed;
            const auto written = m_merger->capturePart(piece, entities, read, &completed);
            if (!written)
                throw failed();
            queued += *written;
            if (*written > 0) {
                recountPending();
                if (captured)
                    co_await captured();
            }
            // The shadow's records of a completed entity that were not read are gone from the
            // store: looked for a step at a time (years of messages are many).
            for (const QString &entity : std::as_const(completed)) {
                QSet<QString> uids = read.take(entity);
                for (QString after;;) {
                    auto breathing = breathe();
                    if (!co_await breathing)
                        co_return queued;
                    // Between the steps the event loop runs: a record written meanwhile is no deletion.
                    const auto step = m_merger->captureDeletions(entity, uids, after, kLookedAtOnce, [&](const QString &uid) {
                        return source.fields(entity, uid).has_value();
                    });
                    if (!step.ok)
                        throw failed();
                    queued += step.value.queued;
                    if (step.value.queued > 0) {
                        recountPending();
                        if (captured)
                            co_await captured();
                    }
                    if (!step.value.last)
                        break;
                    after = *step.value.last;
                }
                // Years of messages' uids take a while to free: on a worker.
                (void)QtConcurrent::run([gone = std::move(uids)] { Q_UNUSED(gone); });
            }
            auto breathing = breathe();
            if (!co_await breathing)
                co_return queued;
        }
        auto pausing = pause();
        co_await pausing;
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
    return settleCapture(m_merger->capture(snapshot, m_deps.source->entities()), settleFamilyLeave);
}

QList<SyncOp> SyncEngine::settleCapture(const std::optional<QList<SyncOp>> &ops, bool settleFamilyLeave)
{
    SyncDataSource &source = *m_deps.source;
    if (!ops) {
        const QString why = m_merger->errorString();
        throw SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    }
    if (m_deps.kind == CircleKind::personal)
        source.exportSecrets();
    if (!m_merger->rosterFixups().isEmpty()) {
        m_applying = true;
        for (const auto &change : m_merger->rosterFixups())
            source.apply(change);
        m_applying = false;
    }
    recountPending();
    if (FamilyCircleLink::Side *family = familySide();
        family && settleFamilyLeave && m_deps.kind == CircleKind::personal)
        family->clearPendingLeave();
    return *ops;
}
