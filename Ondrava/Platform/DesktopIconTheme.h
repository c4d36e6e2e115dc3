#pragma once

#include <QString>
#include <QStringList>

// The file of a named icon, found by the desktop's icon theme rules: Qt's own theme loader reads
// the file it finds by asking every image-format plugin about it, so callers that only want the
// picture find the file here and read it with the format its name gives.
namespace DesktopIconTheme {

// Where the lookup starts: the platform's theme, the folders themes lie in and the folders of
// loose icons. Qt's icon settings are the interface thread's alone (it fills them in lazily
// when first asked), so a lookup on another thread takes a copy made there.
struct Settings
{
    QString theme;
    QStringList bases;
    QStringList fallbacks;

    // Interface thread only.
    static Settings current();
};

// The file of `name` nearest `size` at `scale`, empty when none. Order: the platform's theme,
// the themes it inherits, hicolor, then the fallback folders; then the same for the name cut at
// its last '-', and so on. Any thread; each theme's index is read once per process.
QString iconPath(const QString &name, int size, const Settings &settings, int scale = 1);

} // namespace DesktopIconTheme
