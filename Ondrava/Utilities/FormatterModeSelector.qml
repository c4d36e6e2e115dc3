import QtQuick
import Ondrava.Kit

// The four modes as pills; Ctrl+1 to Ctrl+4 pick them like a click.
Rectangle {
    id: root

    property string selection: "pretty"
    property bool shortcutsEnabled: true
    signal select(string mode)

    readonly property var modes: [
        { raw: "pretty", title: qsTr("美化"), icon: "text.alignleft" },
        { raw: "minify", title: qsTr("压缩"), icon: "arrow.right.and.line.vertical.and.arrow.left" },
        { raw: "toYAML", title: "JSON → YAML", icon: "" },
        { raw: "toJSON", title: "YAML → JSON", icon: "" }
    ]

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: root.modes
            delegate: Item {
                id: pill
                required property var modelData
                required property int index
                readonly property bool selected: modelData.raw === root.selection
                objectName: "formatter-mode-" + modelData.raw
                implicitWidth: label.implicitWidth + 20
                implicitHeight: label.implicitHeight + 10
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.description: selected ? qsTr("已选中") : qsTr("未选中")
                Accessible.onPressAction: root.select(modelData.raw)

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: pill.selected ? Theme.accent : "transparent"
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.ink
                    opacity: mouse.containsMouse && !pill.selected ? 0.08 : 0
                }
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 5
                    SymbolImage {
                        visible: pill.modelData.icon !== ""
                        width: 11; height: 11
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: pill.modelData.icon
                        color: text.color
                    }
                    Text {
                        id: text
                        text: pill.modelData.title
                        font.pixelSize: 13
                        color: pill.selected ? Theme.onAccent : Theme.ink
                    }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.select(pill.modelData.raw)
                }
                Shortcut {
                    sequence: "Ctrl+" + (pill.index + 1)
                    context: Qt.WindowShortcut
                    enabled: root.shortcutsEnabled && root.visible
                    onActivated: root.select(pill.modelData.raw)
                }
            }
        }
    }
}
