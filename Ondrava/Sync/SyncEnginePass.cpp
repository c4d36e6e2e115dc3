#include "SyncEngine.h"

#include "CircleRekey.h"
#include "MemoryTrim.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QNetworkInformation>
#include <QPointer>

#include <climits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace SyncEngineInternals;

QCoro::Task<void> SyncEngine::syncNow()
{
    QPointer<SyncEngine> self(this);
    if (m_keyringUnavailable || m_keysPending) {
        // A keyring that was locked may be open now; nothing is enabled while it is not.
        const bool loaded = co_await ensureKeys();
        if (!self)
            co_return;
        if (!loaded) {
            setLastError(keyringUnavailableText());
            co_await runFamilySteps();
            co_return;
        }
        setEnabled(m_keys.has_value());
        if (m_lastError == keyringUnavailableText())
            setLastError(QString());
    }
    if (!m_keys) {
        co_await runFamilySteps();
        co_return;
    }
    if (m_isSyncing) {
        m_rerun = true;
        co_return;
    }
    setSyncing(true);
    co_await m_lock.acquire();
    m_rerun = false;
    for (bool first = true; m_keys && (first || m_rerun); first = false) {
        m_rerun = false;
        try {
            co_await runPass();
        } catch (const CancelledError &) {
            break;
        } catch (...) {
            if (self)
                setLastError(errorMessage(std::current_exception()));
            break;
        }
    }
    // A pass the engine's end cut short (the program quitting) has no engine left to update.
    if (!self)
        co_return;
    // A pass may go through without the key boxes are sealed to, but the next key change
    // would leave this device out: said now.
    if (deviceKeysLost())
        setLastError(keysLostText());
    co_await compactShadow();
    if (!self)
        co_return;
    // A pass (a first one above all) writes much: its log goes while nothing is written, and
    // once the queue is empty, the pages it held.
    m_deps.state->truncateLog();
    if (m_deps.state->outboxCount().value_or(1) == 0)
        m_deps.state->giveBackFreePages();
    // The slices a large capture read are freed, but the heap keeps their pages until asked;
    // asking walks the heap, so a worker does it.
    if (std::exchange(m_largeCapture, false))
        (void)QtConcurrent::run(&MemoryTrim::releaseFreeMemory);
    m_lock.release();
    setSyncing(false);
    setProgress(QString());
    recountPending();
    refreshState();
    emit passEnded();
    if (!self)
        co_return;
    if (m_keys && m_deps.kind == CircleKind::personal)
        co_await downloadImagesIfIdle(*m_keys);
    if (!self)
        co_return;
    co_await runFamilySteps();
}

QCoro::Task<void> SyncEngine::compactShadow()
{
    // Bookkeeping of an earlier version keeps its records' shadow with their field names: the
    // rows take the present form a chunk at a time, the event loop running between chunks.
    // A failure leaves the rest as it is, readable as ever, for the next pass.
    constexpr int kChunk = 500;
    QPointer<SyncEngine> self(this);
    for (qint64 after = 0;;) {
        const auto next = m_deps.state->compactShadow(after, kChunk);
        if (!next || *next == after)
            co_return;
        after = *next;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
    }
}

// After the personal run, outside its lock: the family circle follows. Its failures are
// its own and never reach this engine's status.
QCoro::Task<void> SyncEngine::runFamilySteps()
{
    if (m_deps.kind != CircleKind::personal)
        co_return;
    QPointer<SyncEngine> self(this);
    if (FamilyCircleLink::Side *family = familySide(); family && m_isEnabled) {
        try {
            co_await family->adoptSecrets(*this);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    co_await finishFamilyRemovals();
    if (!self)
        co_return;
    FamilyCircleLink::Side *family = familySide();
    if (!family)
        co_return;
    try {
        co_await family->followPersonalRun();
    } catch (...) {
    }
}

bool SyncEngine::familyEnabled() const
{
    const FamilyCircleLink::Side *family = familySide();
    return family && family->isEnabled();
}

QCoro::Task<void> SyncEngine::finishFamilyRemovals()
{
    if (m_deps.kind != CircleKind::personal || !familySide())
        co_return;
    const QString familyKey = QStringLiteral("roster.familyRemovals");
    const QStringList pendingList = rosterList(QStringLiteral("roster.pendingRemovals"));
    const QSet<QString> pending(pendingList.begin(), pendingList.end());
    QPointer<SyncEngine> self(this);
    for (const auto &id : rosterList(familyKey)) {
        if (pending.contains(id))
            continue;
        if (familyEnabled()) {
            try {
                co_await familySide()->removeOwnDevice(id);
            } catch (...) {
                continue; // stays listed for a later run
            }
            if (!self)
                co_return;
        }
        // Read anew: ids added meanwhile stay.
        QStringList now = rosterList(familyKey);
        now.removeAll(id);
        setRosterList(familyKey, now);
    }
}

QCoro::Task<void> SyncEngine::runPass()
{
    if (!m_keys)
        co_return;
    const SyncKeys keys = *m_keys;
    QPointer<SyncEngine> self(this);
    if (m_deps.kind == CircleKind::family) {
        auto capturing = captureLocalChangesInSteps();
        co_await capturing;
        co_await push(keys);
        co_await pull(keys, false);
        co_await downloadMissingImages(keys);
        co_return;
    }
    SyncState &state = *m_deps.state;
    if (m_rekeyer) {
        co_await m_rekeyer->flushPending();
        co_await m_rekeyer->carryBlobs();
    }
    if (state.local(joinCheckKey).value) {
        try {
            auto relay = relayFor(keys);
            co_await announce(*relay, keys);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
        }
        m_joining = true;
        m_deps.source->setKeyExportHeld(true);
        try {
            // A circle this device began has no one else in it yet, so no one can have removed
            // this device from it: what the first capture seals goes out as it comes.
            const bool own = state.local(ownCircleKey).value == std::optional<QString>(keys.circleId);
            if (own) {
                auto capturing = captureLocalChangesInSteps(true, streamingTo(keys));
                co_await capturing;
            }
            if (m_rekeyer)
                co_await m_rekeyer->pull(keys, !own, 0);
            else
                co_await pull(keys, !own);
        } catch (...) {
            // An engine gone meanwhile has nothing left to set back.
            if (self) {
                m_joining = false;
                m_deps.source->setKeyExportHeld(false);
            }
            throw;
        }
        // The circle already holds this id as a removed device: take a fresh one.
        if (m_keys) {
            const auto removed = m_merger->removedAt(m_device);
            if (removed.ok && removed.value)
                co_await renewDeviceId();
        }
        state.setLocal(joinCheckKey, std::nullopt);
        m_joining = false;
        m_deps.source->setKeyExportHeld(false);
    }
    if (m_rekeyer) {
        for (const auto &id : rosterList(pendingRemovalsKey)) {
            if (!m_keys)
                continue;
            try {
                co_await rotateForRemoval(id);
                m_removalErrors.remove(id);
            } catch (const CancelledError &) {
                throw;
            } catch (...) {
                m_removalErrors.insert(id, errorMessage(std::current_exception()));
                emit rosterStateChanged();
                throw;
            }
        }
    }
    if (!m_keys)
        co_return;
    const SyncKeys current = *m_keys;
    refreshOwnRosterEntry();
    auto capturing = captureLocalChangesInSteps(true, streamingTo(current));
    co_await capturing;
    co_await push(current);
    if (m_rekeyer) {
        co_await m_rekeyer->pull(current, false, 0);
        co_await m_rekeyer->drainOldCircles();
        const QStringList queued = rosterList(pendingRemovalsKey);
        co_await m_rekeyer->reconcileRemovals(QSet<QString>(queued.begin(), queued.end()));
        pruneRemoveWipe();
        // What the drain carried over from left circles goes on to the others now.
        if (m_carried && m_keys)
            co_await push(*m_keys);
    } else {
        co_await pull(current, false);
    }
    if (!m_keys)
        co_return;
    m_applying = true;
    m_deps.source->importSecrets();
    m_applying = false;
    const qint64 nowMs = now();
    setLastSync(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
    state.setMeta(QStringLiteral("lastSync"), shortestSeconds(nowMs));
    setLastError(QString());
}

SyncEngine::PartCaptured SyncEngine::streamingTo(const SyncKeys &keys)
{
    // The ops go to the relay a batch at a time as the capture seals them: a first pass over a
    // large store never holds them all, here or in the outbox.
    struct Stream
    {
        std::unique_ptr<RelayClient> relay;
        qint64 sent = 0;
        bool closed = false;
    };
    auto stream = std::make_shared<Stream>();
    return [this, keys, stream]() -> QCoro::Task<void> {
        if (m_pendingCount < batchSize)
            co_return;
        if (!stream->relay)
            stream->relay = relayFor(keys);
        const int before = m_pendingCount;
        if (stream->closed)
            co_return;
        QPointer<SyncEngine> self(this);
        try {
            co_await pushOutbox(*stream->relay, keys, {}, true);
        } catch (const RelayError &error) {
            // Closed by a key change: the rest stays queued for the circle that follows.
            if (!RelayClient::isClosed(error))
                throw;
            stream->closed = true;
            co_return;
        }
        if (!self)
            throw CancelledError();
        stream->sent += std::max(0, before - m_pendingCount);
        setProgress(tr("已上传 %n 条修改", nullptr, int(std::min<qint64>(stream->sent, INT_MAX))));
    };
}

bool SyncEngine::wantsSync() const
{
    // With personal sync off the family circle still follows every pass (its steps only).
    return m_isEnabled || m_keysPending || familyEnabled();
}

void SyncEngine::onLocalChange()
{
    const SyncEngine *other = partner();
    if (m_applying || (other && other->isApplying()))
        return;
    if (!wantsSync())
        return;
    scheduleSync(debounceMs);
}

void SyncEngine::scheduleSync(int delayMs)
{
    if (!wantsSync())
        return;
    m_debounce.start(qMax(0, delayMs));
}

void SyncEngine::startPathMonitor()
{
    if (m_pathMonitor)
        return;
    // Only a sync that is on needs the network's state, and watching it loads GIO with its
    // threads: a device in no circle does not pay for it. A device only in the family circle
    // syncs through this engine's passes too.
    SyncEngine *other = partner();
    if (!m_isEnabled && !(other && other->isEnabled())) {
        if (!m_pathMonitorWaits) {
            m_pathMonitorWaits = true;
            // Kept, not single-shot: a change that leaves sync off must not end the wait.
            connect(this, &SyncEngine::isEnabledChanged, this, &SyncEngine::startPathMonitor);
            if (other)
                connect(other, &SyncEngine::isEnabledChanged, this, &SyncEngine::startPathMonitor);
        }
        return;
    }
    m_pathMonitor = true;
    // Finding and loading the backend plugins reads and maps libraries: a worker does that,
    // the GUI thread only makes the backend afterwards.
    [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
        auto found = QtConcurrent::run([] { return QNetworkInformation::availableBackends(); });
        co_await found;
        if (!self || !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            co_return;
        QNetworkInformation *info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, self.data(),
                [engine = self.data()](QNetworkInformation::Reachability r) {
                    engine->pathChanged(r == QNetworkInformation::Reachability::Online);
                });
    }(this);
}

void SyncEngine::pathChanged(bool online)
{
    if (online)
        scheduleSync(1000);
}
