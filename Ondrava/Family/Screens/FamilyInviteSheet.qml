import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The invitation screen as a 520 × 600 sheet over the main window, with "完成" (or Escape).
Rectangle {
    id: root

    required property FamilyScreens services
    signal dismiss()

    implicitWidth: 520
    implicitHeight: 600
    width: 520
    height: 600
    color: Theme.canvas

    InviteFamilyScreen {
        anchors.fill: parent
        services: root.services
        isColumnRoot: true
        onDismiss: root.dismiss()
    }
    Text {
        objectName: "family-invite-done"
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: 48
        verticalAlignment: Text.AlignVCenter
        text: qsTr("完成")
        font.pixelSize: 15
        font.weight: Font.Medium
        color: Theme.accent
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: root.dismiss()
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.dismiss()
        }
    }
    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: root.dismiss()
    }
}
