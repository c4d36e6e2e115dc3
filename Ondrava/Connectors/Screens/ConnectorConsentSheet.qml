import QtQuick
import Ondrava.Kit

// What a connection reads, writes and sends, asked before it is first switched on. Closing the
// sheet is the way to decline.
SheetBody {
    id: sheet

    property string name
    property var notes: []
    signal decide(bool accept)

    title: qsTr("连接「%1」").arg(sheet.name)

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: sheet.notes
            delegate: NoteLine {
                required property string modelData
                width: parent ? parent.width : 0
                symbol: "checkmark.circle"
                text: modelData
            }
        }
        NoteLine {
            width: parent.width
            symbol: "arrow.uturn.backward"
            text: qsTr("随时可以在 我的 → 分身 → 连接器 里关闭")
        }
    }
    Text {
        objectName: "connector-privacy-link"
        text: privacy.visible ? qsTr("收起隐私说明") : qsTr("阅读完整隐私政策")
        font: Theme.caption
        color: Theme.accent
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: privacy.visible = !privacy.visible
        }
    }
    Text {
        id: privacy
        objectName: "connector-privacy-text"
        visible: false
        width: parent.width
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.inkSecondary
        text: qsTr("岚朵把你的记录保存在这台电脑的本地数据库里。连接器和数据来源只读取你选的文件夹：通讯录、任务列表和日历都在你自己的文件夹里，岚朵不另外保存、不同步其中的内容。只有在对话需要时，读到的内容（例如联系人的电话、提醒的标题、日程的标题、时间和地点）才会发给你在设置里选择的模型服务；不会发给其他地方。这些开关只保存在这台设备上，随时可以关闭，也可以在设置里换一个文件夹。")
    }
    PillButton {
        objectName: "connector-consent-ok"
        text: qsTr("继续")
        primary: true
        full: true
        width: parent.width
        onClicked: sheet.decide(true)
    }
}
