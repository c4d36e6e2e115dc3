import QtQuick
import Ondrava.Kit

// The choice between image files and the clipboard's image.
Item {
    id: root

    property bool multiple: false
    property bool canPaste: false
    signal chooseFile()
    signal paste()
    signal cancel()

    objectName: "image-source-sheet"
    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 16
        Column {
            width: parent.width
            spacing: 4
            Text { text: qsTr("添加图片"); font: Theme.title; color: Theme.ink }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.multiple ? qsTr("可以一次选多张，也可以直接把图片拖进窗口。")
                                    : qsTr("从文件里选一张，也可以直接把图片拖进窗口。")
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
        Column {
            width: parent.width
            spacing: 10
            PillButton {
                id: chooseButton
                objectName: "image-source-file"
                full: true
                text: qsTr("选择图片文件…")
                icon: "photo.on.rectangle"
                onClicked: root.chooseFile()
            }
            PillButton {
                objectName: "image-source-paste"
                visible: root.canPaste
                full: true
                primary: false
                text: qsTr("粘贴剪贴板里的图片")
                icon: "doc.on.clipboard"
                onClicked: root.paste()
            }
            PillButton {
                objectName: "image-source-cancel"
                full: true
                primary: false
                text: qsTr("取消")
                onClicked: root.cancel()
            }
        }
    }
    // Escape is the sheet's own (its close button's): a second shortcut for it here would make
    // the key ambiguous, and neither would run.
    Shortcut { sequences: ["Return", "Enter"]; enabled: root.visible; onActivated: root.chooseFile() }
}
