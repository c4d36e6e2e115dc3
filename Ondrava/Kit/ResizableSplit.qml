import QtQuick
import Ondrava.Kit

// Two panes side by side with a divider that drags and resets to half on a double click.
Item {
    id: root

    property real fraction: 0.5
    property real minFraction: 0.2
    property real handleWidth: 12
    property Component leftPane: null
    property Component rightPane: null
    property var dragStart: undefined
    property bool hovering: false
    readonly property real available: Math.max(width - handleWidth, 1)
    readonly property bool active: hovering || dragStart !== undefined

    function clamp(x) { return Math.min(1 - minFraction, Math.max(x, minFraction)) }

    Loader { id: leftLoader; sourceComponent: root.leftPane; width: root.clamp(root.fraction) * root.available; height: root.height }
    Item {
        id: divider
        objectName: "markdown-divider"
        x: leftLoader.width
        width: root.handleWidth
        height: root.height
        Accessible.ignored: !visible
        Accessible.role: Accessible.Separator
        Accessible.name: qsTr("分割线")
        Accessible.description: qsTr("左栏 %1%").arg(Math.trunc(root.clamp(root.fraction) * 100))

        DividerHandle {
            anchors.fill: parent
            onDrag: distance => {
                const start = root.dragStart !== undefined ? root.dragStart : root.clamp(root.fraction)
                root.dragStart = start
                root.fraction = root.clamp(start + distance / root.available)
            }
            onEnd: root.dragStart = undefined
            onDoubleClick: root.fraction = 0.5
            onHover: inside => root.hovering = inside
            ToolTipArea { text: qsTr("拖动调整宽度，双击恢复一半一半") }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 3
            height: root.active ? 48 : 32
            radius: 1.5
            color: Theme.ink
            opacity: root.active ? 0.28 : 0.12
            Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
    }
    Loader { sourceComponent: root.rightPane; x: divider.x + divider.width; width: root.width - x; height: root.height }
}
