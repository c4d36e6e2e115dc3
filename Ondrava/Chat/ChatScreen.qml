import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Ondrava.Kit
import Ondrava.Chat

// The conversation screen of one chat view model: header, model-key prompt, the paged
// message list (or the welcome page) and the composer. It acts only through the view model.
Item {
    id: root
    required property ChatViewModel vm
    property string language: "zh"
    // Card sections of the roles above the chat, by card type.
    property var cardSections: ({})
    // Cards of higher layers that stand in for a pending tool call, by tool name; each gets
    // `arguments` (the call's JSON text) and `busy`, and answers through its `resolve(bool)`.
    property var toolCards: ({})
    property bool follow: true
    signal closeRequested()
    signal openRoute(string route, var id)
    property bool showHistory: false

    // The earlier page comes in above the rows shown; the view stays on the row that was first.
    function showEarlier() {
        // The first row goes just above the view before the page comes in: the list then takes
        // the page as rows above what it shows and builds only those near it, where rows
        // inserted at the first shown one were built a screenful at once, pushed the shown
        // rows out and had them built again when the view went back to them.
        const first = list.itemAtIndex(0)
        if (first)
            list.contentY = Math.max(list.contentY, first.y + first.height)
        // Reading back: rows laid out later must not pull the view to the newest. Set after the
        // jump, which lands near the bottom when the rows below the first are short.
        root.follow = false
        // The list moves the shown rows as the page comes in; the view goes to the anchor below,
        // and reads from there.
        list.readRow = null
        const anchor = root.messages.showEarlier()
        if (anchor !== null && anchor !== undefined) {
            ChatLog.add("earlier scrollTo id=" + anchor + " anchor=top")
            list.positionViewAtIndex(root.messages.rowOf(anchor), ListView.Beginning)
        }
        list.takeReadRow()
    }

    objectName: "chat-screen"

    readonly property ChatMessageModel messages: vm.messages
    readonly property bool empty: messages.total === 0 && !vm.hasStreaming && !vm.thinking

    SpeechInput {
        id: speech
        language: root.language
        // The application's recogniser; none recognises nothing.
        recognizer: root.vm.speechRecognizer
        onResult: text => root.vm.send(text)
        onErrorChanged: if (error) { Toaster.show(error); error = null }
    }

    // Read-aloud that cannot start says why; the chat goes on.
    Connections {
        target: root.vm.speaker
        function onFailed(message) { Toaster.show(message) }
    }

    // A voice request can come before the screen exists (the chat column appears with it).
    function takeVoiceRequest() {
        if (root.vm.voiceRequest) { root.vm.voiceRequest = false; speech.start() }
    }
    // Opened for typing: the input takes the keyboard, so the user types on.
    function takeTypingRequest() {
        if (root.vm.typingRequest) { root.vm.typingRequest = false; composer.takeKeyboard() }
    }
    Component.onCompleted: { takeVoiceRequest(); takeTypingRequest() }

    Connections {
        target: root.vm
        function onVoiceRequestChanged() { root.takeVoiceRequest() }
        function onTypingRequestChanged() { root.takeTypingRequest() }
        function onDraftTextChanged() {
            if (root.vm.draftText) { composer.text = root.vm.draftText; root.vm.draftText = null }
        }
        function onConversationIdChanged() {
            root.messages.resetPaging()
            root.follow = true
        }
        function onThinkingChanged() {
            if (root.vm.thinking && root.follow) {
                ChatLog.add("thinking scrollTo id=-1 anchor=bottom animated")
                list.scrollToEnd()
            }
        }
    }
    // An "edit" suggestion opens the record behind its card.
    Connections {
        target: root.vm
        ignoreUnknownSignals: true
        function onOpenRequested(route, id) { root.openRoute(route, id) }
    }
    Connections {
        target: root.messages
        // Taken once, not bound: bound, it already held the new count when the page changed, and
        // a message the user sent while reading further up never brought the view down.
        property int lastTotal: -1
        Component.onCompleted: lastTotal = root.messages.total
        function onPageChanged() {
            const total = root.messages.total
            if (total === lastTotal)
                return
            if (root.messages.lastRole === "user")
                root.follow = true
            if (root.follow) {
                ChatLog.add("display count " + lastTotal + "->" + total + " scrollTo id=" + (root.messages.lastId ?? "nil") + " anchor=bottom animated")
                list.scrollToEnd()
            }
            lastTotal = total
        }
    }

    Column {
        anchors.fill: parent

        // Header
        Item {
            width: parent.width
            height: 60
            Row {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 10
                GlassIcon {
                    objectName: "chat-back"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "chevron.left"; label: qsTr("返回")
                    onClicked: { composer.focus = false; root.closeRequested() }
                }
                Avatar { anchors.verticalCenter: parent.verticalCenter; name: root.vm.assistantName; index: root.vm.avatar; size: 30 }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    width: parent.width - 200
                    Text { text: root.vm.assistantName; font: Theme.bodyMedium; color: Theme.ink }
                    Text {
                        objectName: "chat-title"
                        visible: text.length > 0
                        width: parent.width
                        elide: Text.ElideRight
                        text: root.vm.conversationTitle
                        font: Theme.caption; color: Theme.inkSecondary
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                GlassIcon {
                    objectName: "chat-stop-reading"
                    visible: root.vm.speaker ? root.vm.speaker.speaking : false
                    icon: "speaker.wave.2.fill"; label: qsTr("停止朗读")
                    onClicked: root.vm.speaker.stop()
                }
                GlassIcon { objectName: "chat-history"; icon: "clock.arrow.circlepath"; label: qsTr("历史对话"); onClicked: root.showHistory = true }
                GlassIcon {
                    objectName: "chat-new"
                    icon: "square.and.pencil"; label: qsTr("新对话")
                    onClicked: { root.vm.newConversation(); composer.text = "" }
                }
            }
        }

        // Model-key prompt; a key locked in the keyring is there, and is not asked for again.
        Item {
            visible: !root.vm.hasApiKey || root.vm.keyringLocked
            width: parent.width
            height: visible ? keyPrompt.height + 6 : 0
            Rectangle {
                id: keyPrompt
                objectName: "chat-key-prompt"
                x: 20
                width: parent.width - 40
                // As tall as its text: cut to one line, the column never showed where to tap.
                height: Math.max(44, promptText.implicitHeight + 20)
                radius: Math.min(22, height / 2)
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                Accessible.ignored: !visible
                Accessible.role: Accessible.Button
                Accessible.name: promptText.text
                Accessible.onPressAction: root.vm.keyringLocked ? root.vm.unlockKeyring() : root.openRoute("model", null)
                Text {
                    id: promptText
                    anchors.verticalCenter: parent.verticalCenter; x: 16; width: parent.width - 50
                    wrapMode: Text.Wrap
                    text: root.vm.keyringLocked ? qsTr("钥匙串已锁定，解锁后才能读取保存的 API Key。点这里解锁")
                                                : qsTr("先配置模型 API Key，就可以开始对话了")
                    font: Theme.caption; color: Theme.accent
                }
                SymbolImage { anchors.verticalCenter: parent.verticalCenter; anchors.right: parent.right; anchors.rightMargin: 16; width: 13; height: 13; symbol: root.vm.keyringLocked ? "lock" : "arrow.right"; color: Theme.accent }
                TapHandler { onTapped: root.vm.keyringLocked ? root.vm.unlockKeyring() : root.openRoute("model", null) }
            }
        }

        Item {
            width: parent.width
            height: parent.height - 60 - (root.vm.hasApiKey && !root.vm.keyringLocked ? 0 : keyPrompt.height + 6) - composer.height

            // Welcome page
            Flickable {
                objectName: "chat-welcome"
                visible: root.empty
                anchors.fill: parent
                contentHeight: welcome.height
                clip: true
                Column {
                    id: welcome
                    x: 20
                    width: parent.width - 40
                    spacing: 0
                    Item { width: 1; height: 60 }
                    Avatar { name: root.vm.assistantName; index: root.vm.avatar; size: 52 }
                    Text { topPadding: 18; width: parent.width; wrapMode: Text.Wrap; text: qsTr("嗨，我是%1").arg(root.vm.assistantName); font: Theme.largeTitle; color: Theme.ink }
                    Text { topPadding: 6; bottomPadding: 24; width: parent.width; wrapMode: Text.Wrap; text: qsTr("我记得你告诉过我的事，也能替你在%1上办事。").arg(qsTr("电脑")); font: Theme.body; color: Theme.inkSecondary }
                    Column {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: [qsTr("帮我记一笔：午饭牛肉面 32 元"), qsTr("我的证件有哪些快到期了？"), qsTr("今天有点累，想聊聊"),
                                    qsTr("下周三下午 3 点提醒我去体检"), qsTr("根据我的口味推荐今晚吃什么")]
                            PressStyle {
                                required property string modelData
                                required property int index
                                objectName: "chat-example-" + index
                                Accessible.name: modelData
                                implicitWidth: welcome.width
                                implicitHeight: 46
                                pressScale: 0.97
                                Glass { anchors.fill: parent; radius: 18 }
                                Text { anchors.verticalCenter: parent.verticalCenter; x: 16; width: parent.width - 50; elide: Text.ElideRight; text: modelData; font: Theme.body; color: Theme.ink }
                                SymbolImage { anchors.verticalCenter: parent.verticalCenter; anchors.right: parent.right; anchors.rightMargin: 16; width: 12; height: 12; symbol: "arrow.up.right"; color: Theme.inkFaint }
                                onClicked: root.vm.send(modelData)
                            }
                        }
                    }
                }
            }

            // Message list
            ListView {
                id: list
                objectName: "chat-list"
                visible: !root.empty
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                clip: true
                spacing: 14
                topMargin: 16
                bottomMargin: 16
                model: root.messages
                reuseItems: false
                cacheBuffer: 800
                // Where the user reads: the first row whose top shows (else the row across the
                // view's top) and its distance from the view's top. Rows above it take their real
                // height, come and go, or are let go while still being made; only the row read
                // tells whether the view moved, and the view follows it back.
                property Item readRow: null
                property real readOffset: 0
                // Set while the view moves to keep that row in place: no scroll of the user's.
                property bool keepingRead: false
                // A row below the view's top is kept: the Markdown band leaves the view to the list
                // for a change inside a reply across the top, which moves that row once it reaches
                // the reply's height. Across the top, the band keeps the reply's text in place.
                readonly property bool keepsReadRow: !!readRow && readRow.y >= contentY

                function takeReadRow() {
                    // Not the row across the top while another shows its top: that row may still
                    // change its height, and its text would move with it.
                    let read = null
                    for (let y = contentY; y < contentY + height; y += spacing) {
                        const row = itemAt(width / 2, y)
                        if (!row)
                            continue
                        if (row.y >= contentY) {
                            read = row
                            break
                        }
                        read = read ?? row
                        y = row.y + row.height
                    }
                    readRow = read
                    readOffset = read ? read.y - contentY : 0
                }
                // Not while following the newest row, which places the view itself, nor while
                // the view moves: that would stop a flick.
                function keepReading() {
                    if (!readRow || root.follow || moving)
                        return
                    const wanted = readRow.y - readOffset
                    if (Math.abs(wanted - contentY) < 0.01)
                        return
                    keepingRead = true
                    contentY = wanted
                    keepingRead = false
                }
                Connections {
                    target: list.readRow
                    function onYChanged() { list.keepReading() }
                }

                // One call per turn of the loop however many rows and heights changed in it.
                function endNow() {
                    if (!root.follow || list.moving)
                        return
                    list.positionViewAtEnd()
                    // Positioning at the end leaves the bottom margin out.
                    if (!ListEnd.nearEnd(list, 0))
                        list.contentY = ListEnd.endY(list)
                }
                function scrollToEnd() { Qt.callLater(list.endNow) }

                Component.onCompleted: {
                    ChatLog.add("list appear scrollTo id=" + (root.messages.lastId ?? "nil") + " anchor=bottom")
                    positionViewAtEnd()
                }
                Component.onDestruction: ChatLog.add("list disappear")
                // A view at rest at the bottom follows the newest row again, however it came there:
                // moved there without a scroll, or the rows around it changing height under it (a
                // view left past the end once they settled did not follow, and showed nothing new).
                // Judged once the turn's changes are done: the list passes through states on the way.
                function followAtRest() {
                    if (root.follow || moving || !ListEnd.nearEnd(list, 60 + bottomMargin))
                        return
                    root.follow = true
                    scrollToEnd()
                }
                // Rows lay out after they arrive (a reply's text, a card): the view keeps to the newest.
                onContentHeightChanged: {
                    Qt.callLater(list.followAtRest)
                    if (root.follow)
                        scrollToEnd()
                }
                onOriginYChanged: Qt.callLater(list.followAtRest)
                // The composer grows with a question of several lines and shrinks once it is
                // sent: the list's end stays in view, as it does when rows grow.
                onHeightChanged: if (root.follow) scrollToEnd()
                // Only the user moves the list (a drag, a flick, the wheel): while they do, the view
                // is theirs; where it comes to rest tells whether it follows the newest row again.
                // Judged by the scroll's direction instead, a scroll whose end bounced back, or rows
                // changing height under it, left the view unfollowed, or short of the newest row.
                onMovementStarted: root.follow = false
                onMovementEnded: {
                    root.follow = ListEnd.nearEnd(list, 60 + 2 * bottomMargin)
                    // Rows that came or grew while it moved.
                    if (root.follow)
                        scrollToEnd()
                }
                onContentYChanged: {
                    Qt.callLater(list.followAtRest)
                    if (!keepingRead)
                        takeReadRow()
                    ChatLog.scroll(contentHeight, contentY, width, height)
                }

                header: Item {
                    width: list.width
                    height: root.messages.hidden > 0 ? earlier.height + 14 : 0
                    Text {
                        id: earlier
                        objectName: "chat-earlier"
                        visible: root.messages.hidden > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        topPadding: 8; bottomPadding: 8
                        text: qsTr("显示更早的消息（还有 %1 条）").arg(root.messages.hidden)
                        font: Theme.caption; color: Theme.accent
                        TapHandler { onTapped: root.showEarlier() }
                    }
                }

                // The view a row takes is its type, worked out by the model.
                delegate: DelegateChooser {
                    role: "delegateType"
                    DelegateChoice {
                        roleValue: ChatMessageModel.User
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component { UserBubble { content: row.content; imageNames: row.imageNames; quote: row.quote } }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Assistant
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component {
                                AssistantBlock {
                                    objectName: row.streaming ? "chat-streaming" : ""
                                    content: row.content
                                    ending: row.ending
                                    document: row.document ?? null
                                    streaming: row.streaming
                                    errorText: row.errorText
                                    viewport: list
                                    onRetry: root.vm.retry()
                                    onSpeak: if (root.vm.speaker) root.vm.speaker.speak(row.content)
                                }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Card
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component {
                                ChatCardView {
                                    card: row.card
                                    busy: root.vm.busy
                                    rowId: row.messageId
                                    language: root.language
                                    showSuggestions: row.role === "card"
                                    docSecrets: root.vm.docSecrets ?? null
                                    cardSections: root.cardSections
                                    onAction: a => root.vm.performCardAction(row.messageId, a)
                                    onNavigate: (route, id) => root.openRoute(route, id)
                                    onSuggestion: i => root.vm.cardAction(row.messageId, i)
                                }
                            }
                        }
                    }
                    // A waiting call shows the card a higher layer gave for its tool, else its line.
                    DelegateChoice {
                        roleValue: ChatMessageModel.PendingTool
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: !!root.toolCards[row.toolName] ? toolCard : toolLine
                            Component {
                                id: toolCard
                                Loader {
                                    width: list.width
                                    sourceComponent: root.toolCards[row.toolName]
                                    onLoaded: {
                                        item.arguments = Qt.binding(() => row.toolArgs ?? "")
                                        item.busy = Qt.binding(() => root.vm.busy)
                                        item.resolve.connect(approved => root.vm.decideApproval(row.messageId, approved))
                                    }
                                }
                            }
                            Component {
                                id: toolLine
                                ToolLine { title: row.toolTitle; status: row.toolStatus; cutOff: row.cutOff; busy: root.vm.busy; onResolve: approved => root.vm.decideApproval(row.messageId, approved) }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Tool
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component {
                                ToolLine { title: row.toolTitle; status: row.toolStatus; cutOff: row.cutOff; busy: root.vm.busy; onResolve: approved => root.vm.decideApproval(row.messageId, approved) }
                            }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Event
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component { CardEventLine { line: row.content; language: root.language } }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Intent
                        ChatRow {
                            id: row
                            width: list.width
                            messages: root.messages
                            body: Component { IntentLine { line: row.content; language: root.language; rowId: row.messageId } }
                        }
                    }
                    DelegateChoice {
                        roleValue: ChatMessageModel.Empty
                        ChatRow {
                            width: list.width
                            messages: root.messages
                            body: Component { Item { height: 0 } }
                        }
                    }
                }

                footer: Item {
                    width: list.width
                    height: dots.visible ? dots.height + 14 : 0
                    // Positioned a turn later: a column made while a reply is awaited makes its
                    // footer with the dots showing, and positioning the list from inside that
                    // making made the footer again before the first was done.
                    onHeightChanged: if (root.follow) list.scrollToEnd()
                    ThinkingDots {
                        id: dots
                        y: 14
                        visible: root.vm.thinking && !root.vm.hasStreaming
                        label: root.vm.activity ? root.vm.activity
                             : root.messages.lastRole === "user" && root.messages.lastHasImage ? qsTr("正在看图，可能需要一分钟") : null
                    }
                }
            }

            DropArea {
                anchors.fill: parent
                keys: ["text/uri-list"]
                onDropped: drop => {
                    const refusal = ChooserFolder.refusal(drop.urls)
                    if (refusal.length > 0) { Toaster.show(refusal); drop.accepted = false; return }
                    const names = intake.saveFiles(drop.urls)
                    if (names.length === 0) { drop.accepted = false; return }
                    if (root.vm.draftImages.length >= root.vm.maxImages)
                        Toaster.show(qsTr("一次最多发送 %1 张图片").arg(root.vm.maxImages))
                    else
                        root.vm.addDraftImages(names)
                    drop.accept()
                }
            }
        }

        Composer {
            id: composer
            vm: root.vm
            speech: speech
            width: parent.width
            height: implicitHeight
            onPickImages: imagePicker.isPresented = true
        }
    }

    ChatImageIntake { id: intake }

    // The image button's sheet: image files or the clipboard's image; dropping works as well.
    ImageSourceModifier {
        id: imagePicker
        objectName: "chat-image-picker"
        limit: Math.max(1, 9 - root.vm.draftImages.length)
        onDismissRequested: isPresented = false
        onPicked: names => {
            if (names.length === 0)
                Toaster.show(qsTr("图片读取失败"))
            else
                root.vm.addDraftImages(names.slice(0, Math.max(0, root.vm.maxImages - root.vm.draftImages.length)))
        }
    }

    Popup {
        id: historySheet
        objectName: "chat-history-popup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 480)
        height: Math.min(root.height - 40, 600)
        modal: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: root.showHistory
        background: Rectangle { radius: 22; color: Theme.surface; border.color: Theme.line }
        contentItem: SheetClose {
            content: root.showHistory ? historyContent : null
            onDismiss: root.showHistory = false
        }
    }
    Component {
        id: historyContent
        HistorySheet {
            history: root.vm.history ?? null
            onOpened: root.showHistory = false
        }
    }

    Popup {
        id: consentPopup
        objectName: "chat-consent-popup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 520)
        height: Math.min(root.height - 40, 460)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.vm.pendingConsent !== null && root.vm.pendingConsent !== undefined
        contentItem: AIConsentSheet {
            serviceName: root.vm.consentService?.name ?? ""
            serviceHost: root.vm.consentService?.host ?? ""
            onDecide: agree => root.vm.resolveConsent(agree)
        }
    }

    Dialog {
        id: secretDialog
        objectName: "chat-secret-alert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        title: qsTr("这条消息里好像有密码")
        visible: root.vm.pendingSecret !== null && root.vm.pendingSecret !== undefined
        contentItem: Column {
            spacing: 12
            Text { width: secretDialog.availableWidth; wrapMode: Text.Wrap; text: qsTr("发出去的消息会交给 AI 模型。可以隐藏后再发，或者直接在本机保存到数字资产。"); font: Theme.body; color: Theme.ink }
            Flow {
                width: secretDialog.availableWidth
                spacing: 8
                PillButton { objectName: "secret-vault"; text: qsTr("保存到数字资产"); primary: true; onClicked: root.vm.resolveSecret(true, true) }
                PillButton { objectName: "secret-mask"; text: qsTr("隐藏后发送"); primary: false; onClicked: root.vm.resolveSecret(false, true) }
                PillButton { objectName: "secret-send"; text: qsTr("照常发送"); primary: false; danger: true; onClicked: root.vm.resolveSecret(false, false) }
            }
        }
    }
}
