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
    actions: Component {
        Text {
            objectName: "inbox-mark-all-read"
            visible: screen.model.hasUnread
            text: qsTr("全部已读")
            font: Theme.caption
            color: Theme.accent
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
    Column {
        width: parent.width
        move: Transition {
            enabled: !Theme.reduceMotion
            SpringAnimation { property: "y"; spring: 3; damping: 0.8 }
        }
        add: Transition {
            enabled: !Theme.reduceMotion
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        }
        Repeater {
            model: screen.model.items
            // The rows on screen are made with the page, the others in the frames after.
            delegate: LazyRow {
                id: lazyItem
                required property var row
                // About ten rows fill the window below the section title at first.
                eager: lazyItem.index < 11
                estimate: 72
                content: Component {
                    // The row is its own tap area and draws its separator itself: a long inbox
                    // makes ten of these with the page.
                    MouseArea {
                        id: itemRow
                        readonly property var row: lazyItem.row
                        readonly property int index: lazyItem.index
                        // The separator's height over the row's content; none over the first.
                        readonly property int topGap: index > 0 ? 1 : 0
                        objectName: "inbox-item-" + row.id
                        width: lazyItem.width
                        height: topGap + Math.max(texts.implicitHeight, 24) + 24
                        property bool removing: false
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.model.openItem(itemRow.row.id)
                        Rectangle {
                            // as Hairline draws it
                            visible: itemRow.topGap > 0
                            x: 54
                            width: parent.width - 54
                            height: 1
                            color: Theme.line
                        }
                        // The symbol centred in a 22-point box at (20, 14), the unread dot on
                        // the box's top right corner.
                        SymbolImage {
                            x: 22.5; y: itemRow.topGap + 14
                            width: 17; height: 17
                            symbol: itemRow.row.icon
                            color: itemRow.row.read ? Theme.inkTertiary : Theme.ink
                        }
                        Rectangle {
                            // as Dot draws it, without a type of its own to make per row
                            visible: !itemRow.row.read
                            x: 42.5; y: itemRow.topGap + 8.5
                            width: 7; height: 7
                            radius: 3.5
                            color: Theme.danger
                        }
                        Column {
                            id: texts
                            x: 56
                            y: itemRow.topGap + 12
                            width: parent.width - x - dismiss.width - 4
                            spacing: 2
                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: itemRow.row.title
                                font.pixelSize: Theme.body.pixelSize
                                font.weight: itemRow.row.read ? Font.Normal : Font.Medium
                                color: Theme.ink
                            }
                            Text {
                                width: parent.width
                                visible: itemRow.row.body !== ""
                                wrapMode: Text.Wrap
                                text: itemRow.row.body
                                font: Theme.caption
                                color: Theme.inkSecondary
                            }
                            // Only a same-person question has the two answers.
                            Loader {
                                active: itemRow.row.mergeable
                                sourceComponent: Row {
                                    topPadding: 4
                                    spacing: 16
                                    Text {
                                        objectName: "inbox-merge-yes"
                                        text: qsTr("合并")
                                        font: Theme.bodyMedium
                                        color: Theme.accent
                                        Accessible.role: Accessible.Button
                                        Accessible.name: text
                                        Accessible.onPressAction: screen.model.acceptMerge(itemRow.row.id)
                                        MouseArea {
                                            anchors.fill: parent
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: screen.model.acceptMerge(itemRow.row.id)
                                        }
                                    }
                                    Text {
                                        objectName: "inbox-merge-no"
                                        text: qsTr("不是")
                                        font: Theme.bodyMedium
                                        color: Theme.inkSecondary
                                        Accessible.role: Accessible.Button
                                        Accessible.name: text
                                        Accessible.onPressAction: screen.model.declineMerge(itemRow.row.id)
                                        MouseArea {
                                            anchors.fill: parent
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: screen.model.declineMerge(itemRow.row.id)
                                        }
                                    }
                                }
                            }
                            Text {
                                topPadding: 2
                                text: itemRow.row.time
                                font: Theme.small
                                color: Theme.inkTertiary
                            }
                        }
                        IconButton {
                            id: dismiss
                            objectName: "inbox-dismiss-" + itemRow.row.id
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            y: itemRow.topGap + 4
                            icon: "xmark"
                            label: qsTr("移除")
                            tint: Theme.inkTertiary
                            size: 13
                            onClicked: {
                                if (Theme.reduceMotion) {
                                    screen.model.dismissItem(itemRow.row.id)
                                } else if (!itemRow.removing) {
                                    itemRow.removing = true
                                    removal.createObject(itemRow, {"row": itemRow, "itemId": itemRow.row.id}).start()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
