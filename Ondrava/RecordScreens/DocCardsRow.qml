import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// One owner's documents as a row of small cards, then the card that adds one.
Column {
    id: root

    property string title
    // {id, title, tail, status, level, type}: a list, or a list model of them under the role "row".
    property var cards: []
    readonly property int cardCount: cards ? (cards.length !== undefined ? cards.length : cards.count) : 0
    signal openDocument(int id)
    signal addDocument()

    spacing: 10
    width: parent ? parent.width : implicitWidth

    Text {
        x: 20
        text: root.title
        font.pixelSize: 11
        font.weight: Font.Medium
        font.letterSpacing: 0.4
        color: Theme.inkTertiary
        Accessible.ignored: !visible
        Accessible.role: Accessible.Heading
    }
    // A list, not a row of every card: only the cards in view are made, however many the owner has.
    ListView {
        objectName: "doc-cards"
        width: root.width
        height: 128
        orientation: ListView.Horizontal
        leftMargin: 20
        rightMargin: 20
        topMargin: 2
        spacing: 10
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: null
        model: root.cards
        delegate: PressStyle {
            id: card
            required property var modelData
            objectName: "doc-card-" + modelData.id
            width: 132
            height: 124
            pressScale: 0.97
            brightnessRadius: 18
            Accessible.name: [modelData.title, modelData.tail, modelData.status].filter(t => t !== "").join("，")
            onClicked: root.openDocument(modelData.id)
            Glass { anchors.fill: parent; radius: 18 }
            HoverHighlight { hovered: card.hovering; radius: 18; fillOpacity: 0.06 }
            Column {
                x: 12; y: 12
                width: parent.width - 24
                height: parent.height - 24
                IconTile { spec: IconSystem.forDocType(card.modelData.type); size: 34 }
                Item { width: 1; height: Math.max(8, parent.height - 34 - cardTitle.height - cardTail.height - cardStatus.height - 4) }
                Text {
                    id: cardTitle
                    width: parent.width
                    text: card.modelData.title
                    font: Theme.bodyMedium
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(Theme.bodyMedium.pixelSize * 0.75)
                    elide: Text.ElideRight
                    color: Theme.ink
                }
                Text {
                    id: cardTail
                    topPadding: 2
                    width: parent.width
                    text: card.modelData.tail === "" ? " " : card.modelData.tail
                    font: Theme.caption
                    color: Theme.inkSecondary
                    elide: Text.ElideRight
                }
                Text {
                    id: cardStatus
                    topPadding: 2
                    width: parent.width
                    text: card.modelData.status
                    font: Theme.caption
                    elide: Text.ElideRight
                    color: card.modelData.level === "expired" ? Theme.danger
                         : (card.modelData.level === "soon" || card.modelData.level === "urgent") ? Theme.warning
                         : Theme.inkSecondary
                }
            }
        }
        footer: Item {
            width: addCard.width + (root.cardCount > 0 ? 10 : 0)
            height: addCard.height
            PressStyle {
                id: addCard
                objectName: "doc-card-add"
                x: parent.width - width
                width: 132
                height: 124
                pressScale: 0.97
                brightnessRadius: 18
                Accessible.name: qsTr("添加证件")
                onClicked: root.addDocument()
                Rectangle {
                    anchors.fill: parent
                    radius: 18
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                }
                HoverHighlight { hovered: addCard.hovering; radius: 18; fillOpacity: 0.06 }
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: "+"; font.pixelSize: 20; font.weight: Font.Medium; color: Theme.accent }
                    Text { text: qsTr("添加证件"); font: Theme.caption; color: Theme.accent }
                }
            }
        }
    }
}
