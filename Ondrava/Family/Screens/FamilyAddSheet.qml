import QtQuick
import Ondrava.Kit
import Ondrava.Family

// Adding people to the family: pick private people, or make a new person in the family.
Item {
    id: root

    required property FamilyHomeScreens services
    property FamilyAddModel model: services.addSheet()
    signal closeRequested()

    implicitWidth: 440
    implicitHeight: model.picking ? 520 : 260

    Connections {
        target: root.model
        function onDismissRequested() { root.closeRequested() }
    }
    Loader {
        anchors.fill: parent
        sourceComponent: root.model.picking ? pickPage : firstPage
    }
    Component {
        id: firstPage
        SheetBody {
            title: qsTr("添加到家庭")
            detents: ["medium"]
            GlassGroup {
                objectName: "family-add-sheet"
                width: parent ? parent.width : 0
                ListRow {
                    objectName: "family-add-pick"
                    title: qsTr("从我的亲友中选")
                    subtitle: qsTr("可以选几个，TA 们的证件一起放进家庭")
                    icon: "person.2"
                    chevron: true
                    tappable: true
                    onTap: root.model.pick()
                }
                Hairline { inset: 56; width: parent.width }
                ListRow {
                    objectName: "family-add-new"
                    title: qsTr("新建一个人")
                    subtitle: qsTr("直接建在家庭里")
                    icon: "person.badge.plus"
                    chevron: true
                    tappable: true
                    onTap: root.model.newPerson()
                }
            }
        }
    }
    Component {
        id: pickPage
        SheetBody {
            title: qsTr("选择亲友")
            detents: ["large"]
            Text {
                objectName: "family-add-empty"
                visible: root.model.candidates.length === 0
                width: parent ? parent.width : 0
                wrapMode: Text.Wrap
                text: qsTr("没有可以添加的亲友，都已经在家庭里了。")
                font: Theme.body
                color: Theme.inkSecondary
            }
            GlassGroup {
                objectName: "family-add-list"
                visible: root.model.candidates.length > 0
                width: parent ? parent.width : 0
                Repeater {
                    model: root.model.candidates
                    Column {
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        Hairline { inset: 70; visible: index > 0; width: parent.width }
                        PickRow {
                            objectName: "add-pick-" + parent.modelData.id
                            width: parent.width
                            title: parent.modelData.title
                            subtitle: parent.modelData.subtitle === null ? undefined : parent.modelData.subtitle
                            tile: parent.modelData.tile
                            checked: parent.modelData.checked
                            onTap: root.model.toggle(parent.modelData.id)
                        }
                    }
                }
            }
            OldDevicesNotice {
                width: parent ? parent.width : 0
                old: root.model.oldDevices
                syncServices: root.services.syncScreens
            }
            PillButton {
                objectName: "family-add-confirm"
                full: true
                text: root.model.confirmText
                enabled: root.model.canConfirm
                onClicked: root.model.confirm()
            }
            PillButton {
                objectName: "family-add-cancel"
                full: true
                primary: false
                text: qsTr("取消")
                onClicked: root.closeRequested()
            }
        }
    }
}
