import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// One note: title and text, pin and delete; written when the screen is left.
DetailScreen {
    id: screen

    required property NoteEditScreenModel model

    title: ""
    actions: Component {
        Row {
            spacing: 4
            IconButton {
                objectName: "note-pin"
                icon: screen.model.pinned ? "pin.fill" : "pin"
                label: qsTr("置顶")
                size: 19
                tint: screen.model.pinned ? Theme.accent : Theme.inkTertiary
                onClicked: screen.model.pinned = !screen.model.pinned
            }
            IconButton {
                objectName: "note-delete"
                visible: screen.model.noteId !== 0
                icon: "trash"
                label: qsTr("删除")
                size: 19
                tint: Theme.inkTertiary
                onClicked: screen.model.remove()
            }
        }
    }
    Component.onDestruction: model.save()

    Column {
        id: fields
        x: 20
        width: parent.width - 40
        spacing: 8
        Field {
            objectName: "note-title"
            placeholder: qsTr("标题")
            font: Theme.title
            text: screen.model.title
            onTextChanged: screen.model.title = text
        }
        Field {
            id: body
            objectName: "note-content"
            placeholder: qsTr("写点什么…")
            multiline: true
            text: screen.model.content
            onTextChanged: screen.model.content = text
        }
    }
    // The page below the body is the body's too: a click there writes on at its end.
    MouseArea {
        objectName: "note-page"
        width: parent.width
        height: Math.max(80, screen.height - 48 - fields.height - 40)
        cursorShape: Qt.IBeamCursor
        onClicked: {
            body.input.forceActiveFocus(Qt.MouseFocusReason)
            body.input.cursorPosition = body.input.length
        }
    }
}
