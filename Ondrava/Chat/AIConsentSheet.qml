import QtQuick
import Ondrava.Kit
import Ondrava.Chat

// Asks before chat content first leaves this computer. It names the model service that
// is active now and its host, since that is where the content goes.
SheetBody {
    id: root
    property string serviceName
    property string serviceHost
    signal decide(bool agree)

    objectName: "chat-consent"
    title: qsTr("开始对话前")

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        font: Theme.body
        color: Theme.ink
        text: qsTr("为了回答你的问题、替你办事，你在对话中输入的内容，以及为个性化回答附带的档案要点、记忆摘要和你发送的图片，会发送给<b>%1</b>（%2）处理并返回结果。")
              .arg(root.serviceName.replace(/&/g, "&amp;").replace(/</g, "&lt;"))
              .arg(root.serviceHost.replace(/&/g, "&amp;").replace(/</g, "&lt;"))
    }
    Column {
        spacing: 8
        width: parent.width
        Repeater {
            model: [
                { symbol: "laptopcomputer", text: qsTr("你的档案、记录与对话历史只保存在这台%1上").arg(qsTr("电脑")) },
                { symbol: "hand.raised", text: qsTr("岚朵不收集、不出售你的资料和对话，也不用于广告（仅有可在设置中关闭的匿名使用计数）") },
                { symbol: "arrow.uturn.backward", text: qsTr("可随时在「设置 → 模型」撤回同意") }
            ]
            Row {
                required property var modelData
                spacing: 8
                width: root.width - 40
                SymbolImage { width: 13; height: 13; symbol: modelData.symbol; color: Theme.inkSecondary }
                Text { width: parent.width - 21; wrapMode: Text.Wrap; text: modelData.text; font: Theme.caption; color: Theme.inkSecondary }
            }
        }
    }
    Text {
        objectName: "consent-privacy"
        text: qsTr("阅读完整隐私政策")
        font: Theme.caption
        color: Theme.accent
        Accessible.role: Accessible.Link
        Accessible.name: text
        Accessible.onPressAction: openPolicy()
        function openPolicy() {
            const failure = PrivacyPolicy.open()
            if (failure)
                Toaster.show(failure)
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.openPolicy()
        }
    }
    Row {
        spacing: 10
        topPadding: 6
        width: parent.width
        PillButton { objectName: "consent-agree"; text: qsTr("同意并继续"); primary: true; full: true; width: parent.width - refuse.width - 10; onClicked: root.decide(true) }
        PillButton { id: refuse; objectName: "consent-refuse"; text: qsTr("暂不使用"); primary: false; onClicked: root.decide(false) }
    }
}
