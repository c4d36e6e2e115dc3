import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// "多设备同步" of the account screen: while sync is off the starting face with the account's
// link card and "重试"; while on the status rows, the devices, the options and a footer.
Column {
    id: root
    objectName: "sync-section"

    required property SyncScreens services
    // The account's card of a device link waiting for approval; none without an account. Its
    // `shows` says whether it has anything to show.
    property Component linkWaitCard: null
    readonly property SyncSectionModel model: section

    width: parent ? parent.width : implicitWidth
    spacing: 0

    property string detailKind: ""
    property string removingId: ""
    property bool renaming: false

    SyncSectionModel {
        id: section
        services: root.services
    }
    Component.onCompleted: section.appeared()

    SectionTitle {
        width: parent.width
        text: qsTr("多设备同步")
    }

    // Sync off: starting.
    Column {
        width: parent.width
        visible: !section.enabled
        spacing: 12
        GlassGroup {
            LoadingState {
                objectName: "sync-starting"
                size: "row"
                title: qsTr("正在开启同步…")
                detail: section.startingDetail
            }
        }
        // In line with the glass group above it.
        Loader {
            x: 16
            width: parent.width - 32
            active: !section.enabled && root.linkWaitCard !== null
            visible: !!(item && item.shows)
            sourceComponent: root.linkWaitCard
        }
        Item {
            width: parent.width
            height: retryButton.height
            PillButton {
                id: retryButton
                objectName: "sync-retry"
                x: 20
                width: parent.width - 40
                text: qsTr("重试")
                primary: false
                enabled: !section.retrying
                onClicked: section.retry()
            }
        }
    }

    // Sync on.
    Column {
        width: parent.width
        visible: section.enabled
        GlassGroup {
            PressStyle {
                objectName: "sync-loading-row"
                visible: section.syncing
                width: parent.width
                height: loading.implicitHeight
                onClicked: root.detailKind = "status"
                LoadingState {
                    id: loading
                    objectName: "sync-loading"
                    width: parent.width - 40
                    size: "row"
                    title: qsTr("正在同步…")
                    detail: section.syncingDetail
                }
                SymbolImage {
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13; height: 13
                    symbol: "chevron.right"
                    color: Theme.inkTertiary
                }
            }
            ListRow {
                objectName: "sync-status-row"
                visible: !section.syncing
                width: parent.width
                title: qsTr("同步状态")
                subtitle: section.statusText
                chevron: true
                tappable: true
                onTap: root.detailKind = "status"
            }
            Hairline { width: parent.width; inset: 20 }
            ListRow {
                objectName: "sync-outbox-row"
                width: parent.width
                title: qsTr("待上传")
                trailing: section.pendingText
                chevron: true
                tappable: true
                onTap: root.detailKind = "outbox"
            }
            Hairline { width: parent.width; inset: 20 }
            ListRow {
                objectName: "sync-now-row"
                width: parent.width
                title: qsTr("立即同步")
                icon: "arrow.triangle.2.circlepath"
                chevron: true
                tappable: true
                onTap: section.syncNow()
            }
        }
        SectionTitle {
            width: parent.width
            text: qsTr("同步圈里的设备")
        }
        GlassGroup {
            DeviceListGroup {
                rows: section.deviceRows
                noOtherDevices: section.noOtherDevices
                joinHint: section.joinHint
                onRenameRequested: root.renaming = true
                onRemoveRequested: (deviceId) => root.removingId = deviceId
            }
        }
        SectionTitle {
            width: parent.width
            text: qsTr("选项")
        }
        GlassGroup {
            ToggleRow {
                objectName: "sync-api-key"
                width: parent.width
                title: qsTr("同步模型 API Key")
                subtitle: qsTr("默认不同步。开启后，Key 也会加密同步到同样开启了此项的设备")
                isOn: section.syncApiKey
                onToggled: (on) => section.syncApiKey = on
            }
            Hairline { width: parent.width; inset: 20; visible: section.email === "" }
            ListRow {
                objectName: "sync-turn-off"
                visible: section.email === ""
                width: parent.width
                title: qsTr("关闭同步")
                icon: "xmark.circle"
                trailingColor: Theme.danger
                tappable: true
                onTap: confirmOff.isPresented = true
            }
        }
        Text {
            width: parent.width
            leftPadding: 20; rightPadding: 20
            topPadding: 12
            wrapMode: Text.Wrap
            text: qsTr("同步在后台自动进行：打开 App、修改数据后几秒、网络恢复时都会同步一次。")
            font: Theme.caption
            color: Theme.inkTertiary
        }
    }

    ClosableSheet {
        objectName: "rename-sheet"
        isPresented: root.renaming
        sheetWidth: 420
        onDismissRequested: root.renaming = false
        content: root.renaming ? renameSheet : null
        Component {
            id: renameSheet
            RenameDeviceSheet {
                services: root.services
                onCloseRequested: root.renaming = false
            }
        }
    }
    ClosableSheet {
        objectName: "removal-sheet"
        isPresented: root.removingId !== ""
        sheetWidth: 440
        onDismissRequested: root.removingId = ""
        content: root.removingId !== "" ? removalSheet : null
        Component {
            id: removalSheet
            DeviceRemovalSheet {
                services: root.services
                deviceId: root.removingId
                onCloseRequested: root.removingId = ""
            }
        }
    }
    ClosableSheet {
        objectName: "detail-sheet"
        isPresented: root.detailKind !== ""
        sheetWidth: 480
        onDismissRequested: root.detailKind = ""
        content: root.detailKind !== "" ? detailSheet : null
        Component {
            id: detailSheet
            SyncDetailSheet {
                services: root.services
                kind: root.detailKind
            }
        }
    }
    SyncConfirmSheet {
        id: confirmOff
        objectName: "turn-off-sheet"
        question: qsTr("关闭后这台设备不再同步。数据仍保留在本机，其他设备上的数据不受影响。之后登录岚朵账号即可重新同步。")
        actionText: qsTr("关闭同步")
        onConfirmed: section.turnOff()
    }
}
