import QtQuick
import Ondrava.Kit
import Ondrava.Family
import Ondrava.Sync

// "我是：" — which family person is the user, or a new one from the user's own profile.
DetailScreen {
    id: root

    required property FamilyScreens services
    // The sync screens, for removing an outdated device.
    property SyncScreens syncServices: null
    readonly property ClaimSelfModel model: services.makeClaimModel()

    title: qsTr("我是：")
    Component.onCompleted: model.appeared()
    Component.onDestruction: model.disappeared()
    onVisibleChanged: visible ? model.appeared() : model.disappeared()
    Connections {
        target: root.model
        function onCloseRequested() { root.dismiss() }
    }

    Column {
        width: parent.width
        spacing: 0

        Column {
            x: 20; width: parent.width - 40
            topPadding: 4; bottomPadding: 12
            spacing: 8
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("家里哪一位是你？选中后，这一位的证件就是「我的」证件。")
                font.pixelSize: 15
                color: Theme.inkSecondary
            }
            Text {
                objectName: "family-claim-mine"
                visible: root.model.mine > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model.mineText
                font.pixelSize: 15
                color: Theme.inkSecondary
            }
            // The devices of the user's own circle that are too old for the family.
            OldDevicesNotice {
                width: parent.width
                old: root.model.outdated
                syncServices: root.syncServices
            }
        }
        LoadingState {
            objectName: "family-loading"
            visible: !root.model.loaded
            x: 16; width: parent.width - 32
            title: qsTr("正在加载家庭成员信息")
            detail: qsTr("家里的成员和档案马上就好")
        }
        GlassGroup {
            visible: root.model.loaded
            Column {
                width: parent.width
                Repeater {
                    model: root.model.people
                    Column {
                        required property var modelData
                        width: parent.width
                        ListRow {
                            objectName: "family-claim-" + modelData.uid
                            width: parent.width
                            title: modelData.title
                            subtitle: modelData.subtitle
                            tile: modelData.tile
                            chevron: true
                            tappable: true
                            onTap: root.model.claim(modelData.uid)
                        }
                        Hairline { inset: 70 }
                    }
                }
                ListRow {
                    objectName: "family-claim-none"
                    width: parent.width
                    title: qsTr("我不在列表里")
                    subtitle: qsTr("用我的个人资料新建一位")
                    tile: IconSystem.spec("person.crop.circle.fill", "green")
                    chevron: true
                    tappable: true
                    onTap: root.model.claim(undefined)
                }
            }
        }
    }
}
