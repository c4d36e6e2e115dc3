#include "SyncEngine.h"

#include "SyncDataSource.h"
#include "SyncEngineInternals.h"
#include "SyncPassWriter.h"
#include "SyncState.h"
#include "SyncEntities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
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
// The longest a run of writes holds off for a fold of a log: past it, it writes on and the fold
// stops short (or its commit waits for the fold's end).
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

// `work` over the writer's merger on its thread, or over `own` here where there is no writer.
template <typename Work>
auto onCaptureWriter(SyncPassWriter *writer, SyncMerger &own, Work work) -> QCoro::Task<std::invoke_result_t<Work &, SyncMerger &>>
{
    using Result = std::invoke_result_t<Work &, SyncMerger &>;
    if (!writer)
        co_return work(own);
    auto written = writer->run(std::move(work));
    co_await written;
    if constexpr (!std::is_void_v<Result>)
        co_return written.result();
}

// What one transaction of a capture wrote, and the outbox after it.
struct CaptureWritten
{
    std::optional<qint64> queued;
    QString error;
    std::optional<qint64> pending;
};

CaptureWritten captureWrittenBy(SyncMerger &merger, std::optional<qint64> queued)
{
    CaptureWritten out{queued, queued ? QString() : merger.errorString(), std::nullopt};
    if (queued && *queued > 0)
        out.pending = merger.state().outboxCount();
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

QCoro::Task<void> SyncEngine::breatheWhileFolding(std::function<bool()> folding)
{
    QPointer<SyncEngine> self(this);
    QElapsedTimer held;
    held.start();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        throw CancelledError();
    while (folding() && held.elapsed() < kHeldOffAtMostMs) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        if (!self)
            throw CancelledError();
    }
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
    // Each slice read is compared, stamped and written after it is read, in transactions of a
    // few records, so memory holds a slice, never the store, and what was written stays
    // written when the pass stops: the next capture finds those records unchanged. Over a file
    // the transactions run on a thread and connection of their own; this thread awaits them.
    auto reader = source.snapshotReader();
    auto preparing = reader->prepare();
    co_await preparing;
    if (!self)
        throw CancelledError();
    if (!m_isEnabled)
        co_return 0;
    const SyncPassWriter::Handle writer = SyncPassWriter::open(state(), *m_merger);
    // The push between the slices writes its bookkeeping through the writer too.
    m_passWriter = writer;
    const auto returned = qScopeGuard([this, self] {
        if (self)
            m_passWriter.reset();
    });
    const QStringList entities = source.entities();
    QHash<QString, QSet<QString>> read;
    QSet<QString> complete;
    qint64 queued = 0;
    qint64 looked = 0;
    auto beginning = onCaptureWriter(writer.get(), *m_merger, [](SyncMerger &merger) { merger.beginParts(); });
    co_await beginning;
    if (!self)
        throw CancelledError();
    // Reading is the small share of a first pass: a slice reads for a third of its time, and
    // what it read is written a few records at a time, the event loop running again whenever
    // the slice's time is up.
    const auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(captureSlice);
    const auto failed = [](const QString &why) {
        return SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    };
    const auto folding = [&] { return state().logFolding() || (writer && writer->logFolding()); };
    // What a transaction wrote: counted, and sent on when it queued ops. False when sync was
    // turned off meanwhile.
    const auto took = [&](const CaptureWritten &written) -> QCoro::Task<bool> {
        if (!written.queued)
            throw failed(written.error);
        queued += *written.queued;
        if (writer)
            // The shadow moved under this connection's cache.
            state().dropShadowCache();
        if (written.pending)
            setPendingCount(*written.pending);
        if (*written.queued > 0 && captured && m_isEnabled) {
            co_await captured();
            if (!self)
                throw CancelledError();
        }
        co_return m_isEnabled;
    };
    QElapsedTimer turn;
    // Where the event loop runs, it runs on while the log is folded on its worker: a commit made
    // then would leave the fold short, and the log begun again by a commit would sync the disk.
    const auto pause = [&]() -> QCoro::Task<void> { return breatheWhileFolding(folding); };
    // The event loop runs once the turn's time is up, or at once while the log is folded (a
    // commit now could find the log folded whole and begin it again); false when sync was
    // turned off meanwhile.
    const auto breathe = [&]() -> QCoro::Task<bool> {
        if (turn.elapsed() < slice.count() && !folding())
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
        QList<SyncLocalSnapshot> pieces = piecesOf(part, entities);
        for (SyncLocalSnapshot &piece : pieces) {
            QStringList completed;
            auto writingPart = onCaptureWriter(writer.get(), *m_merger,
                                       [piece = std::move(piece), &entities, &read, &completed](SyncMerger &merger) {
                                           return captureWrittenBy(merger, merger.capturePart(piece, entities, read, &completed));
                                       });
            const CaptureWritten written = co_await writingPart;
            if (!self)
                throw CancelledError();
            auto taking = took(written);
            if (!co_await taking)
                co_return queued;
            // The shadow's records of a completed entity that were not read are gone from the
            // store: looked for a step at a time (years of messages are many).
            for (const QString &entity : std::as_const(completed)) {
                QSet<QString> uids = read.take(entity);
                for (QString after;;) {
                    auto breathing = breathe();
                    if (!co_await breathing)
                        co_return queued;
                    auto looking = onCaptureWriter(writer.get(), *m_merger, [&entity, &uids, after](SyncMerger &merger) {
                        auto found = merger.deletionCandidates(entity, uids, after, kLookedAtOnce);
                        return std::pair{found, merger.errorString()};
                    });
                    const auto [step, why] = co_await looking;
                    if (!self)
                        throw CancelledError();
                    if (!step.ok)
                        throw failed(why);
                    // Asked here, where the store is read: a record written since the reading
                    // passed it is no deletion.
                    QStringList gone;
                    for (const QString &uid : step.value.unread)
                        if (!source.fields(entity, uid).has_value())
                            gone << uid;
                    if (!gone.isEmpty()) {
                        auto deleting = onCaptureWriter(writer.get(), *m_merger, [&entity, gone](SyncMerger &merger) {
                            return captureWrittenBy(merger, merger.writeDeletions(entity, gone));
                        });
                        const CaptureWritten deleted = co_await deleting;
                        if (!self)
                            throw CancelledError();
                        auto takingDeleted = took(deleted);
                        if (!co_await takingDeleted)
                            co_return queued;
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
    auto fixing = onCaptureWriter(writer.get(), *m_merger, [](SyncMerger &merger) { return merger.rosterFixups(); });
    const QList<SyncChange> fixups = co_await fixing;
    if (!self)
        throw CancelledError();
    settleCapture(QList<SyncOp>{}, fixups, settleFamilyLeave);
    co_return queued;
}

QList<SyncOp> SyncEngine::captureFrom(const SyncLocalSnapshot &snapshot, bool settleFamilyLeave)
{
    const auto ops = m_merger->capture(snapshot, m_deps.source->entities());
    return settleCapture(ops, m_merger->rosterFixups(), settleFamilyLeave);
}

QList<SyncOp> SyncEngine::settleCapture(const std::optional<QList<SyncOp>> &ops, const QList<SyncChange> &fixups,
                                        bool settleFamilyLeave)
{
    SyncDataSource &source = *m_deps.source;
    if (!ops) {
        const QString why = m_merger->errorString();
        throw SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    }
    if (m_deps.kind == CircleKind::personal)
        source.exportSecrets();
    if (!fixups.isEmpty()) {
        m_applying = true;
        for (const auto &change : fixups)
            source.apply(change);
        m_applying = false;
    }
    recountPending();
    if (FamilyCircleLink::Side *family = familySide();
        family && settleFamilyLeave && m_deps.kind == CircleKind::personal)
        family->clearPendingLeave();
    return *ops;
}
