import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// Relatives and friends, next birthday first.
DetailScreen {
    id: screen

    required property PeopleScreenModel model

    title: qsTr("亲友与家人")
    actions: Component {
        Row {
            spacing: 4
            IconButton {
                objectName: "people-import"
                icon: "person.crop.circle.badge.plus"
                label: qsTr("从通讯录导入")
                tint: Theme.ink
                size: 19
                onClicked: screen.model.importContacts()
            }
            IconButton {
                objectName: "people-add"
                icon: "plus"
                label: qsTr("添加")
                tint: Theme.ink
                size: 19
                onClicked: screen.model.openPerson(0)
            }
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
        // Made only while there is no one: a long list never lays its text out.
        Loader {
            width: parent.width
            active: screen.model.rowModel.count === 0
            // A loader keeps the height of the item it let go of.
            visible: active
            sourceComponent: EmptyState {
                objectName: "people-empty"
                text: qsTr("记下家人和朋友的生日、喜好和证件，我会提前提醒你，需要时也能帮你找出证件号。")
                action: qsTr("添加亲友")
                onTriggered: screen.model.openPerson(0)
            }
        }
        Repeater {
            id: rows
            model: screen.model.rowModel
            delegate: ListRow {
                id: personRow
                required property var row
                required property int index
                // The list's, kept while the list lets go of the row before deleting it.
                width: list.width
                objectName: "person-row-" + row.id
                separatorInset: index !== 0 ? 70 : -1
                title: row.title
                subtitle: row.subtitle
                trailing: row.trailing
                trailingColor: row.soon ? Theme.accent : Theme.muted
                badge: row.family ? ({ icon: "house", label: qsTr("在家庭里") }) : undefined
                tile: IconSystem.forPerson(row.relation, row.gender, false)
                chevron: true
                tappable: true
                onTap: screen.model.openPerson(personRow.row.id)
            }
        }
    }
}
