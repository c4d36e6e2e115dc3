import QtQuick
import Ondrava.Kit

// What the assistant did for the user; a row unfolds to the call's arguments and result.
DetailScreen {
    id: screen
    objectName: "audit-screen"

    required property var model    // AuditScreenModel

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
        visible: screen.model.rows.length === 0
        width: parent.width
        text: qsTr("它还没有替你做过事。")
    }

    // Hundreds of rows: only those in view are made, so the screen opens at once.
    ListView {
        id: list
        objectName: "audit-rows"
        visible: screen.model.rows.length > 0
        width: parent.width
        height: visible ? Math.max(0, screen.detailScrollProxy.height - 32) : 0
        clip: true
        cacheBuffer: 200
        boundsBehavior: Flickable.StopAtBounds
        model: screen.model.rows
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            readonly property bool unfolded: screen.model.open === modelData.id
            objectName: "audit-" + modelData.id
            width: ListView.view.width
            Hairline { visible: entry.index > 0; width: parent.width; inset: 20 }
            Item {
                width: parent.width
                height: lines.implicitHeight + 24
                MouseArea {
                    objectName: "audit-" + entry.modelData.id + "-row"
                    anchors.fill: parent
                    onClicked: screen.model.toggle(entry.modelData.id)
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
                            text: entry.modelData.title
                            font: Theme.body
                            color: Theme.ink
                        }
                        Tag {
                            id: tag
                            objectName: "audit-" + entry.modelData.id + "-status"
                            anchors.right: parent.right
                            text: entry.modelData.status
                            tagColor: screen.toneColor(entry.modelData.tone)
                        }
                    }
                    Text {
                        text: entry.modelData.time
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
                                objectName: "audit-" + entry.modelData.id + "-args"
                                topPadding: 6
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: entry.modelData.args
                                font: Theme.caption
                                color: Theme.inkSecondary
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: entry.modelData.result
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
