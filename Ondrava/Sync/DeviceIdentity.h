#pragma once

#include <QString>

// What this computer calls itself, for the device description other devices of a circle
// show. Every lookup falls through to the next source; none fails.
namespace DeviceIdentity {

inline constexpr char defaultDmiFolder[] = "/sys/class/dmi/id";

// The model from the firmware's DMI tables: the product name (Lenovo's product version,
// since its product name is a type number), cut before "(", with the firmware's
// placeholder texts ignored; "Linux PC" when nothing usable is there.
QString modelName(const QString &dmiFolder = QString::fromLatin1(defaultDmiFolder));
// The first usable piece of a product name, or empty.
QString cleanModelText(const QString &text);
// The pretty host name (org.freedesktop.hostname1), else the host name, else the model.
QString computerName();
// The same rule over given lookups, for tests.
QString computerName(const QString &prettyHostname, const QString &hostName, const QString &model);
QString appVersion();

} // namespace DeviceIdentity
