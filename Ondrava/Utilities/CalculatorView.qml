import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Utilities

// The calculator: the expression field with its live result and steps, the keypad and the
// tape. The main window shows it as a screen; the calculator's floating panel as a panel.
Item {
    id: root
    objectName: "calculator-view"

    required property CalculatorModel model
    // Set by the floating panel, whose close button and backdrop the view then shows.
    property bool floating: false
    signal closeRequested()
    property bool copied: false
    // Set by the main window: its header controls lie over the screen's top right.
    property real trailingInset: 0

    implicitWidth: 760
    implicitHeight: 620

    Component.onCompleted: field.forceActiveFocus()

    function focusField() { field.forceActiveFocus() }
    function commit() {
        root.model.commitInput()
        focusField()
    }
    function pressKey(text) {
        root.model.press(text)
        focusField()
    }
    function copyResult() {
        if (!root.model.copyResult())
            return false
        root.copied = true
        // A later copy leaves the first one's reset in place.
        if (!copiedReset.running)
            copiedReset.start()
        return true
    }
    function askAssistant() {
        if (root.floating)
            root.closeRequested()
        root.model.askAssistant()
    }

    // Beside the whole title: what the header leaves after the window's controls (and the row's
    // spacing before them).
    readonly property bool controlsInHeader: header.trailingRoom - 8 - root.trailingInset >= controlsLineWidth
    readonly property real controlsLineWidth: {
        let total = -controls.spacing
        for (let i = 0; i < controls.children.length; ++i)
            total += controls.children[i].width + controls.spacing
        return total
    }

    Flow {
        id: controls
        parent: root.controlsInHeader ? headerSlot : belowSlot
        width: root.controlsInHeader ? root.controlsLineWidth : belowSlot.width
        spacing: 8

        Segmented {
            id: angle
            objectName: "calc-angle"
            // Two halves as wide as the longer word and a little room: the header is short of
            // space beside the chat, and the English words are twice the Chinese ones.
            width: 2 * (Math.max(degreesWord.advanceWidth, radiansWord.advanceWidth) + 16) + 6
            options: [{"label": degreesWord.text, "value": true}, {"label": radiansWord.text, "value": false}]
            TextMetrics { id: degreesWord; font: Theme.caption; text: qsTr("角度") }
            TextMetrics { id: radiansWord; font: Theme.caption; text: qsTr("弧度") }
            selected: root.model.degrees
            onSelect: (value) => root.model.degrees = value
            ToolTip.visible: angleHover.hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("三角函数按角度还是弧度算；写了 ° 的总按角度")
            HoverHandler { id: angleHover }
        }
        // Each button is centred on the angle switch's height, which a flow does not do itself.
        Item {
            width: grouping.width
            height: angle.height
            ToolButton {
                id: grouping
                objectName: "calc-grouping"
                anchors.verticalCenter: parent.verticalCenter
                title: root.model.grouping ? qsTr("千分位 ✓") : qsTr("千分位")
                onClicked: root.model.grouping = !root.model.grouping
            }
        }
        Item {
            width: scientific.width
            height: angle.height
            ToolButton {
                id: scientific
                objectName: "calc-scientific"
                anchors.verticalCenter: parent.verticalCenter
                title: root.model.scientific ? qsTr("科学 ✓") : qsTr("科学")
                icon: "function"
                onClicked: root.model.scientific = !root.model.scientific
            }
        }
        Item {
            width: copy.width
            height: angle.height
            ToolButton {
                id: copy
                objectName: "calc-copy"
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.model.hasResult
                opacity: enabled ? 1 : 0.4
                title: root.copied ? qsTr("已复制") : qsTr("复制结果")
                icon: "doc.on.doc"
                help: qsTr("复制结果（没有选中文字时 Ctrl+C）")
                onClicked: if (enabled) root.copyResult()
            }
        }
        Item {
            width: ask.width
            height: angle.height
            ToolButton {
                id: ask
                objectName: "calc-ask"
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.model.hasResult || root.model.hasError
                opacity: enabled ? 1 : 0.4
                title: qsTr("问岚朵")
                icon: "sparkles"
                onClicked: if (enabled) root.askAssistant()
            }
        }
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
            icon: "plus.forwardslash.minus"
            title: qsTr("计算器")
            closable: root.floating
            onCloseRequested: root.closeRequested()

            // The controls' place while they fit beside the whole title; the header keeps their
            // height without them, so what wraps below starts clear of the window's toolbar.
            Item {
                id: headerSlot
                width: root.controlsInHeader ? controls.width : 1 // a row skips what has no width
                height: root.controlsInHeader ? controls.height : angle.height
            }
            // The main window's header controls lie over the screen's top right.
            Item { width: root.trailingInset; height: 1 }
        }
        // Their place below the title when the column is too narrow for both (beside the chat),
        // where they wrap.
        Item {
            id: belowSlot
            x: 18
            width: parent.width - 36
            height: root.controlsInHeader ? 0 : controls.height + 8
        }

        Row {
            width: parent.width
            height: parent.height - header.height - belowSlot.height
            leftPadding: 18
            rightPadding: 18
            bottomPadding: 16
            spacing: 16

            Column {
                id: working
                width: Math.max(380, parent.width - 36 - 16 * 2 - 1 - 270)
                height: parent.height - 16
                spacing: 12

                TextField {
                    id: field
                    objectName: "calc-input"
                    width: parent.width
                    text: root.model.input
                    placeholderText: qsTr("输入算式，如 12*(3+4)/5、2^10、sin(30°)")
                    font.pixelSize: 22
                    font.family: Theme.monospaceFamily
                    color: Theme.ink
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 12
                    bottomPadding: 12
                    background: Rectangle {
                        radius: 12
                        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.05)
                    }
                    onTextEdited: root.model.editInput(text)
                    onAccepted: root.commit()
                    // Ctrl+C copies the result while nothing is selected.
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_C && event.modifiers === Qt.ControlModifier
                                && field.selectedText === "" && root.copyResult())
                            event.accepted = true
                    }
                }

                Item {
                    width: parent.width
                    height: 40
                    TextEdit {
                        objectName: "calc-result"
                        visible: root.model.hasResult
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        readOnly: true
                        selectByMouse: true
                        text: "= " + root.model.result
                        font.pixelSize: Math.max(15, Math.min(30, 30 * parent.width / Math.max(1, resultMetrics.width)))
                        font.weight: Font.DemiBold
                        color: Theme.accent
                        TextMetrics {
                            id: resultMetrics
                            font.pixelSize: 30
                            font.weight: Font.DemiBold
                            text: "= " + root.model.result
                        }
                    }
                    Text {
                        objectName: "calc-error"
                        visible: !root.model.hasResult && root.model.hasError
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.error
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: root.model.incomplete ? Theme.faint : Theme.danger
                    }
                    Text {
                        objectName: "calc-placeholder"
                        visible: !root.model.hasResult && !root.model.hasError
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("结果会在这里实时出现")
                        font.pixelSize: 13
                        color: Theme.faint
                    }
                }

                Column {
                    objectName: "calc-steps"
                    visible: root.model.steps.length >= 3
                    width: parent.width
                    spacing: 6
                    Text {
                        text: qsTr("计算过程")
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.faint
                    }
                    Flickable {
                        width: parent.width
                        height: Math.min(150, stepLines.implicitHeight)
                        contentHeight: stepLines.implicitHeight
                        clip: true
                        ScrollBar.vertical: ScrollBar {}
                        Column {
                            id: stepLines
                            width: parent.width
                            spacing: 4
                            Repeater {
                                model: root.model.steps
                                TextEdit {
                                    required property string modelData
                                    required property int index
                                    width: stepLines.width
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAnywhere
                                    text: index === 0 ? modelData : "= " + modelData
                                    font.pixelSize: 14
                                    font.family: Theme.monospaceFamily
                                    color: index === root.model.steps.length - 1 ? Theme.ink : Theme.muted
                                }
                            }
                        }
                    }
                }

                Item {
                    width: 1
                    height: Math.max(0, working.height - y - keypad.height - 12)
                    // The keypad sits at the bottom of the column.
                }

                CalculatorKeypad {
                    id: keypad
                    objectName: "calc-keypad"
                    width: parent.width
                    scientific: root.model.scientific
                    onKey: (text) => root.pressKey(text)
                    onEquals: root.commit()
                }
            }

            Rectangle {
                width: 1
                height: parent.height - 16
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
            }

            CalculatorTape {
                width: 270
                height: parent.height - 16
                model: root.model
            }
        }
    }
}
