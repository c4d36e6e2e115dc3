import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// Keeps its content hidden behind the owner's authentication while the vault lock is on. The
// locked view asks by itself when it appears.
Item {
    id: root

    // Null where the window has no record screens: nothing is locked then.
    required property VaultGateModel gate
    readonly property bool locked: gate !== null && gate.locked
    default property alias content: holder.data
    signal dismiss()

    Item {
        id: holder
        anchors.fill: parent
        visible: !root.locked
    }

    Rectangle {
        objectName: "vault-locked"
        anchors.fill: parent
        visible: root.locked
        color: Theme.canvas
        // Asks by itself once when the locked view first shows; the button asks again.
        property bool askedByItself: false
        function askOnce() {
            if (visible && !askedByItself) {
                askedByItself = true
                root.gate.authenticate()
            }
        }
        onVisibleChanged: askOnce()
        Component.onCompleted: askOnce()

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 420)
            spacing: 14
            SymbolImage {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "lock.fill"
                width: 30
                height: 30
                color: Theme.muted
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.gate ? root.gate.lockedTitle : ""
                font: Theme.headline
                color: Theme.ink
            }
            Text {
                objectName: "vault-gate-problem"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.gate ? root.gate.problem : ""
                font: Theme.caption
                color: Theme.inkSecondary
            }
            PillButton {
                objectName: "vault-authenticate"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("验证身份")
                onClicked: root.gate.authenticate()
            }
            Text {
                objectName: "vault-gate-back"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("返回")
                font: Theme.caption
                color: Theme.muted
                TapHandler { onTapped: root.dismiss() }
            }
        }
    }
}
