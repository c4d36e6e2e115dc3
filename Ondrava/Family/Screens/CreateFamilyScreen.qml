import QtQuick
import Ondrava.Kit
import Ondrava.Family

// A new family from this device: its name, the user's own entry and the private people to
// put in with their documents.
DetailScreen {
    id: screen

    required property FamilyHomeScreens services
    property CreateFamilyModel model: services.create()

    title: qsTr("创建家庭")
    Component.onCompleted: model.appear()
    bottomBar: Component {
        Item {
            implicitHeight: createButton.implicitHeight + 24
            PillButton {
                id: createButton
                objectName: "family-create-confirm"
                x: 20
                y: 12
                width: parent.width - 40
                full: true
                text: qsTr("创建")
                enabled: screen.model.canCreate
                onClicked: screen.model.create()
            }
        }
    }

    Connections {
        target: screen.model
        function onNameChanged() {
            if (nameField.text !== screen.model.name)
                nameField.text = screen.model.name
        }
    }

    Column {
        width: parent.width
        spacing: 0

        Column {
            x: 20
            width: parent.width - 40
            topPadding: 4
            spacing: 8
            Field {
                id: nameField
                objectName: "family-name-field"
                width: parent.width
                label: qsTr("家庭名")
                placeholder: qsTr("如：熊家")
                Component.onCompleted: text = screen.model.name
                onTextChanged: screen.model.name = text
            }
            OldDevicesNotice {
                width: parent.width
                old: screen.model.oldDevices
                syncServices: screen.services.syncScreens
            }
        }
        SectionTitle {
            width: parent.width
            text: qsTr("放进家庭的人")
        }
        GlassGroup {
            objectName: "family-create-picks"
            width: parent.width
            PickRow {
                objectName: "pick-self"
                width: parent.width
                title: screen.model.selfTitle
                subtitle: qsTr("你的证件")
                tile: IconSystem.spec("person.crop.circle.fill", "green")
                checked: screen.model.includeSelf
                me: screen.model.selfTagged
                onTap: screen.model.toggleSelf()
            }
            Repeater {
                model: screen.model.picks
                Column {
                    required property var modelData
                    width: parent ? parent.width : 0
                    Hairline { inset: 70; width: parent.width }
                    PickRow {
                        objectName: "pick-" + parent.modelData.id
                        width: parent.width
                        title: parent.modelData.title
                        subtitle: parent.modelData.subtitle === null ? undefined : parent.modelData.subtitle
                        tile: parent.modelData.tile
                        checked: parent.modelData.checked
                        onTap: screen.model.toggle(parent.modelData.id)
                    }
                }
            }
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 12
            wrapMode: Text.Wrap
            text: qsTr("放进家庭的人和他的证件，家里每个人都能看到和修改。以后也可以在亲友的详情页里放进或移回。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
    }
}
