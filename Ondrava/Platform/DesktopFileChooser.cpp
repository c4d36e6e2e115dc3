#include "DesktopFileChooser.h"

#include <QDir>
#include <QLibraryInfo>

namespace {

constexpr const char *themeVariable = "QT_QPA_PLATFORMTHEME";
bool g_chosen = false;

} // namespace

bool DesktopFileChooser::portalThemeInstalled()
{
    const QDir themes(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes"));
    return !themes.entryList({QStringLiteral("*%1*").arg(QLatin1String(themeName))}, QDir::Files).isEmpty();
}

void DesktopFileChooser::prepare()
{
    if (qEnvironmentVariableIsSet(themeVariable) || !portalThemeInstalled())
        return;
    g_chosen = qputenv(themeVariable, themeName);
}

void DesktopFileChooser::applicationMade()
{
    if (g_chosen)
        qunsetenv(themeVariable);
    g_chosen = false;
}
