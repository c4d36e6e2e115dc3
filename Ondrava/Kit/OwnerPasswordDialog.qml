import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Ondrava.Kit

// The owner check where the desktop offers no prompt of its own: asks for the login
// password, says what it is for, and hands the typed text over once.
Window {
    id: root

    property string reason: ""
    property string error: ""
    signal submitted(string password)
    signal cancelled()

    title: qsTr("验证身份")
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 400
    height: column.implicitHeight + 48
    color: Theme.surface

    function finish(accepted) {
        const typed = field.text
        field.clear()
        root.visible = false
        if (accepted)
            root.submitted(typed)
        else
            root.cancelled()
    }

    onClosing: function(close) {
        close.accepted = false
        if (root.visible)
            finish(false)
    }
    onVisibleChanged: if (visible) field.forceActiveFocus()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: qsTr("输入这台电脑的登录密码")
            font: Theme.headline
            color: Theme.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: root.reason.length > 0
            text: root.reason
            font: Theme.body
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "ownerPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            placeholderText: qsTr("密码")
            Keys.onReturnPressed: if (text.length > 0) root.finish(true)
            Keys.onEnterPressed: if (text.length > 0) root.finish(true)
            Keys.onEscapePressed: root.finish(false)
        }
        Text {
            Layout.fillWidth: true
            visible: root.error.length > 0
            text: root.error
            font: Theme.caption
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                text: qsTr("取消")
                onClicked: root.finish(false)
            }
            Button {
                objectName: "ownerPasswordConfirm"
                text: qsTr("确定")
                highlighted: true
                enabled: field.text.length > 0
                onClicked: root.finish(true)
            }
        }
    }
}
