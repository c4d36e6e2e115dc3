import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// The bottom of the chat: draft images, the text pill and one round button that is the
// microphone, send or stop; the listening panel while voice input runs.
Item {
    id: root
    required property ChatViewModel vm
    required property SpeechInput speech
    property alias text: field.text
    signal pickImages()

    readonly property bool hasContent: field.text.replace(/^[ \t]+|[ \t]+$/g, "").length > 0 || root.vm.draftImages.length > 0
    width: parent ? parent.width : 400
    implicitHeight: speech.listening ? listening.implicitHeight : column.implicitHeight

    function takeKeyboard() { field.forceActiveFocus() }

    // Cleared first: a message that cannot be stored comes back into the field.
    function sendNow() {
        const text = field.text
        field.text = ""
        root.vm.send(text)
    }

    ChatImageIntake { id: intake }

    Column {
        id: column
        visible: !root.speech.listening
        width: parent.width
        padding: 10
        leftPadding: 14
        rightPadding: 14
        spacing: 8

        ListView {
            objectName: "chat-draft-strip"
            visible: root.vm.draftImages.length > 0
            orientation: ListView.Horizontal
            width: parent.width - 28
            height: 64
            spacing: 8
            model: root.vm.draftImages
            delegate: Item {
                required property int index
                required property string modelData
                width: 64; height: 64
                objectName: "chat-draft-image"
                Accessible.name: qsTr("待发的第 %1 张图片").arg(index + 1)
                LocalImage { name: modelData; size: 64 }
                IconButton {
                    objectName: "chat-draft-remove"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    icon: "xmark"; label: qsTr("移除第 %1 张图片").arg(index + 1); size: 10
                    onClicked: root.vm.removeDraftImage(index)
                }
            }
        }

        // What holds the chat up, by the text being written: a store that cannot be written,
        // or a service that has gone quiet (wait longer, or stop the reply).
        Rectangle {
            objectName: "chat-store-problem"
            visible: root.vm.storeProblem.length > 0
            width: parent.width - 28
            height: problemText.implicitHeight + 20
            radius: 14
            color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.1)
            Text {
                id: problemText
                x: 14; y: 10
                width: parent.width - 52
                wrapMode: Text.Wrap
                text: root.vm.storeProblem
                font: Theme.caption
                color: Theme.danger
            }
            IconButton {
                objectName: "chat-store-problem-close"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                icon: "xmark"; label: qsTr("关闭"); size: 10; tint: Theme.danger
                onClicked: root.vm.dismissStoreProblem()
            }
        }
        Rectangle {
            objectName: "chat-stalled"
            visible: root.vm.stalled
            width: parent.width - 28
            height: stalledRow.implicitHeight + 20
            radius: 14
            color: Theme.glassFill
            border.color: Theme.glassRim
            Row {
                id: stalledRow
                x: 14; y: 10
                width: parent.width - 28
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - waitButton.width - stopWaiting.width - 16
                    wrapMode: Text.Wrap
                    text: qsTr("模型服务已经 %n 秒没有回应了。", "", root.vm.stallSeconds)
                    font: Theme.caption
                    color: Theme.ink
                }
                PillButton { id: waitButton; objectName: "chat-wait-longer"; text: qsTr("再等等"); primary: true; onClicked: root.vm.waitLonger() }
                PillButton { id: stopWaiting; objectName: "chat-stop-waiting"; text: qsTr("停止"); primary: false; onClicked: root.vm.stop() }
            }
        }

        Row {
            spacing: 10
            width: parent.width - 28
            Rectangle {
                width: parent.width - 58
                height: Math.max(48, field.implicitHeight + 2,
                                 placeholder.visible ? placeholder.implicitHeight + field.topPadding + field.bottomPadding + 2 : 0)
                radius: 24
                color: Theme.glassFill
                border.color: Theme.glassRim
                IconButton {
                    id: photo
                    objectName: "chat-photo"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    x: 6
                    icon: "photo"; label: qsTr("图片"); tint: Theme.inkSecondary; size: 17
                    onClicked: {
                        if (root.vm.draftImages.length >= root.vm.maxImages) {
                            Toaster.show(qsTr("一次最多发送 %1 张图片").arg(root.vm.maxImages))
                            return
                        }
                        if (root.vm.visionSupported === false)
                            Toaster.show(qsTr("当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务"))
                        root.pickImages()
                    }
                }
                ScrollView {
                    anchors.left: photo.right
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    TextArea {
                        id: field
                        objectName: "问点什么，或让我帮你做点什么"
                        Accessible.name: qsTr("输入消息")
                        Accessible.description: placeholder.text
                        wrapMode: TextArea.Wrap
                        font: Theme.body
                        color: Theme.ink
                        selectionColor: Theme.accent
                        background: null
                        topPadding: 12; bottomPadding: 12; rightPadding: 12
                        Keys.onReturnPressed: event => {
                            event.accepted = true
                            if (event.modifiers & Qt.ShiftModifier) {
                                field.insert(field.cursorPosition, "\n")
                            } else if (field.text.trim().length > 0 || root.vm.draftImages.length > 0) {
                                root.sendNow()
                            }
                        }
                        // Wrapped rather than cut: a narrow column leaves the English one a line too short.
                        Text {
                            id: placeholder
                            objectName: "chat-placeholder"
                            visible: field.length === 0 && field.preeditText.length === 0
                            x: field.leftPadding
                            y: field.topPadding
                            width: field.width - field.leftPadding - field.rightPadding
                            text: qsTr("问点什么，或让我帮你做点什么")
                            font: field.font
                            color: Theme.inkFaint
                            wrapMode: Text.Wrap
                        }
                        Keys.onEnterPressed: event => Keys.returnPressed(event)
                        Keys.onPressed: event => {
                            if (event.matches(StandardKey.Paste) && intake.clipboardHasImage()) {
                                const refusal = intake.clipboardRefusal()
                                if (refusal.length > 0) {
                                    Toaster.show(refusal)
                                    event.accepted = true
                                    return
                                }
                                const names = intake.pasteClipboard()
                                if (names.length > 0) {
                                    root.vm.addDraftImages(names)
                                    event.accepted = true
                                }
                            }
                        }
                    }
                }
            }

            Item {
                width: 48; height: 48
                anchors.bottom: parent.bottom
                StopButton {
                    visible: root.vm.busy && !root.hasContent
                    onClicked: root.vm.stop()
                }
                PressStyle {
                    objectName: "chat-send"
                    implicitWidth: 48; implicitHeight: 48
                    visible: root.hasContent
                    Accessible.name: qsTr("发送")
                    Rectangle { anchors.fill: parent; radius: 24; color: Theme.accent }
                    SymbolImage { anchors.centerIn: parent; width: 17; height: 17; symbol: "arrow.up"; color: Theme.onAccent }
                    onClicked: root.sendNow()
                }
                PressStyle {
                    objectName: "chat-mic"
                    implicitWidth: 48; implicitHeight: 48
                    visible: !root.vm.busy && !root.hasContent
                    Accessible.name: qsTr("语音输入")
                    Glass { anchors.fill: parent; radius: 24 }
                    SymbolImage { anchors.centerIn: parent; width: 17; height: 17; symbol: "mic.fill"; color: Theme.ink }
                    onClicked: { field.focus = false; root.speech.start() }
                }
            }
        }
    }

    Column {
        id: listening
        visible: root.speech.listening
        width: parent.width
        spacing: 14
        topPadding: 16
        bottomPadding: 16
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Theme.body
            color: root.speech.partial.length > 0 ? Theme.ink : Theme.inkSecondary
            text: root.speech.partial.length > 0 ? root.speech.partial : qsTr("正在听…")
        }
        PressStyle {
            objectName: "chat-voice-orb"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 72 * (1 + 0.12 * root.speech.level); implicitHeight: implicitWidth
            Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.accent }
            SymbolImage { anchors.centerIn: parent; width: 24; height: 24; symbol: "waveform"; color: Theme.onAccent }
            onClicked: root.speech.stop()
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("取消"); font: Theme.caption; color: Theme.inkSecondary
            TapHandler { onTapped: root.speech.cancel() }
        }
    }
}
