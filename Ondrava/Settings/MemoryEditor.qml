import QtQuick
import Ondrava.Kit
import Ondrava.Settings

// The sheet of one memory: its text, category and importance; "忘记这条" only for a stored one.
SheetBody {
    id: sheet
    objectName: "memory-editor"

    required property MemoryEditorModel model
    signal done()

    title: model.title
    detents: ["medium", "large"]

    Connections {
        target: sheet.model
        function onDone() { sheet.done() }
    }

    Field {
        objectName: "memory-content"
        width: parent.width
        text: sheet.model.content
        placeholder: qsTr("如：我对青霉素过敏")
        multiline: true
        onTextChanged: sheet.model.content = text
    }
    ChipRow {
        objectName: "memory-category"
        width: parent.width
        options: sheet.model.categories
        selected: sheet.model.category
        onSelect: value => sheet.model.category = value
    }
    Text {
        text: qsTr("重要度")
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Segmented {
        objectName: "memory-importance"
        width: parent.width
        options: [1, 2, 3, 4, 5].map(n => ({ value: n, label: String(n) }))
        selected: sheet.model.importance
        onSelect: value => sheet.model.importance = value
    }
    Row {
        spacing: 10
        PillButton {
            objectName: "memory-save"
            text: qsTr("保存")
            enabled: sheet.model.canSave
            onClicked: sheet.model.save()
        }
        PillButton {
            objectName: "memory-forget"
            visible: sheet.model.editing
            text: qsTr("忘记这条")
            primary: false
            danger: true
            onClicked: sheet.model.forget()
        }
    }
}
