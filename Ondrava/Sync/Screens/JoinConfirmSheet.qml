import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// Joining the circle of an opened pairing link: replace or merge this device's records, or
// a plain join when it has none; then the joined state.
SheetBody {
    id: root

    required property JoinConfirmModel model
    signal closeRequested()

    implicitWidth: 480
    title: model.title
    Component.onCompleted: model.appeared()
    Connections {
        target: root.model
        function onCloseRequested() { root.closeRequested() }
    }

    component OptionCard: Column {
        property string heading
        property string body
        width: parent ? parent.width : 0
        topPadding: 8
        spacing: 4
        Text { width: parent.width; wrapMode: Text.Wrap; text: parent.heading; font: Theme.bodyMedium; color: Theme.ink }
        Text { width: parent.width; wrapMode: Text.Wrap; text: parent.body; font: Theme.caption; color: Theme.inkSecondary }
    }

    JoinedState {
        visible: root.model.joinedNote !== ""
        width: parent.width
        detail: qsTr("这台设备已加入同步圈")
    }
    Item {
        visible: root.model.working
        width: parent.width
        height: loading.implicitHeight + 10
        LoadingState {
            id: loading
            objectName: "join-sync-loading"
            y: 10
            width: parent.width
            size: "card"
            title: qsTr("正在加入同步圈")
            detail: qsTr("正在下载同步圈的数据，可能需要一会儿")
        }
    }
    Column {
        id: choices
        objectName: "join-choices"
        visible: root.model.joinedNote === "" && !root.model.working
        width: parent.width
        spacing: 10
        readonly property bool withData: root.model.hasData === true && !root.model.alreadyIn

        Text {
            objectName: "join-circle-number"
            visible: !root.model.alreadyIn
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("同步圈编号 %1").arg(root.model.circleNumber)
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            visible: root.model.note !== "" && !root.model.alreadyIn
            width: parent.width
            wrapMode: Text.Wrap
            text: root.model.note
            font: Theme.caption
            color: Theme.inkSecondary
        }
        // Already in this circle.
        Text {
            objectName: "join-already-in"
            visible: root.model.alreadyIn
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("这台设备已经在这个同步圈里了。")
            font: Theme.body
            color: Theme.ink
        }
        PillButton {
            objectName: "join-ok"
            visible: root.model.alreadyIn
            text: qsTr("好")
            full: true
            onClicked: root.model.cancel()
        }
        Text {
            visible: !root.model.alreadyIn
            width: parent.width
            wrapMode: Text.Wrap
            text: choices.withData ? qsTr("加入同步圈后，这台设备上原有的数据怎么处理？")
                                   : qsTr("加入后，同步圈里的数据会下载到这台设备，之后在任何一台设备上的修改都会同步过来。")
            font: Theme.body
            color: Theme.ink
        }
        Text {
            objectName: "join-other-circle"
            visible: !root.model.alreadyIn && root.model.inOtherCircle
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("这台设备目前在另一个同步圈里，加入后将离开原来的同步圈。")
            font: Theme.caption
            color: Theme.warning
        }
        // Records of its own: replace (recommended) or merge.
        Column {
            visible: choices.withData
            width: parent.width
            spacing: 10
            OptionCard {
                heading: qsTr("用同步圈的数据替换本机数据（推荐）")
                body: qsTr("这台设备上现有的档案、记忆、对话和记录会被删除，换成同步圈里的数据。只影响这台设备，同步圈里其他设备的数据不会被删。")
            }
            PillButton {
                objectName: "join-replace"
                text: qsTr("替换本机数据")
                full: true
                onClicked: root.model.join(false)
            }
            OptionCard {
                heading: qsTr("合并两边的数据")
                body: qsTr("这台设备上的数据会加入同步圈，和其他设备的数据放在一起。两边各自录过的同一个人、同一份证件会出现两条，需要你手动删掉重复的。")
            }
            PillButton {
                objectName: "join-merge"
                text: qsTr("合并")
                primary: false
                full: true
                onClicked: root.model.join(true)
            }
            PillButton {
                objectName: "join-cancel"
                text: qsTr("取消")
                primary: false
                full: true
                onClicked: root.model.cancel()
            }
        }
        // No records of its own, or not checked yet.
        Column {
            visible: !root.model.alreadyIn && !choices.withData
            width: parent.width
            spacing: 10
            Row {
                spacing: 6
                SymbolImage { width: 13; height: 13; symbol: "lock"; color: Theme.inkSecondary; anchors.verticalCenter: parent.verticalCenter }
                Text { text: qsTr("数据端到端加密传输，服务器无法读取"); font: Theme.caption; color: Theme.inkSecondary }
            }
            Row {
                width: parent.width
                topPadding: 6
                spacing: 10
                PillButton {
                    id: cancelPlain
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.model.cancel()
                }
                PillButton {
                    objectName: "join-plain"
                    width: parent.width - cancelPlain.width - 10
                    text: qsTr("加入")
                    enabled: root.model.hasData !== undefined
                    onClicked: root.model.join(false)
                }
            }
        }
    }
}
