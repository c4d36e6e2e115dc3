import QtQuick
import Ondrava.Kit
import Ondrava.Sync
import Ondrava.Family

// Inviting a family member: the invite QR code and a pair code whose requests the owner
// approves on a sheet; then the wait for the new member, and the joined state.
DetailScreen {
    id: root

    required property FamilyScreens services
    readonly property InviteFamilyModel model: services.makeInviteModel()

    title: qsTr("邀请家人")
    Component.onCompleted: model.appeared()
    Component.onDestruction: model.disappeared()
    Binding { target: root.model; property: "windowActive"; value: root.Window.active }
    Connections {
        target: root.model
        function onCloseRequested() { root.dismiss() }
    }

    Column {
        width: parent.width
        spacing: 12
        topPadding: 8

        Text {
            objectName: "family-invite-not-joined"
            visible: root.model.state === "notJoined"
            x: 20; width: parent.width - 40
            wrapMode: Text.Wrap
            text: qsTr("这台设备还没有加入家庭。")
            font: Theme.body
            color: Theme.inkSecondary
        }
        Loader {
            width: parent.width
            active: root.model.state === "joined"
            sourceComponent: JoinedState { detail: root.model.joinedDetail }
        }
        LoadingState {
            objectName: "join-waiting"
            visible: root.model.state === "waiting"
            x: 16; width: parent.width - 32
            title: root.model.waitingTitle
            detail: qsTr("对方选好自己是谁后，就会出现在家庭成员里")
        }
        WaitFailedState {
            visible: root.model.state === "waitFailed"
            x: 16; width: parent.width - 32
            title: root.model.waitFailedTitle
            detail: root.model.waitFailedDetail
            canGoOn: root.model.waitCanGoOn
            onRetry: root.model.retryWait()
            onClose: root.dismiss()
        }
        LoadingState {
            objectName: "family-key-loading"
            visible: root.model.state === "rotating"
            x: 16; width: parent.width - 32
            title: qsTr("家庭密钥正在更新")
            detail: qsTr("更新完成后就能邀请家人，请稍后再试")
        }
        Column {
            objectName: "family-inviting"
            visible: root.model.state === "inviting"
            width: parent.width
            spacing: 12

            Text {
                x: 20; width: parent.width - 40
                wrapMode: Text.Wrap
                text: qsTr("在家人的手机上打开岚朵：我的 → 家庭 → 加入家庭，然后扫这个码，或者输入下面的配对码。")
                font: Theme.body
                color: Theme.inkSecondary
            }
            QuietRetry {
                visible: root.model.pollerExpired
                x: 20; width: parent.width - 40
                text: qsTr("还没有人加入")
                onRetry: root.model.retryPolling()
            }
            PairQRView {
                objectName: "family-invite-qr"
                visible: root.model.qrLink !== ""
                width: parent.width
                content: root.model.qrLink
                caption: qsTr("用家人的手机扫这个码")
            }
            Text {
                objectName: "family-invite-approval"
                x: 20; width: parent.width - 40
                wrapMode: Text.Wrap
                text: qsTr("扫码或输入配对码的设备，都要等你在这里允许后才能加入")
                font: Theme.caption
                color: Theme.inkSecondary
            }
            // The QR code is built again every minute while it shows.
            Timer {
                interval: 60000
                repeat: true
                running: root.model.state === "inviting"
                onTriggered: root.model.refresh()
            }
            SectionTitle { text: qsTr("或者用配对码") }
            PairCodeCard {
                x: 16; width: parent.width - 32
                code: root.model.code
                createdAt: root.model.codeAt
            }
            Text {
                objectName: "family-invite-note"
                visible: typeof root.model.note === "string"
                x: 20; width: parent.width - 40
                wrapMode: Text.Wrap
                text: typeof root.model.note === "string" ? root.model.note : ""
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
    }

    ClosableSheet {
        objectName: "family-approval-sheet"
        isPresented: root.model.asking
        sheetWidth: 440
        content: root.model.asking ? approvalBody : null
        // Not while the key is being sent.
        onDismissRequested: root.model.cancelAsk()
        Component {
            id: approvalBody
            FamilyApprovalSheet { model: root.model }
        }
    }
}
