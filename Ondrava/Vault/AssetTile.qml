import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// An asset on its colour: the mark of its service where one is shipped, else the first
// character of its name.
Rectangle {
    id: root

    // The name the tile stands for.
    property string text
    // The catalogue id of the asset's service; empty for none.
    property string service
    property color tint: Theme.accent
    property real size: 36
    readonly property string mark: AssetMarks.source(root.service)

    width: size
    height: size
    radius: 0.28 * size
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    SymbolImage {
        objectName: "asset-tile-mark"
        visible: root.mark !== ""
        anchors.centerIn: parent
        width: 0.58 * root.size
        height: width
        source: root.mark
        color: AssetMarks.inInk(root.service) ? Theme.ink : root.tint
    }
    Text {
        objectName: "asset-tile-letter"
        visible: root.mark === ""
        anchors.centerIn: parent
        text: KitText.firstCharacter(root.text)
        font.pixelSize: 0.44 * root.size
        font.weight: Font.DemiBold
        color: root.tint
    }
}
