import QtQuick
import Ondrava.Kit
import Ondrava.Settings

// The assistant's memories: filter by category, open one in the editor, add one by hand, or
// forget them all after a confirmation.
DetailScreen {
    id: screen
    objectName: "memories-screen"

    required property MemoriesScreenModel model
    // The memory whose sheet is open: a record number, 0 for a new one, -1 for none.
    property real editing: -1
    property bool confirmClear: false

    title: qsTr("记忆")
    scrollId: "memories"
    onDismiss: screen.model.back()
    // A long list grows as the view nears its end.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }
    actions: Component {
        IconButton {
            objectName: "memories-add"
            icon: "plus"
            label: qsTr("添加")
            size: 19
            onClicked: screen.editing = 0
        }
    }

    Column {
        width: parent.width
        Text {
            x: 20
            width: parent.width - 40
            bottomPadding: 12
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkSecondary
            text: screen.model.intro
        }
        ChipRow {
            objectName: "memories-filter"
            x: 20
            width: parent.width - 40
            options: screen.model.filters
            selected: screen.model.filter
            onSelect: value => screen.model.filter = value
        }
        EmptyState {
            objectName: "memories-empty"
            visible: screen.model.rowModel.count === 0
            width: parent.width
            text: qsTr("还没有记忆。和我多聊聊，我会慢慢了解你。")
        }
        Repeater {
            id: rows
            model: screen.model.rowModel
            // The rows on screen are made with the page, the others in the frames after.
            delegate: LazyRow {
                id: entry
                required property var row
                content: Component {
                    Column {
                        width: entry.width
                        Hairline { visible: entry.index > 0; width: parent.width; inset: 20 }
                        ListRow {
                            objectName: "memory-" + entry.row.id
                            width: parent.width
                            title: entry.row.title
                            subtitle: entry.row.subtitle
                            tappable: true
                            onTap: screen.editing = entry.row.id
                        }
                    }
                }
            }
        }
        Item {
            visible: screen.model.hasMemories
            width: parent.width
            height: visible ? clearButton.implicitHeight + 24 : 0
            PillButton {
                id: clearButton
                objectName: "memories-clear"
                x: 20
                y: 24
                text: qsTr("清空全部记忆")
                primary: false
                danger: true
                onClicked: screen.confirmClear = true
            }
        }
    }

    ClosableSheet {
        objectName: "memory-sheet"
        isPresented: screen.editing >= 0
        sheetWidth: 480
        content: isPresented ? editorSheet : null
        onDismissRequested: screen.editing = -1
    }
    Component {
        id: editorSheet
        MemoryEditor {
            model: screen.model.editor(screen.editing)
            onDone: screen.editing = -1
        }
    }
    ClosableSheet {
        objectName: "memories-clear-confirm"
        isPresented: screen.confirmClear
        sheetWidth: 380
        content: isPresented ? clearConfirm : null
        onDismissRequested: screen.confirmClear = false
    }
    Component {
        id: clearConfirm
        SheetBody {
            title: qsTr("我会忘记所有关于你的记忆，这无法撤销。")
            detents: ["medium"]
            Row {
                spacing: 10
                PillButton {
                    objectName: "memories-clear-confirmed"
                    text: qsTr("清空")
                    danger: true
                    onClicked: {
                        screen.model.clearAll()
                        screen.confirmClear = false
                    }
                }
                PillButton {
                    text: qsTr("取消")
                    primary: false
                    onClicked: screen.confirmClear = false
                }
            }
        }
    }
}
