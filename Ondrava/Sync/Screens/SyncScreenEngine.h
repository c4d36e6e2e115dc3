#pragma once

#include "LinkPairing.h"
#include "SyncDevice.h"
#include "SyncEngine.h"
#include "SyncKeys.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// What the sync screens read and ask of the personal circle's engine. The screens talk to
// this seam so that their view models run over a fake in tests; `SyncEngineScreens` is the
// one over the real engine.
class SyncScreenEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    virtual bool isSyncing() const = 0;
    virtual bool downloadingImages() const = 0;
    virtual QString progress() const = 0;
    virtual QString lastError() const = 0;
    // What keeps the circle from syncing at all (its database cannot be opened, no relay
    // address), whether or not a sync was tried; empty when nothing does.
    virtual QString standingProblem() const { return {}; }
    virtual QDateTime lastSync() const = 0;
    virtual int pendingCount() const = 0;
    // The circle moved on without this device.
    virtual bool cutOff() const = 0;
    // What is wrong with whom this device believes: a log tampered with on the relay, devices
    // on the format before devices signed, a circle the other devices must be let into again.
    // Empty when nothing is; dismissed by the user.
    virtual QString trustNotice() const { return {}; }
    virtual void dismissTrustNotice() {}
    // This device's own keys went missing from the keyring (see SyncEngine::keysLostText).
    virtual bool keysLost() const { return false; }
    // New keys, and this device out of its circles here so it can be connected again; false
    // while the keyring is locked.
    virtual QCoro::Task<bool> pairAgain() { co_return false; }
    virtual SyncDeviceInfo selfInfo() const = 0;
    virtual QList<SyncPeer> peers() const = 0;
    // The ids this device had before: its own old entries among the peers.
    virtual QSet<QString> formerDeviceIds() const { return {}; }
    virtual QSet<QString> pendingRemovals() const = 0;
    virtual QHash<QString, QString> removalErrors() const = 0;
    virtual std::optional<SyncKeys> keys() const = 0;
    // The peers that cannot receive a new circle key.
    virtual QList<SyncPeer> outdatedPeers() const = 0;
    // The listed devices `id` let in, and those they let in in turn, this device never: removing
    // `id` offers to take them out with it.
    virtual QList<SyncPeer> admittedBy(const QString &id) const
    {
        Q_UNUSED(id)
        return {};
    }
    // The device's own records, other than cards, secrets, provider keys and devices.
    virtual bool hasLocalData() const = 0;
    // The detail sheet's figures, computed by the returned job on a worker thread.
    virtual std::function<SyncEngine::Diagnostics()> diagnosticsJob() = 0;

    virtual QCoro::Task<void> syncNow() = 0;
    virtual void scheduleSync(int delayMs) = 0;
    virtual void startPathMonitor() = 0;
    virtual QCoro::Task<void> turnOff(bool sendLast) = 0;
    virtual QCoro::Task<LinkSendResult> sendLink(LinkRequest request) = 0;
    virtual void renameDevice(const QString &name) = 0;
    // Throws what the removal failed with.
    virtual QCoro::Task<void> removeDevice(QString id, bool wipe) = 0;
    // Writes the keys other devices put into the circle into this device's key stores.
    virtual void importSecrets() = 0;

    // The user's text of a failure and whether it was the network or the relay's outage.
    virtual QString errorMessage(std::exception_ptr error) const { return SyncEngine::errorMessage(error); }
    virtual bool isTransientFailure(std::exception_ptr error) const { return SyncEngine::isTransientFailure(error); }

signals:
    // Any of the observed fields changed.
    void changed();
};
