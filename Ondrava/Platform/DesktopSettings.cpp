#include "DesktopSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace DesktopSettings {

bool open(const QString &gnomePanel, const QString &kdeModule)
{
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!gnome.isEmpty() && !gnomePanel.isEmpty())
        return QProcess::startDetached(gnome, {gnomePanel});
    const QString kde = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    if (!kde.isEmpty() && !kdeModule.isEmpty())
        return QProcess::startDetached(kde, {kdeModule});
    return false;
}

} // namespace DesktopSettings
