// Compiled into each executable that links OndravaSettingsQml: registers the static QML module.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondrava_SettingsPlugin)
