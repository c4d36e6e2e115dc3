import QtQuick
import Ondrava.Kit

// The icon of a record kind: a tinted rounded tile with its symbol, painted as one part
// so long lists of rows stay cheap to draw.
SymbolImage {
    id: root

    property var spec: ({ symbol: "doc.text", tint: "gray" })
    property real size: 36
    readonly property color tintColor: Theme.tintColor(spec ? spec.tint : "gray")

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    symbol: spec ? spec.symbol : ""
    color: tintColor
    backdrop: Qt.rgba(tintColor.r, tintColor.g, tintColor.b, tintColor.a * (Theme.dark ? 0.2 : 0.12))
    backdropRadius: 0.28 * size
    symbolScale: 0.46
}
