#pragma once

#include <QString>

// Copies a secret so clipboard managers do not record it, and clears the clipboard after
// `seconds` unless something else was copied meanwhile.
void copyConcealed(const QString &text, double seconds);

// The application's identifier ("org.ondrava.Ondrava"), empty when none is set.
QString applicationIdentifier();

// Debug builds keep their keyring items apart: the base name plus ".debug" when the
// application identifier ends in ".debug".
QString keyringServiceName(const QString &base);

// Opens the user's calendar application; false when none is installed.
bool openCalendarApp();

// Open a page of the desktop's settings. False when this desktop has no such page;
// the caller then explains the step in its own window.
bool openPrivacyPane(const QString &anchor);
bool openLanguageSettings();
bool openNotificationSettings();

// The desktop wording of a few texts that differ between devices, fixed at first use in the
// language the application runs in (a per-task language override does not apply).
namespace PlatformText {
QString device();
QString imagesUnsupported();
} // namespace PlatformText
