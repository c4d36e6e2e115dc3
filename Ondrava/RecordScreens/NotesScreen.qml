import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// Every note, pinned first, with a search field.
DetailScreen {
    id: screen

    required property NotesScreenModel model
    property bool slowSearch: false

    title: qsTr("笔记")
    scrollId: "notes-list"
    actions: Component {
        IconButton {
            objectName: "notes-add"
            icon: "plus"
            label: qsTr("新建")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.openNote(0)
        }
    }
    Component.onCompleted: model.appear()
    // A long list grows as the view nears its end.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }

    // The room of the rows' dates, measured as a row measures its date.
    Text {
        id: dateRoom
        visible: false
        font: Theme.caption
        text: screen.model.widestDates()
    }

    Column {
        id: list
        width: parent.width

        Item {
            width: parent.width
            height: search.height + 8
            Field {
                id: search
                objectName: "notes-search"
                x: 20
                width: parent.width - 40
                placeholder: qsTr("搜索")
                text: screen.model.query
                onTextChanged: screen.model.query = text
            }
        }
        // Only a search that takes a while shows it: a quick one would flash it at every key,
        // and let go of the empty state and make it again. It repeats: a timer that stopped
        // once it fired would read as the search ending.
        Timer {
            interval: 300
            repeat: true
            running: screen.model.searching
            onTriggered: screen.slowSearch = true
            onRunningChanged: if (!running) screen.slowSearch = false
        }
        Spinner {
            objectName: "notes-searching"
            x: 20
            size: 16
            visible: screen.slowSearch
        }
        // Made with the screen, as a search may show it at any key: its text is laid out only
        // once it shows.
        EmptyState {
            objectName: "notes-empty"
            madeEarly: true
            visible: screen.model.empty && !screen.slowSearch
            text: screen.model.emptyText
        }
        // Hidden rather than let go of while a search finds nothing: the next results take
        // their delegates.
        Column {
            width: parent.width
            visible: !screen.model.empty
            Repeater {
                id: rows
                model: screen.model.rowModel
                delegate: ListRow {
                    id: noteRow
                    required property var row
                    required property int index
                    // The list's, kept while the list lets go of the row before deleting it.
                    width: list.width
                    objectName: "note-row-" + row.id
                    separatorInset: index !== 0 ? 20 : -1
                    separatorRoom: true
                    title: row.title
                    subtitle: row.subtitle
                    trailing: row.trailing
                    trailingRoom: dateRoom.implicitWidth
                    tappable: true
                    onTap: screen.model.openNote(noteRow.row.id)
                }
            }
        }
    }
}
