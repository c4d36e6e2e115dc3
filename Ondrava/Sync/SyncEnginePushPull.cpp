#include "SyncEngine.h"

#include "SyncEngineInternals.h"
#include "SyncPassWriter.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

using namespace SyncEngineInternals;

namespace {

constexpr int kListLimit = 100;

constexpr int kDownloadGroup = 8;

constexpr int kProgressFrom = 20;

} // namespace

QCoro::Task<SyncState::OutboxBatch> SyncEngineInternals::nextOutboxBatch(SyncState &state,
                                                                        std::shared_ptr<SyncState> &reader,
                                                                        qint64 after, int size)
{
    const auto failed = [](const QString &why) {
        return SyncFailure(why.isEmpty() ? SyncEngine::tr("同步记录读取失败") : why);
    };
    if (!state.path().isEmpty() && !reader)
        reader = state.openReader();
    // A connection of this file's own that could not be opened: the engine's reads it then.
    if (!reader || !reader->isOpen()) {
        auto batch = state.outboxBatch(after, size);
        if (!batch)
            throw failed(state.errorString());
        co_return std::move(*batch);
    }
    // Reading and decoding a batch of long records takes a while: a worker does it, over its
    // own connection, which sees every slice the capture committed.
    auto reading = QtConcurrent::run([reader, after, size]() -> std::pair<std::optional<SyncState::OutboxBatch>, QString> {
        auto batch = reader->outboxBatch(after, size);
        return {std::move(batch), reader->errorString()};
    });
    co_await reading;
    auto [batch, error] = reading.result();
    if (!batch)
        throw failed(error);
    co_return std::move(*batch);
}

QCoro::Task<SyncState::OutboxBatch> SyncEngineInternals::nextOutboxBatch(SyncPassWriter &writer, qint64 after, int size)
{
    auto reading = writer.run([after, size](SyncMerger &merger) -> std::pair<std::optional<SyncState::OutboxBatch>, QString> {
        auto batch = merger.state().outboxBatch(after, size);
        return {std::move(batch), merger.state().errorString()};
    });
    co_await reading;
    auto [batch, error] = reading.result();
    if (!batch)
        throw SyncFailure(error.isEmpty() ? SyncEngine::tr("同步记录读取失败") : error);
    co_return std::move(*batch);
}

void SyncEngineInternals::transactionOrThrow(SyncState &state, const std::function<bool()> &work)
{
    std::exception_ptr failure;
    const bool committed = state.transaction([&] {
        try {
            return work();
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    if (!committed)
        throw SyncFailure(SyncEngine::tr("同步记录写入失败"));
}

QCoro::Task<bool> SyncEngine::writeBookkeeping(std::function<bool(SyncState &)> work)
{
    // Held until the write ends: the capture may end meanwhile.
    const std::shared_ptr<SyncPassWriter> writer = m_passWriter.lock();
    if (!writer)
        co_return work(*m_deps.state);
    auto writing = writer->run([work = std::move(work)](SyncMerger &merger) { return work(merger.state()); });
    co_await writing;
    co_return writing.result();
}

QCoro::Task<void> SyncEngine::push(SyncKeys keys)
{
    auto relay = relayFor(keys);
    QPointer<SyncEngine> self(this);
    try {
        co_await uploadPendingBlobs(*relay, keys);
        if (!self)
            throw CancelledError();
        co_await pushOutbox(*relay, keys);
    } catch (const RelayError &error) {
        // A key change closed the circle: what is queued stays and goes on into the circle the
        // next pull follows.
        if (!RelayClient::isClosed(error))
            throw;
    }
}

QCoro::Task<void> SyncEngine::pushOutbox(RelayClient &relay, SyncKeys keys, CancelToken cancel, bool wholeBatches)
{
    // The other devices learn this device's key from this device itself, in every circle.
    if (m_keys && keys.circleId == m_keys->circleId && !tellOwnKeys())
        throw SyncFailure(deviceKeysProblem());
    QPointer<SyncEngine> self(this);
    co_await flushPendingBatch(relay, keys, cancel);
    if (!self)
        throw CancelledError();
    co_await announce(relay, keys, cancel);
    if (!self)
        throw CancelledError();
    std::shared_ptr<SyncState> reader;
    qint64 after = 0;
    qint64 unreadable = 0;
    for (;;) {
        // Held while it reads: the capture may end meanwhile.
        const std::shared_ptr<SyncPassWriter> writer = m_passWriter.lock();
        auto reading = writer ? nextOutboxBatch(*writer, after, batchSize)
                              : nextOutboxBatch(*m_deps.state, reader, after, batchSize);
        const SyncState::OutboxBatch batch = co_await reading;
        if (!self)
            throw CancelledError();
        const QList<SyncOp> &ops = batch.ops;
        const bool end = batch.end;
        after = batch.after;
        unreadable += batch.unreadable;
        m_unreadableOutbox = unreadable;
        if (ops.isEmpty()) {
            m_carried = false;
            break;
        }
        // A capture still under way fills the rest of a batch.
        if (wholeBatches && ops.size() < batchSize)
            break;
        const QString id = co_await uploadBatch(relay, keys, ops, cancel);
        if (!self)
            throw CancelledError();
        QStringList ids;
        for (const auto &op : ops)
            ids << op.id;
        auto removing = writeBookkeeping([id, ids](SyncState &state) {
            return state.transaction([&] {
                state.markBatchSeen(id);
                return state.removeFromOutbox(ids);
            });
        });
        const bool removed = co_await removing;
        if (!self)
            throw CancelledError();
        if (!removed)
            throw SyncFailure(tr("同步记录写入失败"));
        recountPending();
        if (end) {
            m_carried = false;
            break;
        }
    }
}

QCoro::Task<void> SyncEngine::announce(RelayClient &relay, SyncKeys keys, CancelToken cancel)
{
    const double announcedAt = readSeconds(m_deps.state->meta(QStringLiteral("announcedAt")).value).value_or(0);
    const qint64 nowMs = now();
    const SyncDeviceInfo info = currentDeviceInfo();
    const auto announced = m_deps.state->meta(QStringLiteral("announcedInfo")).value;
    // Also what the others hear of a device that has nothing to write: often enough that a
    // device running on is never taken for one gone silent.
    const double heardAt = std::max(announcedAt, double(lastWrittenAt()) / 1000.0);
    const double every = double(std::chrono::duration_cast<std::chrono::seconds>(silenceAlert).count()) / 2.0;
    if (double(nowMs) / 1000.0 - heardAt < every && announced && *announced == info.fingerprint())
        co_return;
    QPointer<SyncEngine> self(this);
    const QString id = co_await uploadBatch(relay, keys, {}, cancel);
    if (!self)
        throw CancelledError();
    m_deps.state->markBatchSeen(id);
    m_deps.state->setMeta(QStringLiteral("announcedAt"), shortestSeconds(nowMs));
    m_deps.state->setMeta(QStringLiteral("announcedInfo"), info.fingerprint());
}

QCoro::Task<QSet<QString>> SyncEngine::pull(SyncKeys keys, bool captureFirst, OpsHook hook)
{
    if (captureFirst) {
        auto capturing = captureLocalChangesInSteps();
        co_await capturing;
    }
    auto relay = relayFor(keys);
    SyncState &state = *m_deps.state;
    QSet<QString> changed;
    int downloaded = 0;
    const auto stored = state.meta(QStringLiteral("cursor"));
    if (!stored.ok)
        throw SyncFailure(tr("同步记录读取失败"));
    std::optional<QString> cursor = stored.value;
    std::optional<QString> after = relayListCursor(cursor);
    // Devices let in since the last pull (through another circle or a pairing) are read first.
    co_await takeDeferred(*relay, keys, hook, changed);
    for (;;) {
        const RelayClient::BatchList page = co_await relay->list(after, kListLimit);
        QStringList fresh;
        for (const auto &item : page.items) {
            const auto seen = state.hasSeenBatch(item.id);
            if (!seen)
                throw SyncFailure(tr("同步记录读取失败"));
            if (!*seen && !fresh.contains(item.id))
                fresh << item.id;
        }
        // Downloads in groups of eight; one failure ends the pull before anything of the page is applied.
        QHash<QString, QByteArray> bytes;
        for (qsizetype start = 0; start < fresh.size(); start += kDownloadGroup) {
            const qsizetype n = std::min<qsizetype>(kDownloadGroup, fresh.size() - start);
            std::vector<QByteArray> results(static_cast<std::size_t>(n));
            std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
            std::vector<QCoro::Task<void>> tasks;
            CancelToken cancel;
            for (qsizetype i = 0; i < n; ++i)
                tasks.push_back(catchInto(relay->download(fresh.at(start + i), cancel), &results[std::size_t(i)],
                                          &errors[std::size_t(i)]));
            for (auto &task : tasks)
                co_await std::move(task);
            for (const auto &error : errors)
                if (error)
                    std::rethrow_exception(error);
            for (qsizetype i = 0; i < n; ++i)
                bytes.insert(fresh.at(start + i), results[std::size_t(i)]);
        }
        for (const auto &id : fresh) {
            ++downloaded;
            if (downloaded >= kProgressFrom)
                setProgress(tr("已下载 %1 条修改").arg(downloaded));
            // A device let in by this batch: what it wrote before, set aside, is read now,
            // ahead of its later batches.
            auto taking = takeBatch(id, bytes.value(id), keys, hook, changed);
            if (co_await taking)
                co_await takeDeferred(*relay, keys, hook, changed);
            // Let the interface breathe between batches.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        if (!page.items.isEmpty()) {
            const QString last = page.items.last().id;
            if (!cursor || *cursor < last) {
                state.setMeta(QStringLiteral("cursor"), last);
                cursor = last;
            }
            // A page that does not move past where it started would repeat forever.
            if (page.more && after && !(last > *after))
                break;
            after = last;
        }
        if (!page.more || page.items.isEmpty())
            break;
    }
    checkSilence();
    refreshState();
    if (!changed.isEmpty())
        emit remoteChanges(changed);
    co_return changed;
}

QSet<QString> SyncEngine::applyBatchOps(const QList<SyncOp> &ops, const QString &batchDevice)
{
    Applying applying(m_applying);
    SyncDataSource &source = *m_deps.source;
    // Records the batch writes are found by uid: one of them shared by two records would be
    // written to either. The rest of the store's repeats wait for the next capture.
    QHash<QString, QSet<QString>> named;
    for (const auto &op : ops)
        named[op.entity].insert(op.uid);
    source.assignUidsFor(named);
    QSet<QString> changed;
    const QString ownRecord = SyncEntities::deviceUid(batchDevice);
    const auto removed = m_merger->removedAt(batchDevice);
    if (!removed.ok)
        throw SyncFailure(tr("同步记录读取失败"));
    // The store takes the batch in one save, or none of it: the caller's bookkeeping rolls
    // back with it.
    const bool saved = applyAsOne(source, [&] {
        for (const auto &op : ops) {
            if (removed.value && *removed.value < op.hlc && !(op.entity == SyncEntities::devices && op.uid == ownRecord))
                continue;
            const auto result = m_merger->apply(op);
            if (!result.ok)
                throw SyncFailure(tr("同步记录写入失败"));
            if (!result.value)
                continue;
            const SyncChange &change = *result.value;
            source.apply(change);
            changed.insert(change.entity);
            if (change.kind == SyncChange::Kind::upsert) {
                if (const auto stored = source.fields(change.entity, change.uid)) {
                    if (!m_merger->refreshShadow(change.entity, change.uid, change.fields.keys(), *stored))
                        throw SyncFailure(tr("同步记录写入失败"));
                }
            }
        }
        source.resolvePendingRefs();
    });
    if (!saved)
        throw SyncFailure(tr("同步记录写入失败"));
    return changed;
}

void SyncEngine::carryOps(const QList<SyncBatch> &batches, const QString &after, const std::optional<QString> &excluded)
{
    SyncState &state = *m_deps.state;
    QSet<QString> changed;
    for (const auto &batch : batches) {
        if (excluded && batch.device == *excluded)
            continue;
        const auto removed = m_merger->removedAt(batch.device);
        if (!removed.ok)
            throw SyncFailure(tr("同步记录读取失败"));
        QList<SyncOp> fresh;
        for (const auto &op : batch.ops) {
            if (op.entity == QLatin1String("rekey") || !(op.hlc > after) || (excluded && op.device == *excluded))
                continue;
            if (removed.value && *removed.value < op.hlc)
                continue;
            const auto seen = state.hasSeenOp(op.id);
            if (!seen)
                throw SyncFailure(tr("同步记录读取失败"));
            if (!*seen)
                fresh << op;
        }
        if (fresh.isEmpty())
            continue;
        // Merged and queued as one unit: an op is never applied here without going on.
        transactionOrThrow(state, [&] {
            changed.unite(applyBatchOps(fresh, batch.device));
            for (const auto &op : std::as_const(fresh))
                if (!state.enqueue(op))
                    return false;
            return true;
        });
        m_carried = true;
    }
    recountPending();
    if (!changed.isEmpty())
        emit remoteChanges(changed);
}

QCoro::Task<void> SyncEngine::pullWithKeys(std::optional<SyncKeys> keys)
{
    const auto use = keys ? keys : m_keys;
    if (!use)
        co_return;
    co_await pull(*use, false);
}

QCoro::Task<void> SyncEngine::uploadOps(QList<SyncOp> ops, SyncKeys keys)
{
    auto relay = relayFor(keys);
    const QString id = co_await uploadBatch(*relay, keys, ops);
    m_deps.state->markBatchSeen(id);
}

QCoro::Task<SyncEngine::Closing> SyncEngine::uploadClosing(QList<SyncOp> ops, SyncKeys keys)
{
    auto relay = relayFor(keys);
    QByteArray envelope;
    auto uploading = uploadBatch(*relay, keys, ops, {}, true, &envelope);
    const QString id = co_await uploading;
    co_return Closing{id, envelope};
}
