#pragma once

#include <QByteArray>

// A utility's view as the main window shows it (no close action) or as a floating panel does:
// the host hands it its `property` (required, given to the scene), sets the scheme from its
// required `dark` and counts close requests in `closed`. The view is named `objectName`
// unless that is empty.
inline QByteArray utilityScene(const QByteArray &view, const QByteArray &property, bool floating,
                               const QByteArray &objectName = "view")
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Utilities\n"
           "Item {\n"
           "    id: host\n"
           "    required property QtObject " + property + "\n"
           "    required property bool dark\n"
           "    property int closed: 0\n"
           "    Binding { target: Theme; property: \"dark\"; value: host.dark }\n"
           "    " + view + " {\n"
           + (objectName.isEmpty() ? QByteArray() : "        objectName: \"" + objectName + "\"\n")
           + "        anchors.fill: parent\n"
           "        " + property + ": host." + property + "\n"
           "        floating: " + (floating ? "true" : "false") + "\n"
           "        onCloseRequested: host.closed += 1\n"
           "    }\n"
           "}\n";
}
