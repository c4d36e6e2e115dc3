import QtQuick
import Ondrava.Kit

// The icon of a record kind: a tinted rounded tile with its symbol.
Item {
    id: root

    property var spec: ({ symbol: "doc.text", tint: "gray" })
    property real size: 36
    readonly property color tintColor: Theme.tintColor(spec ? spec.tint : "gray")

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 0.28 * root.size
        color: root.tintColor
        opacity: Theme.dark ? 0.2 : 0.12
    }
    SymbolImage {
        anchors.centerIn: parent
        width: 0.46 * root.size; height: width
        symbol: root.spec ? root.spec.symbol : ""
        color: root.tintColor
    }
}
