#pragma once

#include <QString>

// The desktop's own settings application, opened at one of its pages.
namespace DesktopSettings {

// Opens GNOME's settings at `gnomePanel`, else KDE's at `kdeModule` (either may be empty when that
// desktop has no such page). False when neither application could show its page.
bool open(const QString &gnomePanel, const QString &kdeModule);

} // namespace DesktopSettings
