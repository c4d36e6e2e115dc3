import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens
import Ondrava.Settings

// The user's own profile: the two groups of fields, the birthday and the user's documents;
// written on "保存".
DetailScreen {
    id: screen
    objectName: "profile-screen"

    required property ProfileScreenModel model

    title: qsTr("个人信息")
    scrollId: "profile"
    onDismiss: screen.model.back()
    bottomBar: Component {
        Item {
            implicitHeight: saveButton.implicitHeight + 24
            PillButton {
                id: saveButton
                objectName: "profile-save"
                x: 20
                y: 12
                width: parent.width - 40
                full: true
                text: qsTr("保存")
                onClicked: screen.model.save()
            }
        }
    }

    Column {
        width: parent.width

        Item {
            objectName: "profile-header"
            width: parent.width
            height: headerRow.implicitHeight + 16
            Accessible.role: Accessible.StaticText
            Accessible.name: headerName.text
            Row {
                id: headerRow
                x: 20
                y: 4
                spacing: 14
                IconTile {
                    anchors.verticalCenter: parent.verticalCenter
                    spec: ({ symbol: "person.crop.circle.fill", tint: "green" })
                    size: 56
                }
                Text {
                    id: headerName
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.model.headerName !== "" ? screen.model.headerName : qsTr("我")
                    font: Theme.title
                    color: Theme.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Tag {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: screen.model.headerName !== ""
                    text: qsTr("我")
                }
            }
        }
        DocCardsRow {
            objectName: "profile-documents"
            width: parent.width
            title: qsTr("我的证件")
            cards: screen.model.docCards
            onOpenDocument: id => screen.model.openDocument(id)
            onAddDocument: screen.model.addDocument()
        }
        Item { width: 1; height: 18 }
        Text {
            x: 20
            width: parent.width - 40
            bottomPadding: 4
            wrapMode: Text.Wrap
            text: qsTr("这些信息让我的建议更贴合你，比如推荐餐厅时避开过敏源、估算每日热量。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Column {
            x: 20
            width: parent.width - 40
            bottomPadding: 8
            spacing: 16
            Repeater {
                model: screen.model.groups
                delegate: Column {
                    id: group
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: 16
                    FormGroupTitle { text: group.modelData.title }
                    Repeater {
                        model: group.modelData.rows
                        // Each field is made in a slice of its own, so the page shows before its form is whole.
                        delegate: Loader {
                            id: row
                            required property var modelData
                            width: group.width
                            asynchronous: true
                            sourceComponent: modelData.kind === "birthday" ? birthdayRow
                                           : modelData.kind === "choice" ? choiceRow : textRow
                        }
                    }
                }
            }
        }
    }

    Component {
        id: birthdayRow
        BirthdayEditor {
            model: screen.model.birthday
            lunarHint: qsTr("按农历过生日可以打开")
        }
    }
    Component {
        id: choiceRow
        FormChoice {
            readonly property var row: parent ? parent.modelData : ({})
            objectName: "profile-" + row.key
            label: row.label
            values: row.values
            value: screen.model.values[row.key] || ""
            onValueChanged: screen.model.setValue(row.key, value)
        }
    }
    Component {
        id: textRow
        Field {
            readonly property var row: parent ? parent.modelData : ({})
            objectName: "profile-" + row.key
            label: row.label
            placeholder: row.placeholder
            keyboard: row.keyboard
            text: screen.model.values[row.key] || ""
            onTextChanged: screen.model.setValue(row.key, text)
        }
    }
}
