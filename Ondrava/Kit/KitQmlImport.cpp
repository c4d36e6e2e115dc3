// Compiled into each executable that links OndravaKitQml: registers the static QML modules
// and makes the kit's style the one of every Qt Quick control.
#include <QCoreApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondrava_KitPlugin)
Q_IMPORT_QML_PLUGIN(Ondrava_KitStylePlugin)

namespace {

// Before any engine imports QtQuick.Controls, which fixes the style for the process.
void useKitStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Ondrava.KitStyle"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useKitStyle)
