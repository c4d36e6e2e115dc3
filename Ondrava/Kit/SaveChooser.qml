import QtQuick
import Ondrava.Kit

// The dialog that asks where to save a file: a folder's listing, the name to save under, 保存.
// What it hands over is always the folder shown with the name typed (SaveChooserModel); a file
// that exists is replaced only once the user has said so to a question naming its full path,
// and the application's data folder is refused in the dialog with the reason. `choose()`
// opens it with `proposedFile`; `chosen` hands over the file and whether the user confirmed
// replacing it, `rejected` a cancel.
Item {
    id: root

    property string title
    property url proposedFile
    // Whether the dialog is open.
    property bool presented: false
    signal chosen(url file, bool replace)
    signal rejected()

    function choose() {
        chooser.start(proposedFile)
        presented = true
    }
    function cancel() {
        if (!presented)
            return
        presented = false
        rejected()
    }

    SaveChooserModel {
        id: chooser
        onChosen: (file, replace) => {
            root.presented = false
            root.chosen(file, replace)
        }
    }

    ClosableSheet {
        objectName: root.objectName.length > 0 ? root.objectName + "-sheet" : ""
        isPresented: root.presented
        sheetWidth: 520
        onDismissRequested: root.cancel()
        content: root.presented ? body : null
    }
    Component {
        id: body
        SheetBody {
            title: root.title
            detents: ["large"]

            Row {
                width: parent.width
                spacing: 6
                IconButton {
                    objectName: "save-chooser-up"
                    icon: "arrow.up"
                    label: qsTr("上一级文件夹")
                    enabled: chooser.canGoUp
                    opacity: enabled ? 1 : 0.4
                    onClicked: chooser.up()
                }
                Text {
                    objectName: "save-chooser-folder"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 50
                    text: chooser.folder
                    elide: Text.ElideMiddle
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
            ListView {
                objectName: "save-chooser-list"
                width: parent.width
                height: 240
                clip: true
                model: chooser
                boundsBehavior: Flickable.StopAtBounds
                delegate: ListRow {
                    required property int index
                    required property string name
                    required property bool folder
                    objectName: "save-chooser-entry"
                    width: ListView.view.width
                    title: name
                    icon: folder ? "folder" : "doc.text"
                    chevron: folder
                    tappable: true
                    onTap: chooser.open(index)
                }
                Text {
                    anchors.centerIn: parent
                    visible: parent.count === 0
                    text: qsTr("这个文件夹是空的")
                    font: Theme.caption
                    color: Theme.inkTertiary
                }
            }
            Field {
                id: nameField
                label: qsTr("文件名")
                Component.onCompleted: text = chooser.name
                onTextChanged: if (text !== chooser.name) chooser.name = text
                onAccepted: chooser.save()
                Connections {
                    target: chooser
                    function onNameChanged() {
                        if (nameField.text !== chooser.name)
                            nameField.text = chooser.name
                    }
                }
            }
            Text {
                objectName: "save-chooser-problem"
                visible: chooser.problem.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: chooser.problem
                font: Theme.caption
                color: Theme.danger
            }
            Text {
                objectName: "save-chooser-question"
                visible: chooser.replacing.length > 0
                width: parent.width
                wrapMode: Text.WrapAnywhere
                text: qsTr("“%1”已经存在。要替换它吗？它原来的内容会被覆盖。").arg(chooser.replacing)
                font: Theme.body
                color: Theme.ink
            }
            Row {
                visible: chooser.replacing.length > 0
                width: parent.width
                spacing: 10
                PillButton {
                    objectName: "save-chooser-replace"
                    width: (parent.width - 10) / 2
                    text: qsTr("替换")
                    danger: true
                    onClicked: chooser.replace()
                }
                PillButton {
                    objectName: "save-chooser-keep"
                    width: (parent.width - 10) / 2
                    text: qsTr("不替换")
                    primary: false
                    onClicked: chooser.keep()
                }
            }
            Row {
                visible: chooser.replacing.length === 0
                width: parent.width
                spacing: 10
                PillButton {
                    objectName: "save-chooser-save"
                    width: (parent.width - 10) / 2
                    text: qsTr("保存")
                    enabled: chooser.canSave
                    onClicked: chooser.save()
                }
                PillButton {
                    objectName: "save-chooser-cancel"
                    width: (parent.width - 10) / 2
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.cancel()
                }
            }
        }
    }
}
