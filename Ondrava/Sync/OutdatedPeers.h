#pragma once

#include "SyncDevice.h"

#include <QList>
#include <QString>

// The rule that keeps people out of a family while one of the user's own devices runs a
// version that cannot take part in it.
namespace OutdatedPeers {

// The numbers of a version text: each "." piece counts by its leading plain decimal digits,
// 0 when it has none or they do not fit in 64 bits.
QList<quint64> versionParts(const QString &version);
// <0, 0 or >0; missing parts count 0, so 1.5 equals 1.5.0.
int compareVersions(const QString &a, const QString &b);
// The lowest version a device of `platform` must report.
QString minimumVersion(const QString &platform);
bool isOutdated(const SyncPeer &peer);

} // namespace OutdatedPeers

// The user's devices too old for the family, in the order given.
QList<SyncPeer> outdatedPeers(const QList<SyncPeer> &peers);
// "你的『…』版本较旧，放进家庭前请先升级它。" with the device's display name.
QString outdatedDeviceWarning(const SyncPeer &peer);
