import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Filing

// A modal sheet over the window that reads one statement file: the reading face (with its
// progress and a cancel button), the password prompt, a message, or the preview. Shown while it has a model; the model's
// `dismissRequested` tells the host to drop it.
ClosableSheet {
    id: root

    property StatementImportSheetModel model: null
    readonly property string face: model ? model.face : "reading"

    isPresented: !!model
    sheetWidth: face === "preview" ? 640 : 440
    onOpened: if (model) model.load()
    // A new file while the sheet is up: the popup stays open, so it reads here.
    onModelChanged: if (model && opened) model.load()
    onDismissRequested: if (model) model.dismiss()

    content: Component {
        Item {
            // Every face but the reading one opens on its own title row, which holds the close
            // button; without this the sheet puts an empty strip above it.
            readonly property bool sheetHasTitleRow: root.face !== "reading"
            implicitWidth: root.face === "preview" ? 640 : 440
            implicitHeight: root.face === "preview" ? 560
                          : root.face === "reading" ? 200
                          : (root.face === "password" ? password.implicitHeight : message.implicitHeight)

            // Reading: how far it is, and a way out of a file that takes long.
            Column {
                objectName: "statement-reading"
                anchors.centerIn: parent
                width: parent.width - 80
                spacing: 14
                visible: root.face === "reading"
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                ThinProgress {
                    objectName: "statement-reading-progress"
                    width: parent.width
                    fraction: root.model ? root.model.progress : 0
                }
                PillButton {
                    objectName: "statement-reading-cancel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.model.cancel()
                }
            }
            SheetBody {
                id: message
                anchors.fill: parent
                visible: root.face === "message"
                title: qsTr("导入账单")
                detents: ["medium", "large"]
                implicitWidth: 440
                Text {
                    objectName: "statement-message"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.model ? root.model.message : ""
                    font: Theme.body
                    color: Theme.inkSecondary
                }
                PillButton {
                    objectName: "statement-ok"
                    text: qsTr("知道了")
                    full: true
                    onClicked: root.model.dismiss()
                }
            }
            SheetBody {
                id: password
                anchors.fill: parent
                visible: root.face === "password"
                title: qsTr("账单压缩包有密码")
                detents: ["medium", "large"]
                implicitWidth: 440
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("支付宝的密码在“开具交易流水证明”的申请记录里，微信的密码在“微信支付”发来的消息里。密码只用来解压这一次，不会保存。")
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
                Field {
                    objectName: "statement-password"
                    width: parent.width
                    secure: true
                    placeholder: qsTr("解压密码")
                    text: root.model ? root.model.password : ""
                    onTextChanged: if (root.model && root.model.password !== text) root.model.password = text
                    Keys.onReturnPressed: root.model.unlock()
                }
                Text {
                    objectName: "statement-wrong-password"
                    visible: !!root.model && root.model.wrongPassword
                    text: qsTr("密码不对，再试一次")
                    font: Theme.caption
                    color: Theme.danger
                }
                Row {
                    width: parent.width
                    spacing: 10
                    PillButton {
                        objectName: "statement-unlock"
                        width: parent.width - cancel.width - parent.spacing
                        text: root.model ? root.model.unlockText : ""
                        enabled: !!root.model && root.model.canUnlock
                        onClicked: root.model.unlock()
                    }
                    PillButton {
                        id: cancel
                        objectName: "statement-password-cancel"
                        text: qsTr("取消")
                        primary: false
                        onClicked: root.model.dismiss()
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: root.face === "preview" && !!root.model && !!root.model.preview
                sourceComponent: StatementPreview { model: root.model.preview }
            }
        }
    }
}
