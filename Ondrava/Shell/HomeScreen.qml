import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell

// The home entry: greeting, ask box, today's brief, what comes up and the user's cards.
TabScreen {
    id: screen

    required property HomeScreenModel model
    // Each read of a list of the model makes it again for the script engine: read once here.
    readonly property var upcomingRows: model.upcoming
    readonly property var cardRows: model.cards

    title: model.greeting
    subtitle: model.dateLine

    // Set once the page's items have their places: a card is made when the view nears it.
    property bool placed: false
    // The room a card not made yet keeps: a card's height once one is made.
    property real cardHeight: 72
    // Set once the cards in view are made with the page.
    property bool opened: false

    Component.onCompleted: {
        placed = true
        opened = true
        model.takeToday()
        model.generateBrief(false)
    }

    Appear {
        index: 0
        width: parent.width
        Item {
            width: parent.width
            height: askBox.height + 12
            Glass {
                id: askBox
                x: 20; y: 12
                width: parent.width - 40
                height: 48
                radius: height / 2
                MouseArea {
                    objectName: "home-ask-box"
                    anchors.fill: parent
                    onClicked: screen.model.askBox(false)
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("有什么可以帮你？")
                    font: Theme.body
                    color: Theme.inkTertiary
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "mic"
                    label: qsTr("语音")
                    tint: Theme.inkSecondary
                    size: 17
                    onClicked: screen.model.askBox(true)
                }
            }
        }
    }

    SectionTitle {
        width: parent.width
        text: qsTr("今日简报")
        action: screen.model.canBrief && !screen.model.loading ? qsTr("刷新") : undefined
        onTriggered: screen.model.generateBrief(true)
    }
    Appear {
        index: 1
        width: parent.width
        // A glass block without a tap of its own: its rows and the setup button take the taps.
        Item {
            id: briefBlock
            objectName: "home-briefing"
            x: 20
            width: parent.width - 40
            height: briefBody.implicitHeight
            readonly property string state_: screen.model.briefingState

            Glass {
                anchors.fill: parent
                radius: 22
            }
            Column {
            id: briefBody
            width: parent.width
            Column {
                width: parent.width
                visible: briefBlock.state_ === "brief"
                Text {
                    visible: screen.model.briefingHeadline !== ""
                    x: 18
                    width: parent.width - 36
                    topPadding: 18
                    bottomPadding: 8
                    wrapMode: Text.Wrap
                    font: Theme.headline
                    color: Theme.ink
                    text: screen.model.briefingHeadline
                }
                Repeater {
                    model: screen.model.briefingItems
                    delegate: Column {
                        id: briefRow
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        Hairline {
                            width: parent.width
                            inset: 18
                            visible: briefRow.index > 0
                        }
                        Item {
                            width: parent.width
                            height: briefTexts.implicitHeight + 24
                            Dot {
                                x: 18
                                y: 12 + 8
                                size: 6
                                color: Theme.accent
                            }
                            Column {
                                id: briefTexts
                                x: 18 + 6 + 12
                                y: 12
                                width: parent.width - x - 18
                                spacing: 2
                                Text {
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: briefRow.modelData.title
                                    font: Theme.bodyMedium
                                    color: Theme.ink
                                }
                                Text {
                                    visible: briefRow.modelData.detail !== ""
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: briefRow.modelData.detail
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: screen.model.openBriefingItem(briefRow.index)
                            }
                        }
                    }
                }
                Item { width: 1; height: 6 }
            }
            Text {
                visible: briefBlock.state_ === "loading" || briefBlock.state_ === "empty"
                width: parent.width
                padding: 18
                wrapMode: Text.Wrap
                font: Theme.body
                color: Theme.inkSecondary
                text: briefBlock.state_ === "loading" ? qsTr("正在为你准备今天的简报…")
                                                  : qsTr("暂时没有简报，点右上角刷新试试。")
            }
            Item {
                objectName: "home-model-setup"
                visible: briefBlock.state_ === "setup"
                width: parent.width
                height: visible ? setupTexts.implicitHeight + 36 : 0
                Column {
                    id: setupTexts
                    x: 18; y: 18
                    width: parent.width - 36
                    spacing: 6
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: screen.model.setupLine
                        font: Theme.headline
                        color: Theme.ink
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: qsTr("配置模型后，我会每天结合你的档案和记忆写一份简报。")
                        font: Theme.caption
                        color: Theme.accent
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.model.openModelSetup()
                }
            }
            }
        }
    }

    SectionTitle {
        width: parent.width
        text: qsTr("即将到来")
    }
    Appear {
        index: 2
        width: parent.width
        visible: screen.upcomingRows.length > 0
        GlassGroup {
            x: 20
            width: parent.width - 40
            Repeater {
                model: screen.upcomingRows
                delegate: ListRow {
                    id: upcomingRow
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    separatorInset: index !== 0 ? 20 : -1
                    title: modelData.title
                    subtitle: modelData.sub
                    trailing: modelData.trailing
                    trailingColor: modelData.tone === "warning" ? Theme.warning : Theme.danger
                    tappable: true
                    onTap: screen.model.openUpcoming(index)
                }
            }
        }
    }
    EmptyState {
        width: parent.width
        visible: screen.upcomingRows.length === 0
        text: qsTr("添加证件或亲友生日后，我会提前提醒你。")
        action: screen.model.canAddDocument ? qsTr("添加证件") : undefined
        onTriggered: screen.model.addDocument()
    }

    SectionTitle {
        width: parent.width
        visible: screen.model.cardsOffered
        text: qsTr("我的卡片")
        action: qsTr("管理")
        onTriggered: screen.model.manageCards()
    }
    Column {
        id: cardColumn
        x: 20
        width: parent.width - 40
        spacing: 10
        visible: screen.model.cardsOffered
        EmptyState {
            width: parent.width
            visible: screen.cardRows.length === 0
            text: qsTr("去「探索」添加卡片")
        }
        Repeater {
            model: screen.cardRows
            // Under a long list of what comes up the cards are out of sight when home opens:
            // each is made once the view comes within a card of it, then kept.
            delegate: Item {
                id: cardRow
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                height: card.item ? card.item.height : screen.cardHeight
                visible: modelData.known
                property bool made: false
                readonly property bool near: screen.placed && modelData.known
                    && screen.contentTop + cardColumn.y + y
                       < screen.scrollProxy.contentY + screen.scrollProxy.height + 80
                onNearChanged: if (near) made = true
                Loader {
                    id: card
                    width: parent.width
                    active: cardRow.made
                    onLoaded: screen.cardHeight = item.height
                    sourceComponent: Appear {
                        index: cardRow.index + 3
                        width: parent ? parent.width : 0
                        // Scrolled to later, a card shows at once rather than after the others' turns.
                        Component.onCompleted: if (screen.opened) shown = true
                        Block {
                            objectName: "home-card-" + cardRow.modelData.key
                            width: parent.width
                            padding: 16
                            tappable: true
                            onTap: screen.model.openCard(cardRow.modelData.key)
                            Item {
                                width: parent.width
                                height: Math.max(texts.implicitHeight, 16)
                                Column {
                                    id: texts
                                    spacing: 2
                                    width: parent.width - 24
                                    Text {
                                        text: cardRow.modelData.title
                                        font: Theme.bodyMedium
                                        color: Theme.ink
                                    }
                                    Text {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        text: cardRow.modelData.subtitle
                                        font: Theme.caption
                                        color: Theme.inkSecondary
                                    }
                                }
                                SymbolImage {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 13; height: 13
                                    symbol: "chevron.right"
                                    color: Theme.inkTertiary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
