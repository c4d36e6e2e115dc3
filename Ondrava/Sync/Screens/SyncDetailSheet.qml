import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// "同步详情" or "待上传的内容" over one snapshot of the engine's database.
SheetBody {
    id: root

    required property SyncScreens services
    property string kind: "status"
    readonly property SyncDetailModel model: detail

    title: detail.title

    SyncDetailModel {
        id: detail
        services: root.services
        kind: root.kind
    }
    Component.onCompleted: detail.open()

    component KindList: GlassGroup {
        id: list
        property var entries: []
        property string emptyText
        ListRow {
            visible: list.entries.length === 0
            width: parent.width
            // The counts are read on a worker; until they arrive nothing is said to be empty.
            title: detail.loading ? qsTr("正在统计…") : list.emptyText
        }
        Repeater {
            model: list.entries
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                Hairline { width: parent.width; inset: 20; visible: entry.index > 0 }
                ListRow {
                    width: parent.width
                    title: entry.modelData.label
                    trailing: entry.modelData.count
                }
            }
        }
    }

    // Status.
    Column {
        width: parent.width
        visible: root.kind !== "outbox"
        spacing: 10
        GlassGroup {
            x: -16
            width: parent.width + 32
            ListRow { objectName: "detail-now"; width: parent.width; title: qsTr("当前"); subtitle: detail.statusLine }
            Hairline { width: parent.width; inset: 20 }
            ListRow {
                objectName: "detail-circle"
                width: parent.width
                title: qsTr("同步圈编号")
                subtitle: qsTr("同一账号的各台设备应当相同")
                trailing: detail.circleNumber
            }
            Hairline { width: parent.width; inset: 20 }
            ListRow { objectName: "detail-batches"; width: parent.width; title: qsTr("已合并的修改批次"); trailing: detail.loading ? "…" : detail.batches }
            Hairline { width: parent.width; inset: 20 }
            ListRow { objectName: "detail-images"; width: parent.width; title: qsTr("还没下载的图片"); trailing: detail.loading ? "…" : detail.missingImages }
            Hairline { width: parent.width; inset: 20; visible: tooLarge.visible }
            ListRow {
                id: tooLarge
                objectName: "detail-too-large"
                width: parent.width
                visible: detail.tooLargeImages !== ""
                title: detail.tooLargeImages
                subtitle: qsTr("同步服务器不收这么大的图片，它们只留在这台设备上")
            }
            Hairline { width: parent.width; inset: 20 }
            ListRow {
                objectName: "detail-waiting"
                width: parent.width
                title: qsTr("等关联记录到达的")
                subtitle: qsTr("比如证件先到了、它的主人还没到")
                trailing: detail.loading ? "…" : detail.waitingRefs
            }
        }
        SectionTitle { x: -16; width: parent.width + 32; text: qsTr("本机已同步的记录") }
        KindList {
            objectName: "detail-records"
            x: -16
            width: parent.width + 32
            entries: detail.records
            emptyText: qsTr("还没有收到任何记录。如果其他设备上有数据，请在那台设备上打开岚朵，等它把数据上传完。")
        }
        SectionTitle { x: -16; width: parent.width + 32; text: qsTr("同步卡住了") }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("比如移除一直显示「正在移除」、或一直提示同步密钥正在更新。重建会用这台设备的数据建一个新的同步圈，同一账号的其他设备会自动跟过来，各自的数据都会保留。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        PillButton {
            objectName: "detail-rebuild"
            text: detail.rebuilding ? qsTr("正在重建…") : qsTr("重建同步圈")
            primary: false
            full: true
            enabled: !detail.rebuilding
            onClicked: confirmRebuild.isPresented = true
        }
    }
    // Outbox.
    Column {
        width: parent.width
        visible: root.kind === "outbox"
        spacing: 10
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("这些修改已经保存在本机，联网后会自动上传到你的其他设备。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        KindList {
            objectName: "detail-outbox"
            x: -16
            width: parent.width + 32
            entries: detail.outbox
            emptyText: qsTr("没有待上传的修改")
        }
    }
    SyncConfirmSheet {
        id: confirmRebuild
        objectName: "rebuild-sheet"
        question: qsTr("用这台设备的数据重建同步圈？同一账号的其他设备会自动跟过来；没登录账号、用二维码加入的设备需要重新扫码加入。")
        actionText: qsTr("重建同步圈")
        destructive: false
        onConfirmed: detail.rebuild()
    }
}
