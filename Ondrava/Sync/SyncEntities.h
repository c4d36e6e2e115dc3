#pragma once

#include "FamilyRecords.h"
#include "Uid.h"

#include <QString>

// The sync entities that several parts of the code name, one spelling each. An entity names the
// ops and the shadow records of one record model.
namespace SyncEntities {

inline const QString people = QStringLiteral("people");
inline const QString documents = QStringLiteral("documents");
inline const QString cards = QStringLiteral("cards");
// The family circle's own records: the family, its members and their devices.
inline const QString family = QStringLiteral("family");
inline const QString members = QStringLiteral("members");
inline const QString familyDevices = QString::fromLatin1(FamilyDevice::uidNamespace);
// The personal circle's device roster.
inline const QString devices = QStringLiteral("devices");
// Records only the shadow holds on this device: the circle secrets and the model-service keys.
inline const QString secrets = QStringLiteral("secrets");
inline const QString providerKeys = QStringLiteral("providerKeys");

// The uid of a device's record in the personal roster.
inline QString deviceUid(const QString &device)
{
    return stableUid(devices, device);
}

} // namespace SyncEntities
