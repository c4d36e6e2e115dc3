#include "DesktopSettings.h"

#include <QProcess>
#include <QStandardPaths>

bool openDesktopSettings(const QString &gnomePanel, const QString &kdeModule)
{
    const std::pair<const char *, QString> pages[] = {{"gnome-control-center", gnomePanel}, {"systemsettings", kdeModule}};
    for (const auto &[program, page] : pages) {
        if (page.isEmpty())
            continue;
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {page}))
            return true;
    }
    return false;
}
