#pragma once

#include "SyncDevice.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

// The rules of the device list that other screens share: a device's display name, the test
// for entries that an entry of the same device seen later has replaced, and the wording of
// the last sync.
namespace DeviceList {

inline constexpr qint64 staleSeconds = 2592000; // 30 days

// Not seen for more than 30 days.
bool isStale(const QDateTime &seen, const QDateTime &now);
QString displayName(const SyncPeer &peer);
// Platform, trimmed model and name in lower case; none without all three.
std::optional<QString> fingerprint(const SyncDeviceInfo &info);
// Entries that a later one of the same device replaced: this device's own earlier entries (an
// id it had before, or its platform, model and name, left by an earlier install or cleared
// data, however recently seen), and of two entries with one fingerprint the one seen earlier.
QSet<QString> oldRecords(const QList<SyncPeer> &peers, const SyncDeviceInfo &self, const QSet<QString> &formerIds);
QString platformIcon(const QString &platform);
QString selfSubtitle(const SyncDeviceInfo &self);
QString peerSubtitle(const SyncPeer &peer, const QDateTime &now);
QString lastSyncText(const QDateTime &seen, const QDateTime &now);
QString relativeTime(const QDateTime &date, const QDateTime &now);
// "%lld 条" with plain digits.
QString countText(qint64 count);

} // namespace DeviceList
