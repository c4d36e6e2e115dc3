// Compiled into each executable that links OndravaFamilyScreensQml: registers the static QML module.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ondrava_FamilyPlugin)
