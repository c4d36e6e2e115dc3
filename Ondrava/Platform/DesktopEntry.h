#pragma once

#include <QString>

#include <optional>

// The desktop entries that make the desktop know the program: the handler of the
// "ondrava" link scheme and the entry that starts it at login.
namespace DesktopEntry {

// The entry's file name; the desktop names the application by it.
inline constexpr const char *FileName = "ondrava.desktop";

// The icon the entries name, installed beside them in the user's hicolor theme.
inline constexpr const char *IconName = "ondrava";
QString iconPath();

// Quotes one Exec argument as the desktop entry format wants it.
QString quoteExecArgument(const QString &argument);

// The command-line switch of the entry's voice action: the program comes forward and listens.
inline constexpr const char *VoiceSwitch = "--voice";

// Writes the user's application entry for the program (with its voice action in the
// launcher's menu) and makes it the handler of "ondrava" links in the user's mimeapps.list.
// Returns an error text on failure.
std::optional<QString> installSchemeHandler(const QString &executable);

// Writes (true) or removes (false) the user's autostart entry. Returns an error text on failure.
std::optional<QString> setAutostart(bool enabled, const QString &executable);
bool autostartEnabled();

// Where the files go: $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME.
QString applicationsFolder();
QString configFolder();

} // namespace DesktopEntry
