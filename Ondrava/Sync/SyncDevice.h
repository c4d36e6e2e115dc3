#pragma once

#include "SyncOp.h"
#include "SyncValue.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// One entry of a circle's device roster (records of entity "devices").
struct SyncDevice
{
    QString device;
    QString name;
    QString model;
    QString platform;
    QString app;
    QString pk;
    qint64 addedAt = 0; // ms since 1970
    bool removed = false;
    bool wipe = false;
    QString removedBy;

    // Reads what it can; everything else takes its default.
    static SyncDevice fromFields(const SyncFields &fields, const QString &fallbackDevice);
    // Always exactly ten keys.
    SyncFields fields() const;

    friend bool operator==(const SyncDevice &, const SyncDevice &) = default;
};

// Roster fields that never go back from true.
const QSet<QString> &stickyDeviceFields();

// One row of the device list the device screens show.
struct SyncPeer
{
    QString id;
    QDateTime seen;
    SyncDeviceInfo info;
    bool registered = false;

    friend bool operator==(const SyncPeer &, const SyncPeer &) = default;
};

SyncPeer registeredPeer(const SyncDevice &entry, const std::optional<SyncPeer> &peer);
// Roster entries (removed ones and this device left out) and devices seen writing without
// an entry, latest seen first.
QList<SyncPeer> deviceList(const QList<SyncDevice> &roster, const QList<SyncPeer> &peers, const QString &ownId);
