import QtQuick
import Ondrava.Kit

// A quiet line with "再等等", in place of the waiting indicator once a wait has run out.
Item {
    id: root
    objectName: "quiet-retry"

    property string text
    signal retry()

    width: parent ? parent.width : implicitWidth
    implicitWidth: line.implicitWidth + 8 + button.implicitWidth
    implicitHeight: Math.max(line.implicitHeight, button.implicitHeight)
    Accessible.ignored: !visible
    Accessible.role: Accessible.Grouping

    Text {
        id: line
        width: root.width - button.width - 8
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        text: root.text
        font: Theme.caption
        color: Theme.inkSecondary
    }
    PillButton {
        id: button
        objectName: "join-wait-more"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("再等等")
        primary: false
        onClicked: root.retry()
    }
}
