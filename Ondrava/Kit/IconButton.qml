import QtQuick
import Ondrava.Kit

// A plain symbol in a 44-point hit area with a hover circle.
Item {
    id: root

    property string icon
    property string label
    property color tint: Theme.ink
    property real size: 17
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()

    // The hover circle is made when the pointer first comes over the button: most buttons
    // on a screen never see it, and it is a drawn rounded part.
    property Item highlight: null
    SymbolImage {
        anchors.centerIn: parent
        width: root.size; height: root.size
        symbol: root.icon
        color: root.tint
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
        onContainsMouseChanged: {
            if (!root.highlight)
                root.highlight = highlightPart.createObject(root)
        }
    }
    Component {
        id: highlightPart
        HoverHighlight {
            // Under the symbol; clear when made, so that the first hover fades in too.
            z: -1
            property bool shown: false
            Component.onCompleted: shown = true
            hovered: shown && mouse.containsMouse
            shape: "circle"
            inset: 6
            fillOpacity: 0.08
            wholeFrame: true
        }
    }
}
