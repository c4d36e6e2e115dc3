import QtQuick
import Ondrava.Kit

// The success of a join: a check mark that pops in above "已加入" and a line of detail.
Item {
    id: root
    objectName: "joined"

    property string detail
    property real pop: 0.6

    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 112
    Accessible.ignored: !visible
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("已加入") + "，" + detail

    Component.onCompleted: popIn.start()

    SpringAnimation {
        id: popIn
        target: root
        property: "pop"
        to: 1
        spring: 4
        damping: 0.25
        epsilon: 0.005
    }

    Column {
        id: column
        x: 24
        y: 56
        width: root.width - 48
        spacing: 14
        Rectangle {
            width: 84; height: 84
            radius: 42
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.accent
            scale: root.pop
            SymbolImage {
                anchors.centerIn: parent
                width: 38; height: 38
                symbol: "checkmark"
                color: Theme.onAccent
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("已加入")
            font: Theme.title
            color: Theme.ink
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.detail
            font: Theme.body
            color: Theme.inkSecondary
        }
    }
}
