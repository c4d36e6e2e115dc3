import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.QuickAsk

// The quick-ask panel's content: the question field, the selection it goes with, notices, the
// panel's own conversation and the key hints. Everything shown is the controller's state.
Item {
    id: root
    objectName: "quickask"

    property QuickAskController controller: null
    readonly property ChatViewModel vm: controller ? controller.vm : null
    readonly property bool selectionAttached: !!controller && controller.includeSelection
                                              && controller.contextText !== null && controller.contextText !== undefined
    readonly property bool canSend: !!controller && (controller.input.trim().length > 0 || selectionAttached)
    readonly property bool replying: !!vm && vm.busy
    readonly property bool stopShown: replying && !canSend
    readonly property bool conversationShown: !!controller && controller.hasConversation && !!vm
    // 1 reading, 2 chip, 3 accessibility hint, 4 no-selection note, 0 nothing.
    readonly property int selectionRow: !controller ? 0
        : controller.capturing ? 1
        : selectionAttached ? 2
        : !controller.trusted && !controller.hintDismissed && !controller.hasConversation ? 3
        : controller.contextAppName && !controller.hasConversation ? 4 : 0

    function focusField() { field.forceActiveFocus() }

    Component.onCompleted: focusField()
    Connections {
        target: root.controller
        function onFocusRequested() { root.focusField() }
        function onCapturingChanged() { if (!root.controller.capturing) root.focusField() }
    }

    AssistPanelBackground { anchors.fill: parent }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Question row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 18; Layout.bottomMargin: 12
            spacing: 12

            SymbolImage {
                id: sparkle
                Layout.preferredWidth: 20; Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignTop
                symbol: "sparkles"
                color: Theme.accent
                SequentialAnimation on opacity {
                    running: root.replying
                    loops: Animation.Infinite
                    onRunningChanged: if (!running) sparkle.opacity = 1
                    NumberAnimation { to: 0.35; duration: 600 }
                    NumberAnimation { to: 1; duration: 600 }
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(field.implicitHeight, 4 * 27 + 8)
                TextArea {
                    id: field
                    objectName: "quickask-input"
                    font.pixelSize: 20
                    color: Theme.ink
                    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
                    wrapMode: TextEdit.Wrap
                    background: null
                    padding: 0
                    text: root.controller ? root.controller.input : ""
                    onTextChanged: if (root.controller && root.controller.input !== text) root.controller.input = text
                    Keys.onReturnPressed: event => root.returnPressed(event)
                    Keys.onEnterPressed: event => root.returnPressed(event)

                    Text {
                        objectName: "quickask-placeholder"
                        visible: field.text.length === 0
                        text: root.selectionAttached ? qsTr("想对选中的内容做什么？直接回车就是「帮我看看」")
                                                     : qsTr("问岚朵，或让它帮你办件事")
                        font.pixelSize: 20
                        color: Theme.inkTertiary
                        elide: Text.ElideRight
                        width: field.width
                    }
                }
            }

            StopButton {
                objectName: "quickask-stop"
                visible: root.stopShown
                size: 34
                glass: false
                Layout.alignment: Qt.AlignTop
                onClicked: if (root.vm) root.vm.stop()
            }
            PressStyle {
                objectName: "quickask-send"
                visible: !root.stopShown
                enabled: root.canSend
                opacity: root.canSend ? 1 : 0.4
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34; implicitHeight: 34
                Accessible.name: qsTr("发送（↩）")
                onClicked: root.controller.submit()
                Rectangle {
                    anchors.fill: parent
                    radius: 17
                    color: root.canSend ? Theme.accent : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                }
                SymbolImage {
                    anchors.centerIn: parent
                    width: 14; height: 14
                    symbol: "arrow.up"
                    color: root.canSend ? Theme.onAccent : Theme.ink
                }
            }
        }

        // Model notice.
        PressStyle {
            objectName: "quickask-model-notice"
            visible: !!root.controller && !root.controller.hasApiKey
            Layout.fillWidth: true
            Layout.leftMargin: 18; Layout.rightMargin: 18; Layout.bottomMargin: 10
            implicitHeight: noticeRow.implicitHeight + 18
            onClicked: root.controller.openModelSettings()
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10)
            }
            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.leftMargin: 14; anchors.rightMargin: 14
                spacing: 8
                SymbolImage { Layout.preferredWidth: 12; Layout.preferredHeight: 12; symbol: "key"; color: Theme.accent }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("先在设置里配置模型 API Key，就可以开始对话了")
                    font: Theme.caption
                    color: Theme.accent
                    elide: Text.ElideRight
                }
                SymbolImage { Layout.preferredWidth: 11; Layout.preferredHeight: 11; symbol: "arrow.right"; color: Theme.accent }
            }
        }

        // Reading the selection.
        RowLayout {
            objectName: "quickask-reading"
            visible: root.selectionRow === 1
            Layout.fillWidth: true
            Layout.leftMargin: 22; Layout.rightMargin: 22; Layout.bottomMargin: 12
            spacing: 8
            BusyIndicator { Layout.preferredWidth: 16; Layout.preferredHeight: 16; running: parent.visible }
            Text {
                Layout.fillWidth: true
                text: qsTr("正在读取选中的文字…")
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }

        // The selection that goes with the question.
        Item {
            objectName: "quickask-selection"
            visible: root.selectionRow === 2
            Layout.fillWidth: true
            Layout.leftMargin: 18; Layout.rightMargin: 18; Layout.bottomMargin: 12
            implicitHeight: chipRow.implicitHeight + 20
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.045)
            }
            RowLayout {
                id: chipRow
                anchors.fill: parent
                anchors.margins: 10
                anchors.leftMargin: 12; anchors.rightMargin: 12
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 3
                    Layout.fillHeight: true
                    radius: 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    Text {
                        objectName: "quickask-selection-title"
                        Layout.fillWidth: true
                        text: root.controller && root.controller.contextAppName
                              ? qsTr("来自「%1」的选中文字").arg(root.controller.contextAppName)
                              : qsTr("选中的文字")
                        font: Theme.small
                        color: Theme.inkTertiary
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.controller && root.controller.contextText ? root.controller.contextText.trim() : ""
                        font: Theme.caption
                        color: Theme.inkSecondary
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                }
                PressStyle {
                    objectName: "quickask-remove-selection"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 22; implicitHeight: 22
                    Accessible.name: qsTr("不带这段文字")
                    onClicked: root.controller.includeSelection = false
                    Rectangle { anchors.fill: parent; radius: 11; color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06) }
                    SymbolImage { anchors.centerIn: parent; width: 10; height: 10; symbol: "xmark"; color: Theme.inkTertiary }
                }
            }
        }

        // Accessibility is off: the selection cannot be read.
        RowLayout {
            objectName: "quickask-hint"
            visible: root.selectionRow === 3
            Layout.fillWidth: true
            Layout.leftMargin: 22; Layout.rightMargin: 22; Layout.bottomMargin: 12
            spacing: 8
            SymbolImage { Layout.preferredWidth: 12; Layout.preferredHeight: 12; symbol: "text.cursor"; color: Theme.inkTertiary }
            Text {
                Layout.fillWidth: true
                text: qsTr("开启辅助功能后，会自动带上你在其他 App 里选中的文字")
                font: Theme.caption
                color: Theme.inkSecondary
                elide: Text.ElideRight
            }
            Text {
                objectName: "quickask-hint-open"
                text: qsTr("去开启")
                font.pixelSize: 13; font.weight: Font.Medium
                color: Theme.accent
                TapHandler { onTapped: root.controller.openPermissions() }
            }
            PressStyle {
                objectName: "quickask-hint-dismiss"
                implicitWidth: 18; implicitHeight: 18
                Accessible.name: qsTr("不再提示")
                onClicked: root.controller.hintDismissed = true
                SymbolImage { anchors.centerIn: parent; width: 9; height: 9; symbol: "xmark"; color: Theme.inkTertiary }
            }
        }

        // Nothing selected in the application in front.
        RowLayout {
            objectName: "quickask-no-selection"
            visible: root.selectionRow === 4
            Layout.fillWidth: true
            Layout.leftMargin: 22; Layout.rightMargin: 22; Layout.bottomMargin: 12
            spacing: 6
            SymbolImage { Layout.preferredWidth: 11; Layout.preferredHeight: 11; symbol: "app.dashed"; color: Theme.inkTertiary }
            Text {
                Layout.fillWidth: true
                text: root.controller && root.controller.contextAppName
                      ? qsTr("在「%1」中 · 没有选中文字").arg(root.controller.contextAppName) : ""
                font: Theme.caption
                color: Theme.inkTertiary
                elide: Text.ElideRight
            }
        }

        // The conversation.
        Hairline {
            visible: root.conversationShown
            Layout.fillWidth: true
            Layout.leftMargin: 18; Layout.rightMargin: 18
            opacity: 0.5
        }
        ScrollView {
            objectName: "quickask-consent"
            visible: root.conversationShown && root.vm.pendingConsent !== undefined && root.vm.pendingConsent !== null
            Layout.fillWidth: true
            Layout.fillHeight: true
            AIConsentSheet {
                width: parent ? parent.width : 0
                serviceName: root.vm ? (root.vm.consentService.name ?? "") : ""
                serviceHost: root.vm ? (root.vm.consentService.host ?? "") : ""
                onDecide: agree => root.vm.resolveConsent(agree)
            }
        }
        Loader {
            active: root.conversationShown && (root.vm.pendingConsent === undefined || root.vm.pendingConsent === null)
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: QuickAskMessages {
                vm: root.vm
                controller: root.controller
                language: KitText.language
            }
        }

        Item { Layout.fillWidth: true; Layout.fillHeight: !root.conversationShown }

        // Key hints and the way to the main window.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 24
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.03)
            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 22; anchors.rightMargin: 22
                spacing: 14
                Repeater {
                    model: [["↩", qsTr("发送")], ["⇧↩", qsTr("换行")], ["Esc", qsTr("关闭")]]
                    delegate: Row {
                        required property var modelData
                        spacing: 4
                        Text { text: modelData[0]; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.inkSecondary }
                        Text { text: modelData[1]; font: Theme.small; color: Theme.inkTertiary }
                    }
                }
                Item { Layout.fillWidth: true }
                PressStyle {
                    objectName: "quickask-new"
                    visible: root.conversationShown
                    enabled: !root.replying
                    opacity: enabled ? 1 : 0.4
                    implicitWidth: newRow.implicitWidth; implicitHeight: newRow.implicitHeight
                    onClicked: root.controller.newConversation()
                    Row {
                        id: newRow
                        spacing: 4
                        SymbolImage { width: 13; height: 13; symbol: "square.and.pencil"; color: Theme.inkSecondary }
                        Text { text: qsTr("新对话"); font: Theme.caption; color: Theme.inkSecondary }
                    }
                }
                PressStyle {
                    objectName: "quickask-continue"
                    visible: root.conversationShown
                    implicitWidth: continueRow.implicitWidth; implicitHeight: continueRow.implicitHeight
                    onClicked: root.controller.continueInMainWindow()
                    Row {
                        id: continueRow
                        spacing: 4
                        Text { text: qsTr("在主窗口继续"); font.pixelSize: 13; font.weight: Font.Medium; color: Theme.accent }
                        Text { text: "Ctrl+↩"; font: Theme.small; color: Theme.inkTertiary }
                    }
                }
            }
        }
    }

    function returnPressed(event) {
        event.accepted = true
        if (event.isAutoRepeat)
            return
        if (event.modifiers & Qt.ShiftModifier) {
            field.insert(field.cursorPosition, "\n")
        } else if (event.modifiers & Qt.ControlModifier) {
            root.controller.continueInMainWindow()
        } else {
            root.controller.submit()
        }
    }
}
