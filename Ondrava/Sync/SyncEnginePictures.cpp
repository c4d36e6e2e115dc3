/*
 * Moves pictures between the image store and the relay as sealed blobs, each named by the SHA-256
 * of its plain bytes. Uploading takes the blob rows not yet sent, keeps those the shadow still
 * names, and sends them in groups. Downloading gathers the hashes that records and pending
 * references name, fetches the ones lacking here, and resolves the references once the pictures
 * are in. When a circle is left, carryBlob makes sure the picture is held here and marks its row
 * as not uploaded, which queues it for the next upload.
 */
#include "SyncEngine.h"

#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <limits>
#include <vector>

using namespace SyncEngineInternals;

namespace {

// Bounds how many sealed pictures are in memory at once: ten go out as 4, 4 and 2.
constexpr int kUploadGroup = 4;

constexpr int kImageGroup = 6;

// With fewer pictures missing than this, no progress is shown.
constexpr int kImageProgressFrom = 3;

// Looks into arrays at any depth. The 7 is the length of "sha256:"; what follows it is not checked
// here, so users of the set put it through isHash.
void collectHashes(const SyncValue &value, QSet<QString> &out)
{
    if (value.kind() == SyncValue::Kind::string && value.text().startsWith(QLatin1String("sha256:")))
        out.insert(value.text().mid(7));
    else if (value.kind() == SyncValue::Kind::array)
        for (const auto &item : value.items())
            collectHashes(item, out);
}

bool isHash(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Keeps a task's exception for later, so that a whole group can be awaited before any failure is
// acted on.
QCoro::Task<void> catchVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace

QCoro::Task<void> SyncEngine::uploadPendingBlobs(RelayClient &relay, SyncKeys keys)
{
    SyncState &state = *m_deps.state;
    const auto rows = state.unuploadedBlobs();
    // No value means the read failed, which must not pass for an empty queue.
    if (!rows)
        throw SyncFailure(tr("同步记录读取失败"));
    if (rows->isEmpty())
        co_return;
    // The pictures the shadow names: a record at a time (a large store's shadow would not fit
    // in memory twice), on a worker over a connection of its own where there is a file.
    const auto scan = [](SyncState &over) {
        QSet<QString> out;
        over.eachShadow([&](const QString &, const QString &, const SyncFields &fields) {
            for (const auto &value : fields)
                collectHashes(value, out);
        });
        return out;
    };
    QSet<QString> referenced;
    if (state.path().isEmpty()) {
        referenced = scan(state);
    } else {
        QPointer<SyncEngine> self(this);
        QFuture<QSet<QString>> scanning = QtConcurrent::run([scan, path = state.path(), keyring = state.keyring()] {
            const auto reader = SyncState::openReadOnly(path, keyring);
            // A reader that does not open yields an empty set: no row is kept below, and all of
            // them wait for a later call.
            return reader->isOpen() ? scan(*reader) : QSet<QString>();
        });
        co_await scanning;
        // `state` belongs to the engine, so nothing below may run once the engine is gone.
        if (!self)
            throw CancelledError();
        referenced = scanning.result();
    }
    QList<QPair<QString, QString>> kept;
    for (const auto &row : *rows)
        if (referenced.contains(row.first) && isHash(row.first))
            kept << row;
    for (qsizetype start = 0; start < kept.size(); start += kUploadGroup) {
        struct Item
        {
            QString hash, name;
            QByteArray body;
        };
        std::vector<Item> items;
        for (qsizetype i = start; i < qMin(kept.size(), start + kUploadGroup); ++i) {
            const auto bytes = m_deps.source->imageData(kept.at(i).second);
            // A picture that cannot be read is left out of the group, and its row stays unsent.
            if (!bytes)
                continue;
            items.push_back({kept.at(i).first, kept.at(i).second, sealEnvelope(*bytes, keys.encKey)});
        }
        // Sized in full beforehand: the tasks start as they are made and hold pointers into this
        // vector, which must not reallocate under them.
        std::vector<std::exception_ptr> errors(items.size());
        std::vector<QCoro::Task<void>> tasks;
        for (std::size_t i = 0; i < items.size(); ++i)
            tasks.push_back(catchVoid(relay.uploadBlob(items[i].hash, items[i].body), &errors[i]));
        for (auto &task : tasks)
            co_await std::move(task);
        // Failures are sorted out before any row is marked. Status 413 concerns one picture and
        // lets the rest go on; any other error is thrown from here, and then no row of the group
        // is marked, so even those that arrived are sent again next time.
        std::vector<bool> tooLarge(items.size(), false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!errors[i])
                continue;
            try {
                std::rethrow_exception(errors[i]);
            } catch (const RelayError &error) {
                if (error.kind() == RelayError::Kind::http && error.status() == 413) {
                    tooLarge[i] = true;
                    continue;
                }
                throw;
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (tooLarge[i])
                state.run(QStringLiteral("UPDATE blob SET uploaded = ? WHERE hash = ?"),
                          {QString::fromLatin1(kRejected), items[i].hash});
            else
                state.setBlob(items[i].hash, items[i].name, true);
        }
    }
}

QCoro::Task<QStringList> SyncEngine::missingImageHashes()
{
    auto hashing = imageHashes();
    const QStringList wanted = co_await hashing;
    co_return lackedImages(QSet<QString>(wanted.cbegin(), wanted.cend()));
}

// Sorted, because a set has no fixed order and the download groups should not depend on it. A
// failed lookup of the name counts as missing too.
QStringList SyncEngine::lackedImages(const QSet<QString> &hashes)
{
    QStringList missing;
    for (const auto &hash : hashes) {
        if (!isHash(hash))
            continue; // never a path, never a request
        const auto name = m_deps.state->blobName(hash);
        // A row whose file cannot be read (erased, damaged) counts as missing.
        if (name.ok && name.value && m_deps.source->hasImage(*name.value))
            continue;
        missing << hash;
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

QCoro::Task<void> SyncEngine::downloadMissingImages(SyncKeys keys)
{
    QPointer<SyncEngine> self(this);
    auto looking = missingImageHashes();
    const QStringList missing = co_await looking;
    // What the resolving reads of the records, read on a worker once the pictures are in.
    const auto prepareResolving = [&]() -> QCoro::Task<void> {
        QFuture<void> preparing = m_deps.source->prepareResolving();
        co_await preparing;
        // Thrown rather than returned, so that the caller does not go on to resolve with an engine
        // that is gone.
        if (!self)
            throw CancelledError();
    };
    const auto resolve = [this] {
        // One unit in the store and the bookkeeping: a save and a commit per resolved
        // reference held the interface for a second with a few hundred pictures. A failed
        // save leaves every reference waiting.
        SyncDataSource &source = *m_deps.source;
        // While this lives, onLocalChange ignores the store's changes; without it, resolving would
        // schedule another pass.
        Applying applying(m_applying);
        m_deps.state->transaction([&] { return applyAsOne(source, [&] { source.resolvePendingRefs(); }); });
    };
    // References are resolved even with nothing to fetch, since the picture one waits for may
    // already be here.
    if (missing.isEmpty()) {
        auto preparing = prepareResolving();
        co_await preparing;
        resolve();
        co_return;
    }
    auto relay = relayFor(keys);
    const auto total = missing.size();
    qsizetype done = 0;
    // With 14 missing, the text shows 0, 6 and 12 of 14; the last group is not announced, as
    // nothing follows it.
    const auto showProgress = [&] {
        if (total >= kImageProgressFrom)
            setProgress(tr("正在下载图片 %1/%2").arg(done).arg(total));
    };
    showProgress();
    for (qsizetype start = 0; start < total; start += kImageGroup) {
        const qsizetype n = qMin<qsizetype>(kImageGroup, total - start);
        std::vector<QByteArray> results(static_cast<std::size_t>(n));
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
        std::vector<QCoro::Task<void>> tasks;
        for (qsizetype i = 0; i < n; ++i)
            tasks.push_back(catchInto(relay->downloadBlob(missing.at(start + i)), &results[std::size_t(i)],
                                      &errors[std::size_t(i)]));
        for (auto &task : tasks)
            co_await std::move(task);
        if (!self)
            co_return;
        // Failed downloads count as done too: the number tells how far the run has come, not how
        // many pictures were stored.
        done += n;
        for (qsizetype i = 0; i < n; ++i) {
            // One failure costs only its own picture, which is still missing at the next run and
            // is asked for again.
            if (errors[std::size_t(i)])
                continue;
            const QString hash = missing.at(start + i);
            QByteArray plain;
            try {
                plain = openEnvelope(results[std::size_t(i)], keys.encKey);
            } catch (const SyncCryptoFailure &) {
                continue;
            }
            // An envelope that opens may still hold another picture than the one asked for; stored
            // under this hash, it would show in the wrong place.
            if (sha256Hex(plain) != hash)
                continue;
            const auto name = m_deps.source->storeImage(plain);
            if (!name)
                continue; // a full disk or a folder in the way: tried again next time
            // Marked as uploaded, since the relay is where it came from.
            m_deps.state->setBlob(hash, *name, true);
        }
        if (start + kImageGroup < total)
            showProgress();
    }
    auto preparing = prepareResolving();
    co_await preparing;
    resolve();
}

QCoro::Task<void> SyncEngine::downloadImagesIfIdle(SyncKeys keys)
{
    // syncNow calls this after it has released its lock, so a second run can get here while the
    // first is still downloading.
    if (m_downloadingImages)
        co_return;
    m_downloadingImages = true;
    emit downloadingImagesChanged();
    QPointer<SyncEngine> self(this);
    try {
        // Failures end here so that the flag below is cleared; left set, it would block every
        // later download.
        co_await downloadMissingImages(keys);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_downloadingImages = false;
    emit downloadingImagesChanged();
    setProgress(QString());
}

QCoro::Task<QStringList> SyncEngine::imageHashes()
{
    // Years of messages are looked through for the few that name a picture: on a worker.
    QPointer<SyncEngine> self(this);
    QFuture<QSet<QString>> reading = m_deps.source->imageNamesOffThread();
    co_await reading;
    if (!self)
        throw CancelledError();
    QSet<QString> hashes;
    for (const auto &name : reading.result())
        if (isHash(name))
            hashes.insert(name);
    // A reference still waiting for its picture may name a hash the records do not. If the list
    // cannot be read, it counts as empty.
    for (const auto &ref : m_deps.state->pendingRefs().value_or(QList<SyncPendingRef>{}))
        if (ref.field == QLatin1String("imagePath") && ref.target.startsWith(QLatin1String("sha256:"))
            && isHash(ref.target.mid(7)))
            hashes.insert(ref.target.mid(7));
    QStringList out(hashes.begin(), hashes.end());
    std::sort(out.begin(), out.end());
    co_return out;
}

// False covers a malformed hash, a failed download and a failed store alike; only cancellation is
// thrown.
QCoro::Task<bool> SyncEngine::carryBlob(SyncKeys left, QString hash)
{
    if (!isHash(hash))
        co_return false;
    SyncState &state = *m_deps.state;
    const auto name = state.blobName(hash);
    if (name.ok && name.value && m_deps.source->hasImage(*name.value)) {
        // Already held, so no request is made; clearing the mark is enough to have it sent to the
        // circle that follows.
        state.setBlob(hash, *name.value, false);
        co_return true;
    }
    try {
        // Both the relay and the opening key are those of the circle being left, as the blob was
        // sealed there.
        auto relay = relayFor(left);
        const QByteArray sealed = co_await relay->downloadBlob(hash);
        const QByteArray plain = openEnvelope(sealed, left.encKey);
        if (sha256Hex(plain) != hash)
            co_return false;
        const auto stored = m_deps.source->storeImage(plain);
        if (!stored)
            co_return false;
        state.setBlob(hash, *stored, false);
        co_return true;
    } catch (const CancelledError &) {
        // Caught ahead of the rest: turned into false, it would let carryBlobsOf go on to the next
        // hash with the engine gone.
        throw;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> SyncEngine::carryBlobsOf(SyncKeys left, QList<SyncBatch> batches)
{
    QSet<QString> named;
    for (const auto &batch : std::as_const(batches))
        for (const auto &op : batch.ops)
            if (op.fields)
                for (const auto &value : *op.fields)
                    collectHashes(value, named);
    const QStringList wanted = lackedImages(named);
    // The result is not looked at: a picture that cannot be carried does not hold up the others.
    for (const auto &hash : wanted)
        co_await carryBlob(left, hash);
}
