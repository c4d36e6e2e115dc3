import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// The documents vault: every document grouped by owner, behind the vault gate.
VaultGate {
    id: root

    required property VaultScreenModel model
    // Keeps the page's header actions clear of the window's toolbar.
    property real trailingInset: 0
    // The sidebar entry's own screen, or pushed on the column (with a back arrow).
    property alias isColumnRoot: screen.isColumnRoot

    gate: model.gate
    onDismiss: model.dismiss()

    function levelColor(level) {
        return level === "soon" ? Theme.warning
             : (level === "urgent" || level === "expired") ? Theme.danger : Theme.muted
    }

    DetailScreen {
        id: screen
        anchors.fill: parent
        trailingInset: root.trailingInset
        title: qsTr("档案库")
        onDismiss: root.dismiss()
        scrollId: "vault-list"
        Component.onCompleted: root.model.appear()
        // A long list grows as the view nears its end.
        ShowMoreNearEnd { flick: screen.detailScrollProxy; model: root.model }
        // Only the owners' sections near the view are drawn.
        RowsInView { flick: screen.detailScrollProxy; repeater: sections }

        Column {
            id: list
            width: parent.width

            // Made only while there are none: a long list never lays its text out.
            Loader {
                width: parent.width
                active: root.model.empty
                // A loader keeps the height of the item it let go of.
                visible: active
                sourceComponent: EmptyState {
                    text: qsTr("把本人和家人的证件录进来，到期前我会按梯度提醒你。护照、签证会提前半年。")
                    action: qsTr("添加证件")
                    onTriggered: root.model.addDocument(0)
                }
            }
            Repeater {
                id: sections
                model: root.model.empty ? 0 : root.model.sectionModel
                delegate: Column {
                    id: section
                    required property var row
                    // The list's, kept while the list lets go of the section before deleting it.
                    width: list.width
                    topPadding: 16

                    Item {
                        width: parent.width
                        height: 44
                        Text {
                            objectName: section.row.unassigned ? "vault-unassigned" : ""
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.row.title
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            font.letterSpacing: 0.4
                            color: Theme.faint
                        }
                        IconButton {
                            objectName: "vault-add-" + section.row.shortName
                            visible: section.row.shortName !== ""
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "plus"
                            label: qsTr("给%1添加证件").arg(section.row.shortName)
                            tint: Theme.accent
                            size: 17
                            onClicked: root.model.addDocument(section.row.ownerId)
                        }
                    }
                    Text {
                        visible: section.row.rows.length === 0
                        x: 20
                        topPadding: 6
                        bottomPadding: 6
                        text: qsTr("还没有证件")
                        font: Theme.caption
                        color: Theme.faint
                    }
                    // Only the section's rows near the view are drawn.
                    RowsInView { flick: screen.detailScrollProxy; repeater: documents }
                    Repeater {
                        id: documents
                        model: section.row.rows
                        delegate: ListRow {
                            id: docRow
                            required property var modelData
                            required property int index
                            width: section.width
                            objectName: "doc-row-" + modelData.id
                            separatorInset: index !== 0 ? 70 : -1
                            title: modelData.title
                            subtitle: modelData.subtitle
                            trailing: modelData.trailing
                            trailingColor: root.levelColor(modelData.level)
                            tile: IconSystem.forDocType(modelData.type)
                            chevron: true
                            tappable: true
                            onTap: root.model.openDocument(docRow.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
