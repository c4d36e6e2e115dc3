import QtQuick
import Ondrava.Kit
import Ondrava.Settings

// What the assistant did for the user; a row unfolds to the call's arguments and result.
DetailScreen {
    id: screen
    objectName: "audit-screen"

    required property AuditScreenModel model

    title: qsTr("操作记录")
    scrollId: "audit"
    onDismiss: screen.model.back()

    function toneColor(tone) {
        switch (tone) {
        case "secondary": return Theme.inkSecondary
        case "accent": return Theme.accent
        case "faint": return Theme.inkTertiary
        }
        return Theme.danger
    }

    EmptyState {
        objectName: "audit-empty"
        visible: screen.model.rows.count === 0
        width: parent.width
        text: qsTr("它还没有替你做过事。")
    }

    // Hundreds of rows: only those in view are made, and read a page at a time as the list
    // nears its end, so the screen opens at once.
    ListView {
        id: list
        objectName: "audit-rows"
        visible: screen.model.rows.count > 0
        width: parent.width
        height: visible ? Math.max(0, screen.detailScrollProxy.height - 32) : 0
        clip: true
        cacheBuffer: 200
        boundsBehavior: Flickable.StopAtBounds
        model: screen.model.rows
        // Read on when scrolling nears the end (a page is taller than the view).
        onContentYChanged: {
            if (contentY + height > contentHeight - 600)
                screen.model.loadMore()
        }
        // A window taller than the rows read so far is never scrolled: read until it is full.
        // Later, so the list is not changed while it lays itself out; until its rows are made
        // it has no height to go by.
        function fillView() {
            if (visible && contentHeight > 0 && contentY + height >= contentHeight)
                screen.model.loadMore()
        }
        onContentHeightChanged: Qt.callLater(fillView)
        onHeightChanged: Qt.callLater(fillView)
        delegate: Column {
            id: entry
            required property var row
            required property int index
            readonly property bool unfolded: screen.model.open === row.id
            objectName: "audit-" + row.id
            width: ListView.view.width
            Hairline { visible: entry.index > 0; width: parent.width; inset: 20 }
            Item {
                width: parent.width
                height: lines.implicitHeight + 24
                MouseArea {
                    objectName: "audit-" + entry.row.id + "-row"
                    anchors.fill: parent
                    onClicked: screen.model.toggle(entry.row.id)
                }
                Column {
                    id: lines
                    x: 20
                    y: 12
                    width: parent.width - 40
                    spacing: 2
                    Item {
                        width: parent.width
                        height: Math.max(title.implicitHeight, tag.implicitHeight)
                        Text {
                            id: title
                            width: parent.width - tag.width - 8
                            elide: Text.ElideRight
                            text: entry.row.title
                            font: Theme.body
                            color: Theme.ink
                        }
                        Tag {
                            id: tag
                            objectName: "audit-" + entry.row.id + "-status"
                            anchors.right: parent.right
                            text: entry.row.status
                            tagColor: screen.toneColor(entry.row.tone)
                        }
                    }
                    Text {
                        text: entry.row.time
                        font: Theme.caption
                        color: Theme.inkTertiary
                    }
                    // The call's arguments and result are made when the row unfolds.
                    Loader {
                        active: entry.unfolded
                        visible: active
                        width: parent.width
                        sourceComponent: Column {
                            Text {
                                objectName: "audit-" + entry.row.id + "-args"
                                topPadding: 6
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: entry.row.args
                                font: Theme.caption
                                color: Theme.inkSecondary
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: entry.row.result
                                font: Theme.caption
                                color: Theme.inkSecondary
                            }
                        }
                    }
                }
            }
        }
    }
}
