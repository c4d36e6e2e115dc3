import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Utilities

// The Markdown editor beside its preview, with a full-width preview, the HTML copy and the
// hand-off to the assistant. The preview is rich text: it runs no script and loads nothing.
Item {
    id: root
    objectName: "markdown-view"

    required property MarkdownModel model
    // Set by the floating panel, whose close button and backdrop the view then shows.
    property bool floating: false
    signal closeRequested()
    property bool copied: false
    property bool fullPreview: false
    property real trailingInset: 0
    readonly property string place: floating ? "panel" : "page"

    implicitWidth: 900
    implicitHeight: 620
    focus: true

    function copyHtml() {
        root.model.copyHtml()
        root.copied = true
        if (!copiedReset.running)
            copiedReset.start()
    }
    function polish() {
        if (root.floating)
            root.closeRequested()
        root.model.askAssistant()
    }
    // Esc leaves the full preview first; in the panel it then closes.
    function handleEscape(): bool {
        if (root.fullPreview) {
            root.fullPreview = false
            return true
        }
        if (root.floating)
            root.closeRequested()
        return root.floating
    }

    Keys.onEscapePressed: (event) => { root.handleEscape(); event.accepted = true }
    Shortcut {
        sequence: "Ctrl+Shift+P"
        context: Qt.WindowShortcut
        enabled: root.visible
        onActivated: root.fullPreview = !root.fullPreview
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
            icon: "text.document"
            title: qsTr("Markdown 渲染器")
            closable: root.floating
            onCloseRequested: root.closeRequested()

            ToolButton {
                objectName: "markdown-fullpreview"
                anchors.verticalCenter: parent.verticalCenter
                title: root.fullPreview ? qsTr("返回分栏") : qsTr("全页预览")
                icon: root.fullPreview ? "rectangle.split.2x1" : "arrow.up.left.and.arrow.down.right"
                help: root.fullPreview ? qsTr("返回编辑（Esc）") : qsTr("只看预览（Ctrl+Shift+P）")
                onClicked: root.fullPreview = !root.fullPreview
            }
            ToolButton {
                objectName: "markdown-copy"
                anchors.verticalCenter: parent.verticalCenter
                title: root.copied ? qsTr("已复制") : qsTr("复制 HTML")
                icon: "chevron.left.forwardslash.chevron.right"
                onClicked: root.copyHtml()
            }
            ToolButton {
                objectName: "markdown-polish"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !root.model.textEmpty
                opacity: enabled ? 1 : 0.4
                title: qsTr("让岚朵润色")
                icon: "sparkles"
                onClicked: if (enabled) root.polish()
            }
            Item { width: root.trailingInset; height: 1 }
        }

        Item {
            width: parent.width
            height: parent.height - header.height

            Loader {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.bottomMargin: 16
                sourceComponent: root.fullPreview ? previewPane : splitView
            }
        }
    }

    Component {
        id: splitView
        ResizableSplit {
            fraction: root.model.split(root.place)
            minFraction: 0.2
            handleWidth: 12
            onFractionChanged: root.model.setSplit(root.place, fraction)
            leftPane: editorPane
            rightPane: previewPane
        }
    }

    Component {
        id: editorPane
        Column {
            spacing: 6
            Text {
                text: "Markdown"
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
                    id: editor
                    anchors.fill: parent
                    anchors.margins: 6
                    identifier: "markdown-input"
                    onTextChanged: root.model.text = text
                    // A Binding, since the editor writes its own text on every edit.
                    Binding {
                        target: editor
                        property: "text"
                        value: root.model.text
                    }
                }
            }
        }
    }

    Component {
        id: previewPane
        Column {
            spacing: 6
            Text {
                text: root.fullPreview ? qsTr("预览 · 全页") : qsTr("预览")
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.faint
            }
            Rectangle {
                width: parent.width
                height: parent.height - 24
                radius: 12
                clip: true
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.02)
                border.width: 1
                border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                // Blocks of rich text in a list: only the blocks in sight are laid out, and an
                // edit lays out again only the blocks it changed.
                ListView {
                    id: previewList
                    objectName: "markdown-preview-list"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    topMargin: 18
                    bottomMargin: 40
                    model: root.model.previewBlocks
                    readonly property string sheet: root.model.styleSheet(Theme.dark)
                    ScrollBar.vertical: ScrollBar {}
                    delegate: TextEdit {
                        id: block
                        objectName: "markdown-preview"
                        required property string html
                        width: previewList.width
                        leftPadding: 22
                        rightPadding: 22
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.RichText
                        color: Theme.ink
                        text: "<html><head><style>" + previewList.sheet + "</style></head><body>" + block.html
                              + "</body></html>"
                        // Web and mail links open with the desktop; the model refuses any other.
                        onLinkActivated: (link) => root.model.openLink(link)
                        HoverHandler {
                            cursorShape: block.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                        }
                    }
                }
            }
        }
    }
}
