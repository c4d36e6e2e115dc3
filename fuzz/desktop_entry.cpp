// Desktop entries of installed applications, as the launcher reads them from the XDG folders.
// The languages and desktops are set so that the localised keys and OnlyShowIn/NotShowIn count.
#include "DesktopApplications.h"
#include "FuzzInput.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool environment = [] {
        qputenv("LANGUAGE", "zh_CN.UTF-8@latin:en");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME:KDE");
        qputenv("PATH", "/usr/bin:/bin");
        return true;
    }();
    (void)environment;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.desktop"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzInput::bytes(data, size));
    file.close();
    DesktopApplications::read(path, QStringLiteral("input.desktop"));
    return 0;
}
