#pragma once

#include <QString>

// Opens a page of the desktop's own settings: GNOME's panel, or KDE's module where GNOME's
// settings are missing or do not start. False when neither started; the caller then says the
// step in words (other desktops have no page to open).
bool openDesktopSettings(const QString &gnomePanel, const QString &kdeModule);
