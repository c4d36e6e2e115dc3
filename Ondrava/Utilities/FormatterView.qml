import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Utilities

// The JSON/YAML formatter: input and result side by side, the mode pills, and a status line
// that confirms valid input or points at the mistake.
Item {
    id: root
    objectName: "formatter-view"

    required property FormatterModel model
    // Set by the floating panel, whose close button and backdrop the view then shows.
    property bool floating: false
    signal closeRequested()
    property bool copied: false
    property real trailingInset: 0

    readonly property bool usesIndent: root.model.mode === "pretty" || root.model.mode === "toJSON"
    readonly property bool inputBlank: root.model.inputBlank

    implicitWidth: 1000
    implicitHeight: 640
    focus: true

    Component.onCompleted: root.model.viewShown()

    function choose(mode) {
        if (mode === root.model.mode)
            root.model.render()
        else
            root.model.mode = mode
    }
    function copyResult() {
        root.model.copyOutput()
        root.copied = true
        if (!copiedReset.running)
            copiedReset.start()
    }
    function explain() {
        if (root.floating)
            root.closeRequested()
        root.model.askAssistant()
    }

    // Ctrl+1 to Ctrl+4: the main window's go menu has them too, so while the keyboard is in the
    // formatter its own mode keys win, and elsewhere in the window the go menu's.
    function modeIndex(event) {
        const modifiers = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.ShiftModifier | Qt.MetaModifier)
        const index = event.key - Qt.Key_1
        return modifiers === Qt.ControlModifier && index >= 0 && index < selector.modes.length ? index : -1
    }
    Keys.onShortcutOverride: (event) => {
        if (root.modeIndex(event) >= 0)
            event.accepted = true
    }
    Keys.onPressed: (event) => {
        const index = root.modeIndex(event)
        if (index < 0)
            return
        root.choose(selector.modes[index].raw)
        event.accepted = true
    }
    Keys.onEscapePressed: (event) => {
        if (root.floating)
            root.closeRequested()
        event.accepted = true
    }
    Timer {
        id: copiedReset
        interval: 1500
        onTriggered: root.copied = false
    }

    AmbientBackground {
        visible: !root.floating
    }
    AssistPanelBackground {
        anchors.fill: parent
        visible: root.floating
    }

    Column {
        anchors.fill: parent
        spacing: 0

        ToolHeader {
            id: header
            width: parent.width
            icon: "curlybraces"
            title: qsTr("JSON / YAML 格式化")
            closable: root.floating
            onCloseRequested: root.closeRequested()
            Item { width: root.trailingInset; height: 1 }
        }

        // The mode pills and the indent on the left, the actions on the right; when the window is too
        // narrow for both on one line (a floating panel on a small screen) the actions go to a line
        // of their own, so that none of them ends up outside the window.
        Item {
            id: toolbar
            readonly property bool oneLine: modes.width + actions.width + 24 <= width - 36
            width: parent.width
            height: (oneLine ? Math.max(modes.height, actions.height) : modes.height + 6 + actions.height) + 10
            Row {
                id: modes
                x: 18
                y: 5
                spacing: 6
                FormatterModeSelector {
                    id: selector
                    anchors.verticalCenter: parent.verticalCenter
                    selection: root.model.mode
                    // The floating panel's window has no go menu.
                    shortcutsEnabled: root.floating
                    onSelect: (mode) => root.choose(mode)
                }
                ComboBox {
                    id: indentPicker
                    objectName: "formatter-indent"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: root.usesIndent
                    font.pixelSize: 13
                    textRole: "text"
                    valueRole: "value"
                    model: [{ text: qsTr("缩进 2"), value: 2 }, { text: qsTr("缩进 4"), value: 4 }]
                    currentIndex: root.model.indent === 4 ? 1 : 0
                    onActivated: (index) => root.model.indent = index === 1 ? 4 : 2
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: root.usesIndent ? qsTr("缩进")
                                                  : qsTr("%1不用缩进").arg(root.model.modeTitle(root.model.mode))
                }
            }
            Row {
                id: actions
                x: Math.max(18, toolbar.width - 18 - width)
                y: toolbar.oneLine ? 5 + (Math.max(modes.height, height) - height) / 2 : 5 + modes.height + 6
                spacing: 6
                ToolButton {
                    id: copyButton
                    objectName: "formatter-copy"
                    enabled: root.model.output.length > 0
                    opacity: enabled ? 1 : 0.4
                    title: root.copied ? qsTr("已复制") : qsTr("复制结果")
                    icon: "doc.on.doc"
                    onClicked: if (enabled) root.copyResult()
                }
                ToolButton {
                    id: replaceButton
                    objectName: "formatter-replace"
                    enabled: root.model.output.length > 0
                    opacity: enabled ? 1 : 0.4
                    title: qsTr("用结果替换输入")
                    icon: "arrow.uturn.left"
                    onClicked: if (enabled) root.model.replaceInput()
                }
                ToolButton {
                    id: explainButton
                    objectName: "formatter-explain"
                    enabled: !root.model.inputEmpty
                    opacity: enabled ? 1 : 0.4
                    title: qsTr("让岚朵解释")
                    icon: "sparkles"
                    onClicked: if (enabled) root.explain()
                }
            }
        }

        Row {
            id: panes
            x: 18
            width: parent.width - 36
            height: parent.height - header.height - toolbar.height - status.height
            spacing: 10

            Column {
                width: (panes.width - panes.spacing) / 2
                height: panes.height
                spacing: 6
                Text {
                    objectName: "formatter-input-heading"
                    text: qsTr("输入（%1）").arg(root.model.kindName)
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.faint
                }
                Rectangle {
                    width: parent.width
                    height: parent.height - 24
                    radius: 12
                    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.04)
                    border.width: 1
                    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                    DeskEditor {
                        id: inputEditor
                        anchors.fill: parent
                        anchors.margins: 6
                        identifier: "formatter-input"
                        onTextChanged: root.model.input = text
                        Binding {
                            target: inputEditor
                            property: "text"
                            value: root.model.input
                        }
                    }
                }
            }
            Column {
                width: (panes.width - panes.spacing) / 2
                height: panes.height
                spacing: 6
                Text {
                    objectName: "formatter-output-heading"
                    text: qsTr("结果 · %1").arg(root.model.modeTitle(root.model.mode))
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.faint
                }
                Rectangle {
                    width: parent.width
                    height: parent.height - 24
                    radius: 12
                    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.04)
                    border.width: 1
                    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                    DeskEditor {
                        anchors.fill: parent
                        anchors.margins: 6
                        identifier: "formatter-output"
                        editable: false
                        text: root.model.output
                    }
                }
            }
        }

        Item {
            id: status
            width: parent.width
            height: statusRow.implicitHeight + 20
            Row {
                id: statusRow
                x: 18
                y: 10
                width: parent.width - 36
                spacing: 8
                Text {
                    objectName: "formatter-hint"
                    visible: root.inputBlank
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("粘贴 JSON 或 YAML，按上面选中的方式实时出结果（Ctrl+1–Ctrl+4 切换）。内容只在这台电脑上处理。")
                    font.pixelSize: 13
                    color: Theme.faint
                }
                SymbolImage {
                    visible: !root.inputBlank
                    width: 14; height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: root.model.hasFailure ? "xmark.octagon.fill" : "checkmark.circle.fill"
                    color: root.model.hasFailure ? Theme.danger : Theme.accent
                }
                Text {
                    objectName: root.model.hasFailure ? "formatter-error" : "formatter-ok"
                    visible: !root.inputBlank
                    width: parent.width - 22
                    elide: Text.ElideRight
                    text: root.model.hasFailure
                          ? root.model.failureText
                          : (root.model.working ? qsTr("请稍候…")
                                                : qsTr("合法的 %1 · %n 行", "", root.model.lineCount)
                                                  .arg(root.model.kindName))
                    font.pixelSize: 13
                    color: root.model.hasFailure ? Theme.danger : Theme.muted
                }
            }
        }
    }
}
