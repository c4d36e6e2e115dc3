import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Sync
import Ondrava.Family

// Joining a family: by the inviter's QR picture, a pasted or opened invite link (confirmed
// first), or by the inviter's pair code, approved on their device.
DetailScreen {
    id: root

    required property FamilyScreens services
    readonly property JoinFamilyModel model: services.makeJoinModel()

    title: qsTr("加入家庭")
    Component.onCompleted: {
        model.appeared()
        Qt.callLater(root.offerConfirmation)
    }
    Component.onDestruction: model.disappeared()
    onVisibleChanged: visible ? model.appeared() : model.disappeared()
    Connections {
        target: root.model
        function onChanged() { root.offerConfirmation() }
    }

    // The alert follows the model's invitation; closing it in any way drops the invitation.
    readonly property var hostWindow: Window.window
    onHostWindowChanged: offerConfirmation()
    function offerConfirmation() {
        if (!hostWindow)
            return
        if (model.confirming && !confirm.visible)
            confirm.open()
        else if (!model.confirming && confirm.visible)
            confirm.close()
    }

    Column {
        width: parent.width
        spacing: 0

        Text {
            objectName: "family-join-already"
            visible: root.model.already === true
            x: 20; width: parent.width - 40
            topPadding: 8
            wrapMode: Text.Wrap
            text: root.model.alreadyText
            font.pixelSize: 15
            color: Theme.inkSecondary
        }
        LoadingState {
            objectName: "family-join-loading"
            visible: root.model.already === false && root.model.busy
            x: 16; width: parent.width - 32
            title: qsTr("正在加入家庭")
            detail: qsTr("正在下载家庭成员和家里的档案，可能需要一会儿")
        }
        Column {
            objectName: "family-join-form"
            visible: root.model.already === false && !root.model.busy
            width: parent.width
            spacing: 0

            Column {
                x: 20; width: parent.width - 40
                topPadding: 4
                spacing: 14
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("在家里已经加入的那台手机上打开：我的 → 家庭 → 邀请家人，然后扫那里的二维码，或者输入那里的配对码。")
                    font.pixelSize: 15
                    color: Theme.inkSecondary
                }
                // Asked once, of a user who never gave a name: the family sees it.
                Field {
                    id: nameField
                    objectName: "family-join-name"
                    visible: root.model.needsName
                    width: parent.width
                    label: qsTr("你的名字")
                    placeholder: qsTr("家人会在家庭里看到它，如：小红")
                    Component.onCompleted: text = root.model.yourName
                    onTextChanged: root.model.yourName = text
                }
                Column {
                    width: parent.width
                    spacing: 10
                    EnterCodeField {
                        width: parent.width
                        active: root.model.entered === "" && !root.model.busy
                        onCode: (code) => root.model.sendCode(code)
                    }
                    Text {
                        objectName: "family-join-entered"
                        visible: root.model.entered !== ""
                        width: parent.width
                        text: root.model.enteredLine
                        font.pixelSize: 13
                        color: Theme.inkSecondary
                    }
                    Text {
                        objectName: "family-join-note"
                        visible: typeof root.model.note === "string"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: typeof root.model.note === "string" ? root.model.note : ""
                        font.pixelSize: 13
                        color: Theme.inkSecondary
                    }
                }
            }
            SectionTitle { text: qsTr("或者用二维码图片、邀请链接") }
            Column {
                x: 20; width: parent.width - 40
                spacing: 14
                ScanButtons {
                    width: parent.width
                    enabled: !root.model.busy
                    scanTitle: root.model.scannerTitle
                    scanHint: root.model.scannerHint
                    onText: (found) => root.model.handleText(found)
                }
                FamilyLinkField {
                    width: parent.width
                    enabled: !root.model.busy
                    onLink: (text) => root.model.handleText(text)
                }
            }
        }
    }

    Dialog {
        id: confirm
        objectName: "family-join-confirm"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: root.model.confirmTitle
        onAboutToShow: confirmName.text = root.model.yourName
        onRejected: root.model.cancelConfirm()
        onClosed: root.model.cancelConfirm()
        // The name goes with the request: asked here too for an invitation opened as a link.
        Field {
            id: confirmName
            objectName: "family-join-confirm-name"
            visible: root.model.needsName
            width: 280
            label: qsTr("你的名字")
            placeholder: qsTr("家人会在家庭里看到它，如：小红")
            onTextChanged: root.model.yourName = text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "family-join-confirm-join"
                text: qsTr("加入")
                enabled: !root.model.needsName || root.model.yourName.trim() !== ""
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: root.model.confirmJoin()
            }
            Button {
                objectName: "family-join-confirm-cancel"
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }
}
