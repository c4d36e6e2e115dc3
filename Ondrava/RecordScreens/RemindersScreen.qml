import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// The open reminders by date; each can be marked done; new ones come from the sheet.
DetailScreen {
    id: screen

    required property RemindersScreenModel model

    title: qsTr("提醒")
    scrollId: "reminders-list"
    actions: Component {
        IconButton {
            objectName: "reminders-add"
            icon: "plus"
            label: qsTr("添加")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.adding = true
        }
    }
    Component.onCompleted: model.appear()
    // A long list grows as the view nears its end.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }

    Column {
        id: list
        width: parent.width
        // Made only while there are none: a long list never lays its text out.
        Loader {
            width: parent.width
            active: screen.model.rowModel.count === 0
            // A loader keeps the height of the item it let go of.
            visible: active
            sourceComponent: EmptyState {
                text: qsTr("没有待办。也可以在对话里说：每月 5 号提醒我还信用卡。")
                action: qsTr("添加提醒")
                onTriggered: screen.model.adding = true
            }
        }
        Repeater {
            id: rows
            model: screen.model.rowModel
            delegate: ListRow {
                id: reminderRow
                required property var row
                required property int index
                // The list's, kept while the list lets go of the row before deleting it.
                width: list.width
                objectName: "reminder-row-" + row.id
                separatorInset: index !== 0 ? 20 : -1
                title: row.title
                subtitle: row.subtitle
                trailingContent: Component {
                    IconButton {
                        objectName: "reminder-done-" + reminderRow.row.id
                        icon: "checkmark.circle"
                        label: qsTr("完成")
                        tint: Theme.inkTertiary
                        size: 18
                        onClicked: screen.model.complete(reminderRow.row.id)
                    }
                }
            }
        }
    }

    ClosableSheet {
        objectName: "add-reminder-sheet"
        isPresented: screen.model.adding
        sheetWidth: 480
        onDismissRequested: screen.model.adding = false
        content: screen.model.adding ? addSheet : null
        Component {
            id: addSheet
            SheetBody {
                title: qsTr("添加提醒")
                Field {
                    objectName: "reminder-title"
                    placeholder: qsTr("提醒我…")
                    text: screen.model.title
                    onTextChanged: screen.model.title = text
                }
                DateField {
                    objectName: "reminder-date"
                    label: qsTr("日期")
                    placeholder: qsTr("选择日期")
                    clearable: false
                    value: screen.model.date
                    onValueChanged: screen.model.date = value
                }
                TimeField {
                    objectName: "reminder-time"
                    label: qsTr("时间")
                    placeholder: qsTr("不设具体时间（早上 9 点提醒）")
                    minutes: screen.model.time
                    onMinutesChanged: screen.model.time = minutes
                }
                Segmented {
                    objectName: "reminder-rule"
                    options: [{ value: "NONE", label: qsTr("不重复") }, { value: "MONTHLY", label: qsTr("每月") },
                              { value: "YEARLY", label: qsTr("每年") }]
                    selected: screen.model.rule
                    onSelect: value => screen.model.rule = value
                }
                Field {
                    objectName: "reminder-note"
                    placeholder: qsTr("备注（可选）")
                    text: screen.model.note
                    onTextChanged: screen.model.note = text
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: screen.model.explanation
                    font: Theme.caption
                    color: Theme.inkTertiary
                }
                PillButton {
                    objectName: "reminder-save"
                    text: qsTr("保存")
                    enabled: screen.model.canSave
                    onClicked: screen.model.add()
                }
            }
        }
    }
}
