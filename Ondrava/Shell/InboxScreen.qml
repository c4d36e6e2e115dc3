import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The inbox tab: tool calls waiting for approval, then reminders and suggestions.
TabScreen {
    id: screen

    required property InboxScreenModel model

    title: qsTr("消息")
    // The rows are the model's only while the screen is shown.
    Component.onCompleted: model.active = true
    Component.onDestruction: model.active = false
    ShowMoreNearEnd { flick: screen.scrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.scrollProxy; repeater: rows }
    actions: Component {
        Text {
            objectName: "inbox-mark-all-read"
            visible: screen.model.hasUnread
            text: qsTr("全部已读")
            font: Theme.caption
            color: Theme.accent
            Accessible.ignored: !visible
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: screen.model.markAllRead()
            MouseArea {
                anchors.fill: parent
                enabled: parent.visible
                cursorShape: Qt.PointingHandCursor
                onClicked: screen.model.markAllRead()
            }
        }
    }

    SectionTitle {
        width: parent.width
        visible: screen.model.pending.length > 0
        text: qsTr("等你确认")
    }
    Repeater {
        model: screen.model.pending
        delegate: ListRow {
            required property var modelData
            objectName: "inbox-pending-" + modelData.id
            width: parent ? parent.width : 0
            title: modelData.title
            subtitle: qsTr("点击进入对话处理")
            icon: "checkmark.circle"
            tappable: true
            onTap: screen.model.openPending(modelData.conversationId)
        }
    }

    SectionTitle {
        width: parent.width
        text: qsTr("提醒与建议")
    }
    EmptyState {
        width: parent.width
        visible: screen.model.items.count === 0
        text: qsTr("暂时没有新消息。证件到期、生日和我的建议都会出现在这里。")
    }
    // A removed row slides out to the trailing edge while it fades, then goes; the animation
    // is made when the row is removed.
    Component {
        id: removal
        SequentialAnimation {
            id: slide
            required property Item row
            required property double itemId
            ParallelAnimation {
                NumberAnimation { target: slide.row; property: "x"; to: slide.row.width; duration: 220; easing.type: Easing.InQuad }
                NumberAnimation { target: slide.row; property: "opacity"; to: 0; duration: 220 }
            }
            ScriptAction { script: screen.model.dismissItem(slide.itemId) }
        }
    }
    // A same-person question's two answers, made only in the rows that ask one.
    Component {
        id: answersPart
        Row {
            id: answers
            // The row it answers for, whose properties change as its item does.
            required property Item row
            // under the row's body
            y: row.bodyBottom + 2
            topPadding: 4
            spacing: 16
            Text {
                objectName: "inbox-merge-yes"
                text: qsTr("合并")
                font: Theme.bodyMedium
                color: Theme.accent
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: screen.model.acceptMerge(answers.row.itemId)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.model.acceptMerge(answers.row.itemId)
                }
            }
            Text {
                objectName: "inbox-merge-no"
                text: qsTr("不是")
                font: Theme.bodyMedium
                color: Theme.inkSecondary
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: screen.model.declineMerge(answers.row.itemId)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.model.declineMerge(answers.row.itemId)
                }
            }
        }
    }
    Component {
        id: dismissHover
        HoverHighlight {
            required property MouseArea area
            // Under the symbol; clear when made, so that the first hover fades in too.
            z: -1
            property bool shown: false
            Component.onCompleted: shown = true
            hovered: shown && area.containsMouse
            shape: "circle"
            inset: 6
            fillOpacity: 0.08
            wholeFrame: true
        }
    }
    Column {
        id: itemList
        width: parent.width
        // Room for the separator each row draws above itself.
        spacing: 1
        move: Transition {
            enabled: !Theme.reduceMotion
            SpringAnimation { property: "y"; spring: 3; damping: 0.8 }
        }
        add: Transition {
            enabled: !Theme.reduceMotion
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        }
        Repeater {
            id: rows
            model: screen.model.items
            // The row is the list's own delegate, its own tap area, and places its parts itself:
            // a long inbox makes a window of these with the page.
            delegate: MouseArea {
                id: itemRow
                required property int index
                required property double itemId
                required property string icon
                required property string title
                required property string body
                required property bool read
                required property string time
                required property bool mergeable
                readonly property real textWidth: width - 104
                readonly property real bodyBottom: body !== "" ? bodyText.y + bodyText.height : titleText.y + titleText.height
                readonly property real textsBottom: answers ? answers.y + answers.height : bodyBottom
                property Item answers: null
                property bool removing: false
                function makeAnswers() {
                    if (itemRow.mergeable && !itemRow.answers)
                        itemRow.answers = answersPart.createObject(itemRow, {"x": 56, "row": itemRow})
                    else if (!itemRow.mergeable && itemRow.answers)
                        itemRow.answers.destroy()
                }
                function dismiss() {
                    if (Theme.reduceMotion) {
                        screen.model.dismissItem(itemRow.itemId)
                    } else if (!itemRow.removing) {
                        itemRow.removing = true
                        removal.createObject(itemRow, {"row": itemRow, "itemId": itemRow.itemId}).start()
                    }
                }
                Component.onCompleted: if (mergeable) makeAnswers()
                onMergeableChanged: makeAnswers()

                objectName: "inbox-item-" + itemId
                // The list's width, not the parent's: a row the list lets go of is unparented
                // before it is deleted, and would be laid out again at no width.
                width: itemList.width
                height: Math.max(timeText.y + timeText.height - 12, 24) + 24
                cursorShape: Qt.PointingHandCursor
                onClicked: screen.model.openItem(itemRow.itemId)
                Rectangle {
                    // as Hairline draws it, in the list's spacing above the row; none over the first
                    visible: itemRow.index > 0
                    x: 54; y: -1
                    width: itemRow.width - 54
                    height: 1
                    color: Theme.line
                }
                // The symbol centred in a 22-point box at (20, 14), the unread dot on the box's
                // top right corner.
                SymbolImage {
                    x: 22.5; y: 14
                    width: 17; height: 17
                    symbol: itemRow.icon
                    color: itemRow.read ? Theme.inkTertiary : Theme.ink
                }
                Rectangle {
                    // as Dot draws it, without a type of its own to make per row
                    visible: !itemRow.read
                    x: 42.5; y: 8.5
                    width: 7; height: 7
                    radius: 3.5
                    color: Theme.danger
                }
                // Title, body, the answers and the time, 2 points apart.
                Text {
                    id: titleText
                    x: 56; y: 12
                    width: itemRow.textWidth
                    wrapMode: Text.Wrap
                    text: itemRow.title
                    font.pixelSize: Theme.body.pixelSize
                    font.weight: itemRow.read ? Font.Normal : Font.Medium
                    color: Theme.ink
                }
                Text {
                    id: bodyText
                    visible: itemRow.body !== ""
                    x: 56; y: titleText.y + titleText.height + 2
                    width: itemRow.textWidth
                    wrapMode: Text.Wrap
                    text: itemRow.body
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
                Text {
                    id: timeText
                    x: 56; y: itemRow.textsBottom + 2
                    topPadding: 2
                    text: itemRow.time
                    font: Theme.small
                    color: Theme.inkTertiary
                }
                // A plain symbol in a 44-point hit area with a hover circle, as IconButton draws it,
                // without its items of its own in every row.
                MouseArea {
                    id: dismiss
                    objectName: "inbox-dismiss-" + itemRow.itemId
                    x: itemRow.width - 48; y: 4
                    width: 44; height: 44
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    // made when the pointer first comes over the button
                    property Item highlight: null
                    onContainsMouseChanged: if (!highlight) highlight = dismissHover.createObject(dismiss, {"area": dismiss})
                    onClicked: itemRow.dismiss()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("移除")
                    Accessible.onPressAction: itemRow.dismiss()
                    SymbolImage {
                        x: 15.5; y: 15.5
                        width: 13; height: 13
                        symbol: "xmark"
                        color: Theme.inkTertiary
                    }
                }
            }
        }
    }
}
