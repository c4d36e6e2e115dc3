import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// Letting a new device in from its device link: the question, the owner check, sending the
// sealed secret, and how it went.
SheetBody {
    id: root

    required property ConnectDeviceModel model
    signal closeRequested()

    implicitWidth: 480
    title: qsTr("连接新设备")
    Component.onCompleted: model.start()

    readonly property string face: !model.syncOn ? "off" : (model.phase === "done" ? "done-" + model.result : model.phase)

    component Line: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font: Theme.body
        color: Theme.ink
    }

    // Sync off.
    Line { visible: root.face === "off"; text: qsTr("这台设备还没有开启同步。先在「我的 → 多设备同步」里开启，再来连接新设备。") }
    PillButton { objectName: "link-off-ok"; visible: root.face === "off"; text: qsTr("好"); full: true; onClicked: root.closeRequested() }
    // Input.
    Line {
        visible: root.face === "input"
        text: qsTr("在新设备上打开岚朵：多设备同步 → 加入已有的同步圈，然后用这台设备扫描那里显示的二维码。")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    PillButton { visible: root.face === "input"; text: qsTr("取消"); primary: false; full: true; onClicked: root.closeRequested() }
    // Confirm.
    Column {
        visible: root.face === "confirm"
        width: parent.width
        spacing: 12
        Line { text: qsTr("把『%1』加入同步圈？").arg(root.model.name); font: Theme.title }
        Line {
            text: qsTr("加入后它能读取和修改同步圈里的全部数据，包括档案、证件、对话和记录。只确认你自己的设备。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Row {
            spacing: 6
            SymbolImage { width: 13; height: 13; symbol: "lock"; color: Theme.inkSecondary; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("同步密钥加密后才发出，只有那台设备能解开"); font: Theme.caption; color: Theme.inkSecondary }
        }
        Row {
            width: parent.width
            topPadding: 6
            spacing: 10
            PillButton {
                objectName: "link-confirm"
                width: parent.width - cancelConfirm.width - 10
                text: qsTr("加入")
                onClicked: root.model.join()
            }
            PillButton { id: cancelConfirm; text: qsTr("取消"); primary: false; onClicked: root.closeRequested() }
        }
    }
    // Sending.
    LoadingState {
        objectName: "link-sending"
        visible: root.face === "sending"
        size: "card"
        title: qsTr("正在发送给『%1』…").arg(root.model.name)
    }
    // Done.
    Row {
        visible: root.face === "done-sent"
        spacing: 6
        SymbolImage { width: 20; height: 20; symbol: "checkmark.circle"; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        Text { objectName: "link-sent"; text: qsTr("已发送"); font: Theme.title; color: Theme.accent }
    }
    Line { visible: root.face === "done-sent"; text: qsTr("稍等几秒，『%1』上会显示加入成功，然后开始下载同步圈的数据。").arg(root.model.name) }
    PillButton { visible: root.face === "done-sent"; text: qsTr("完成"); full: true; onClicked: root.closeRequested() }
    Line { objectName: "link-expired"; visible: root.face === "done-expired"; text: qsTr("二维码已过期"); font: Theme.title }
    Line {
        visible: root.face === "done-expired"
        text: qsTr("请在『%1』上重新生成二维码，再扫一次。").arg(root.model.name)
        color: Theme.inkSecondary
    }
    Line { objectName: "link-used"; visible: root.face === "done-used"; text: qsTr("这个二维码已经用过了"); font: Theme.title }
    Line {
        visible: root.face === "done-used"
        text: qsTr("如果『%1』还没有加入，请在它上面重新生成二维码。").arg(root.model.name)
        color: Theme.inkSecondary
    }
    PillButton {
        objectName: "link-rescan"
        visible: root.face === "done-expired" || root.face === "done-used"
        text: qsTr("重新扫描")
        full: true
        onClicked: root.model.scanAgain()
    }
    Line { objectName: "link-failed"; visible: root.face === "done-failed"; text: qsTr("没有发送成功"); font: Theme.title }
    Line { visible: root.face === "done-failed"; text: root.model.message; font: Theme.caption; color: Theme.danger }
    PillButton { objectName: "link-retry"; visible: root.face === "done-failed"; text: qsTr("重试"); full: true; onClicked: root.model.retry() }
    PillButton { visible: root.face === "done-failed"; text: qsTr("取消"); primary: false; full: true; onClicked: root.closeRequested() }
}
