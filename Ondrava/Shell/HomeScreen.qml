import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// The home entry: greeting, ask box, today's brief, what comes up and the user's cards.
TabScreen {
    id: screen

    required property var model   // HomeScreenModel

    title: model.greeting
    subtitle: model.dateLine

    Component.onCompleted: model.generateBrief(false)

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
        action: screen.model.canBrief ? qsTr("刷新") : undefined
        onTriggered: screen.model.generateBrief(true)
    }
    Appear {
        index: 1
        width: parent.width
        Column {
            width: parent.width
            spacing: 6
            Text {
                x: 20
                width: parent.width - 40
                visible: screen.model.loading || !screen.model.hasBriefing
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.inkSecondary
                text: screen.model.loading ? qsTr("正在生成今日简报…")
                                           : (screen.model.canBrief ? qsTr("今天的简报还没有生成")
                                                                    : qsTr("设置好模型服务后，我每天为你准备一份简报。"))
            }
            Text {
                x: 20
                width: parent.width - 40
                visible: screen.model.hasBriefing
                wrapMode: Text.Wrap
                font: Theme.body
                color: Theme.ink
                text: screen.model.briefingHeadline
            }
            GlassGroup {
                x: 20
                width: parent.width - 40
                visible: screen.model.briefingItems.length > 0
                Repeater {
                    model: screen.model.briefingItems
                    delegate: ListRow {
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        title: modelData.title
                        subtitle: modelData.detail
                        tappable: true
                        onTap: screen.model.openBriefingItem(index)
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
        visible: screen.model.upcoming.length > 0
        GlassGroup {
            x: 20
            width: parent.width - 40
            Repeater {
                model: screen.model.upcoming
                delegate: Column {
                    id: upcomingRow
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    Hairline {
                        width: parent.width
                        inset: 20
                        visible: upcomingRow.index > 0
                    }
                    ListRow {
                        width: parent.width
                        title: upcomingRow.modelData.title
                        subtitle: upcomingRow.modelData.sub
                        trailing: upcomingRow.modelData.trailing
                        trailingColor: upcomingRow.modelData.tone === "warning" ? Theme.warning : Theme.danger
                        tappable: true
                        onTap: screen.model.openUpcoming(upcomingRow.index)
                    }
                }
            }
        }
    }
    EmptyState {
        width: parent.width
        visible: screen.model.upcoming.length === 0
        text: qsTr("添加证件或亲友生日后，我会提前提醒你。")
        action: qsTr("添加证件")
        onTriggered: screen.model.addDocument()
    }

    SectionTitle {
        width: parent.width
        text: qsTr("我的卡片")
        action: qsTr("管理")
        onTriggered: screen.model.manageCards()
    }
    Column {
        x: 20
        width: parent.width - 40
        spacing: 10
        EmptyState {
            width: parent.width
            visible: screen.model.cards.length === 0
            text: qsTr("去「探索」添加卡片")
        }
        Repeater {
            model: screen.model.cards
            delegate: Column {
                id: cardRow
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                visible: modelData.known
                Appear {
                index: cardRow.index + 3
                width: parent.width
                Block {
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
