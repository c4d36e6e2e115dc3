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
// Entries of this device are told by the ids it had before (formerIds), never by its name:
// another device may well carry the same platform, model and name.
QSet<QString> oldRecords(const QList<SyncPeer> &peers, const QSet<QString> &formerIds);
QString platformIcon(const QString &platform);
QString selfSubtitle(const SyncDeviceInfo &self);
QString peerSubtitle(const SyncPeer &peer, const QDateTime &now);
QString lastSyncText(const QDateTime &seen, const QDateTime &now);
QString relativeTime(const QDateTime &date, const QDateTime &now);
// "%lld 条" with plain digits.
QString countText(qint64 count);

} // namespace DeviceList
