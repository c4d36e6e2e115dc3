#pragma once

#include <QString>

// The file of a named icon, found by the desktop's icon theme rules: Qt's own theme loader reads
// the file it finds by asking every image-format plugin about it, so callers that only want the
// picture find the file here and read it with the format its name gives.
namespace DesktopIconTheme {

// The file of `name` nearest `size` at `scale`, empty when none. Order: the platform's theme,
// the themes it inherits, hicolor, then the fallback folders; then the same for the name cut at
// its last '-', and so on. Any thread; each theme's index is read once per process.
QString iconPath(const QString &name, int size, int scale = 1);

} // namespace DesktopIconTheme
