import QtQuick
import Ondrava.Kit

// A faint ink shape behind a control while the pointer is over it. Place it first among
// the control's children; `hovered` comes from the control's pointer area.
Item {
    id: root

    property bool hovered: false
    property real fillOpacity: 0.08
    // "circle" or "rect" (a rounded rectangle of `radius`), inset from the control.
    property string shape: "rect"
    property real radius: 0
    property real inset: 0
    // true: the whole rectangle takes clicks; false: only the shape (see `mask`).
    property bool wholeFrame: false
    readonly property Item mask: wholeFrame ? null : shapeItem

    anchors.fill: parent

    Rectangle {
        id: shapeItem
        anchors.fill: parent
        anchors.margins: root.inset
        radius: root.shape === "circle" ? Math.min(width, height) / 2 : root.radius
        color: Theme.ink
        opacity: root.hovered && root.enabled ? root.fillOpacity : 0
        // Not drawn while clear: a list of rows would otherwise paint every one each frame.
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Theme.hoverDuration; easing.type: Easing.OutQuad } }

        function contains(point) {
            const x = point.x - width / 2, y = point.y - height / 2
            if (root.shape === "circle")
                return x * x + y * y <= (width / 2) * (width / 2)
            return point.x >= 0 && point.y >= 0 && point.x <= width && point.y <= height
        }
    }
}
