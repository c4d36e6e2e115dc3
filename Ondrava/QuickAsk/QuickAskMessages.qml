import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.QuickAsk

// The quick-ask conversation: the chat's own rows over the panel's chat model, older messages
// a page at a time, and the reply still arriving at the end. It keeps to the bottom while
// the user does.
ListView {
    id: list
    objectName: "quickask-messages"

    property ChatViewModel vm: null
    property QuickAskController controller: null
    property string language: "zh"
    property bool follow: true

    readonly property ChatMessageModel rows: vm ? vm.messages : null

    clip: true
    spacing: 12
    leftMargin: 22; rightMargin: 22; topMargin: 14; bottomMargin: 14
    model: rows
    ScrollBar.vertical: ScrollBar {}

    function scrollToEnd() { Qt.callLater(list.positionViewAtEnd) }

    Component.onCompleted: scrollToEnd()
    onCountChanged: {
        if (rows && rows.lastRole === "user")
            follow = true
        if (follow)
            scrollToEnd()
    }
    onContentHeightChanged: if (follow) scrollToEnd()
    onMovementEnded: follow = ListEnd.nearEnd(list, 40 + 2 * bottomMargin)
    Connections {
        target: list.vm
        function onConversationIdChanged() { list.follow = true; if (list.rows) list.rows.resetPaging() }
        function onThinkingChanged() { if (list.vm.thinking && list.follow) list.scrollToEnd() }
        function onActivityChanged() { if (list.follow) list.scrollToEnd() }
    }

    header: Item {
        width: list.width - list.leftMargin - list.rightMargin
        height: list.rows && list.rows.hidden > 0 ? earlier.height + 12 : 0
        Text {
            id: earlier
            objectName: "quickask-earlier"
            visible: list.rows && list.rows.hidden > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            topPadding: 6; bottomPadding: 6
            text: qsTr("显示更早的消息（还有 %1 条）").arg(list.rows ? list.rows.hidden : 0)
            font: Theme.caption; color: Theme.accent
            TapHandler {
                onTapped: {
                    const anchor = list.rows.showEarlier()
                    if (anchor !== null && anchor !== undefined)
                        Qt.callLater(() => list.positionViewAtIndex(list.rows.rowOf(anchor), ListView.Beginning))
                }
            }
        }
    }

    delegate: DelegateChooser {
        role: "delegateType"
        DelegateChoice {
            roleValue: ChatMessageModel.User
            QuickAskRow {
                id: row
                width: list.width - list.leftMargin - list.rightMargin
                messages: list.rows
                sourceComponent: Component {
                    UserBubble { objectName: "quickask-user"; content: row.content; imageNames: row.imageNames; quote: row.quote }
                }
            }
        }
        DelegateChoice {
            roleValue: ChatMessageModel.Assistant
            QuickAskRow {
                id: row
                width: list.width - list.leftMargin - list.rightMargin
                messages: list.rows
                sourceComponent: Component {
                    AssistantBlock {
                        objectName: row.streaming ? "quickask-streaming" : ""
                        content: row.content
                        document: row.document ?? null
                        streaming: row.streaming
                        errorText: row.errorText
                        onRetry: list.vm.retry()
                        onSpeak: if (list.vm.speaker) list.vm.speaker.speak(row.content)
                    }
                }
            }
        }
        DelegateChoice {
            roleValue: ChatMessageModel.Card
            QuickAskRow {
                id: row
                width: list.width - list.leftMargin - list.rightMargin
                messages: list.rows
                // No suggestion chips in the panel; actions and approvals act on its own chat model.
                sourceComponent: Component {
                    ChatCardView {
                        card: row.card
                        busy: list.vm.busy
                        rowId: row.messageId
                        language: list.language
                        showSuggestions: false
                        docSecrets: list.vm.docSecrets
                        onAction: a => list.vm.performCardAction(row.messageId, a)
                        onNavigate: (route, id) => list.controller.navigate(route, id)
                    }
                }
            }
        }
        // A call waiting for the user's answer and one that ran are the same line here.
        DelegateChoice { roleValue: ChatMessageModel.PendingTool; delegate: toolRow }
        DelegateChoice { roleValue: ChatMessageModel.Tool; delegate: toolRow }
        DelegateChoice {
            roleValue: ChatMessageModel.Event
            QuickAskRow {
                id: row
                width: list.width - list.leftMargin - list.rightMargin
                messages: list.rows
                sourceComponent: Component { CardEventLine { line: row.content; language: list.language } }
            }
        }
        DelegateChoice {
            roleValue: ChatMessageModel.Intent
            QuickAskRow {
                id: row
                width: list.width - list.leftMargin - list.rightMargin
                messages: list.rows
                sourceComponent: Component { IntentLine { line: row.content; language: list.language; rowId: row.messageId } }
            }
        }
        DelegateChoice {
            roleValue: ChatMessageModel.Empty
            QuickAskRow { width: list.width - list.leftMargin - list.rightMargin; messages: list.rows }
        }
    }
    Component {
        id: toolRow
        QuickAskRow {
            id: row
            width: list.width - list.leftMargin - list.rightMargin
            messages: list.rows
            sourceComponent: Component {
                ToolLine {
                    title: row.toolTitle; status: row.toolStatus; cutOff: row.cutOff; busy: list.vm.busy
                    onResolve: approved => list.vm.decideApproval(row.messageId, approved)
                }
            }
        }
    }

    // The reply streaming in is the model's last row.
    footer: Item {
        width: list.width - list.leftMargin - list.rightMargin
        height: dots.visible ? dots.height + 12 : 0
        onHeightChanged: if (list.follow) list.scrollToEnd()
        ThinkingDots {
            id: dots
            y: 12
            visible: !!list.vm && list.vm.thinking && !list.vm.hasStreaming
            label: list.vm ? list.vm.activity : null
        }
    }
}
