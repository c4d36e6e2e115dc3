#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One installed application as its XDG desktop entry describes it.
struct DesktopApplicationEntry
{
    QString id;          // the desktop-file id ("org.gnome.Calculator.desktop")
    QString path;        // the entry file
    QString name;        // Name in the interface language
    QString plainName;   // Name without a language
    QString genericName; // GenericName in the interface language
    QStringList keywords;
    QString program;     // the file name of Exec's program
    QStringList categories;
    QString icon;        // Icon: a theme name or a file path

    bool operator==(const DesktopApplicationEntry &) const = default;
};

namespace DesktopApplications {

// Larger entries are not read.
constexpr qint64 MaxEntryBytes = 1 << 20;

// Read by GLib's key-file rules without loading GIO; none for an entry that lists no
// application here: not an Application, NoDisplay, Hidden, a failing TryExec or Exec program,
// or OnlyShowIn/NotShowIn against $XDG_CURRENT_DESKTOP.
std::optional<DesktopApplicationEntry> read(const QString &path, const QString &id);

// The "applications" folders of $XDG_DATA_HOME, then of each $XDG_DATA_DIRS, in that order.
QStringList applicationFolders();

} // namespace DesktopApplications

// Starts installed applications and shows their entries; tests hand in a recording double.
class ApplicationLauncher
{
public:
    virtual ~ApplicationLauncher() = default;
    // Starts the entry's application (GIO: field codes, Terminal=, D-Bus activation; no shell).
    // None when it started, else the reason.
    virtual std::optional<QString> launch(const QString &desktopFile) = 0;
    // Shows the file in the desktop's file manager; false when none answered.
    virtual bool reveal(const QString &path) = 0;
};

std::unique_ptr<ApplicationLauncher> createApplicationLauncher();
