import QtQuick
import Ondrava.Kit

// The list row of every screen. With `tappable` the whole row is one button with a hover
// highlight and a press effect; without it the row is inert.
// Its parts are placed from the row's width rather than by positioners, and its symbol, badge
// and trailing content are made only when present: a long list makes a page of rows at once.
Item {
    id: root

    property string title
    property var subtitle: undefined
    property string icon: ""
    property var trailing: undefined          // a string (also empty), or absent
    property var trailingColor: undefined
    property bool chevron: false
    property bool tappable: false
    property var badge: undefined             // { icon, label }
    property var tile: undefined              // an icon spec { symbol, tint }
    property Component trailingContent: null
    // A hairline over the row, inset so far from its leading edge; none when negative. A list
    // draws it here rather than as an item of its own above each row, on every row whose index
    // is not 0: a row the list lets go of has index -1, and would be laid out again as it goes.
    property real separatorInset: -1
    // Whether the row keeps the hairline's pixel over its content. A list whose rows change
    // places keeps it on every row, its first too: a row moved to or from the top then keeps its
    // height, and its parts their places.
    property bool separatorRoom: separatorInset >= 0
    // The least room the trailing text takes. A list whose trailing texts are of one kind (dates)
    // gives them the widest's, so that a row given another record does not lay its texts out
    // again as the trailing text changes width.
    property real trailingRoom: 0
    signal tap()

    // A list's delegate sets its width from the list rather than keep this one: a list lets go
    // of a row (its parent none) before it deletes it, and the row's texts would be laid out again.
    width: parent ? parent.width : implicitWidth
    // The parts besides the texts, which take what width the row is given.
    implicitWidth: body.leading + body.trailing + 48
    implicitHeight: Math.max(56, body.contentHeight + 24) + (separatorRoom ? 1 : 0)

    // The hover highlight, press brightness and press spring are made at the first pointer
    // contact: most rows of a long list never see the pointer, and a page makes dozens of rows
    // at once.
    property Item feedback: null
    function makeFeedback() {
        if (!root.feedback && root.tappable)
            root.feedback = feedbackPart.createObject(body)
    }

    Rectangle {
        // as Hairline draws it
        visible: root.separatorInset >= 0
        x: root.separatorInset
        width: root.width - root.separatorInset
        height: 1
        color: Theme.line
    }

    // Laid out as a row of its parts 14 apart from 20 in, the texts taking what the others
    // leave, each part centred on the row's height.
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: root.separatorRoom ? 1 : 0
        scale: root.feedback ? root.feedback.pressScale : 1

        // The widths before and after the texts, with the gap after or before each part.
        readonly property real leading: root.tile ? 50 : (root.icon !== "" ? 36 : 0)
        readonly property real trailing: (trailingText.visible ? Math.max(trailingText.implicitWidth, root.trailingRoom) + 14 : 0)
                                         + (trailingLoader.item ? trailingLoader.width + 14 : 0)
                                         + (root.chevron ? 27 : 0)
        readonly property real textsHeight: titleText.height + (subtitleText.visible ? subtitleText.height + 2 : 0)
        readonly property real contentHeight: Math.max(textsHeight,
                                                       root.tile ? 36 : (root.icon !== "" ? 17 : 0),
                                                       trailingText.visible && trailingText.width > 0 ? trailingText.height : 0,
                                                       trailingLoader.item && trailingLoader.width > 0 ? trailingLoader.height : 0,
                                                       root.chevron ? 13 : 0)
        readonly property real endInset: trailingText.visible && trailingText.width === 0 ? 42 : 28
        readonly property real textsWidth: Math.max(0, root.width - 48 - leading - trailing)

        IconTile {
            visible: !!root.tile
            spec: visible ? root.tile : null
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            size: 36
        }
        // Made only for a row with a symbol and no tile (a long list's rows have tiles).
        Loader {
            active: !root.tile && root.icon !== ""
            x: 22
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: SymbolImage {
                width: 17; height: 17
                symbol: root.icon
                color: Theme.inkSecondary
            }
        }
        Text {
            id: titleText
            objectName: "row-title"
            x: 20 + body.leading
            // Centred with the subtitle under it as one block, as anchors centre it.
            y: {
                const b = body.height, h = body.textsHeight
                return ((Math.trunc(b) % 2 ? b + 1 : b) - (Math.trunc(h) % 2 ? h + 1 : h)) / 2
            }
            // Only a badge follows the title's own width: without one the title is laid out
            // once, at the row's.
            width: root.badge ? Math.min(implicitWidth, body.textsWidth - 17) : body.textsWidth
            // A record's own text, shown as typed: "<b>" in a note's title is not markup.
            text: root.title
            textFormat: Text.PlainText
            font: Theme.body
            color: Theme.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight

            Loader {
                active: !!root.badge
                x: titleText.width + 5
                anchors.verticalCenter: titleText.verticalCenter
                sourceComponent: SymbolImage {
                    width: 12; height: 12
                    symbol: root.badge ? root.badge.icon : ""
                    color: Theme.accent
                    Accessible.ignored: !visible
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.badge ? root.badge.label : ""
                }
            }
        }
        Text {
            id: subtitleText
            visible: typeof root.subtitle === "string" && root.subtitle !== ""
            x: titleText.x
            y: titleText.y + titleText.height + 2
            width: body.textsWidth
            text: visible ? root.subtitle : ""
            textFormat: Text.PlainText
            font: Theme.caption
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        // The parts after the texts, placed from the row's end: the last ends 28 in, or 14 further
        // in after an empty trailing text, which keeps its room without being placed.
        Text {
            id: trailingText
            visible: typeof root.trailing === "string"
            anchors.right: trailingLoader.width > 0 ? trailingLoader.left : parent.right
            anchors.rightMargin: trailingLoader.width > 0 ? 14 : 28 + (root.chevron ? 27 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: visible ? root.trailing : ""
            textFormat: Text.PlainText
            font: Theme.caption
            color: root.trailingColor ?? Theme.inkSecondary
        }
        Loader {
            id: trailingLoader
            anchors.right: parent.right
            anchors.rightMargin: body.endInset + (root.chevron ? 27 : 0)
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.trailingContent
        }
        SymbolImage {
            visible: root.chevron
            anchors.right: parent.right
            anchors.rightMargin: body.endInset
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            symbol: visible ? "chevron.right" : ""
            color: Theme.inkTertiary
        }
    }

    Component {
        id: feedbackPart
        Item {
            // Under the row's content; clear when made, so that the first hover fades in too.
            z: -1
            anchors.fill: parent
            property bool shown: false
            Component.onCompleted: shown = true
            // The row's press spring; a press that made the part springs as well.
            property real pressScale: shown && mouse.pressed ? 0.985 : 1
            Behavior on pressScale { SpringAnimation { spring: 7; damping: 0.45; epsilon: 0.002 } }
            HoverHighlight {
                visible: root.tappable
                hovered: parent.shown && mouse.containsMouse
                radius: 14
                inset: 4
                fillOpacity: 0.06
            }
            Rectangle {
                // press brightness of the row (PressStyle)
                anchors.fill: parent
                anchors.margins: 4
                radius: 14
                color: Theme.dark ? "white" : "black"
                opacity: root.tappable && mouse.containsMouse && !mouse.pressed ? (Theme.dark ? 0.05 : 0.03) : 0
                visible: opacity > 0
            }
        }
    }

    // Under the row's content: a control in the trailing content takes its own clicks. The
    // highlight's rectangle, inset from the row, is what takes the pointer.
    MouseArea {
        id: mouse
        z: -1
        anchors.fill: body
        anchors.margins: 4
        enabled: root.tappable
        hoverEnabled: root.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tap()
        onContainsMouseChanged: root.makeFeedback()
        onPressedChanged: root.makeFeedback()
    }
    Accessible.ignored: !visible
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.onPressAction: if (root.tappable) root.tap()
}
