import QtQuick
import Ondrava.Kit

// The list row of every screen. With `tappable` the whole row is one button with a hover
// highlight and a press effect; without it the row is inert.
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
    // draws it here rather than as an item of its own above each row.
    property real separatorInset: -1
    signal tap()

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth + 40
    implicitHeight: Math.max(56, row.implicitHeight + 24) + (separatorInset >= 0 ? 1 : 0)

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

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: root.separatorInset >= 0 ? 1 : 0
        scale: root.feedback ? root.feedback.pressScale : 1

        Row {
            id: row
            x: 20
            width: root.width - 40
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            IconTile {
                visible: root.tile !== undefined && root.tile !== null
                spec: visible ? root.tile : null
                size: 36
                anchors.verticalCenter: parent.verticalCenter
            }
            // Made only for a row with a symbol and no tile (a long list's rows have tiles).
            Loader {
                active: !(root.tile) && root.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Item {
                    width: 22; height: 17
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 17; height: 17
                        symbol: root.icon
                        color: Theme.inkSecondary
                    }
                }
            }
            Column {
                id: texts
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, row.width - leadingWidth - trailingWidth - 8)
                readonly property real leadingWidth: (root.tile ? 36 + row.spacing : (root.icon !== "" ? 22 + row.spacing : 0))
                readonly property real trailingWidth: trailingText.visible * (trailingText.implicitWidth + row.spacing)
                                                      + (trailingLoader.item ? trailingLoader.width + row.spacing : 0)
                                                      + root.chevron * (13 + row.spacing)
                Text {
                    id: titleText
                    objectName: "row-title"
                    // Only a badge follows the title's own width: without one the title is
                    // laid out once, at the row's.
                    width: root.badge ? Math.min(implicitWidth, parent.width - 17) : parent.width
                    text: root.title
                    font: Theme.body
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight

                    // Placed after the title by hand: a row positioner around the two in every
                    // row of a long list would only ever place this one item.
                    Loader {
                        active: !!root.badge
                        x: titleText.width + 5
                        anchors.verticalCenter: titleText.verticalCenter
                        sourceComponent: SymbolImage {
                            width: 12; height: 12
                            symbol: root.badge ? root.badge.icon : ""
                            color: Theme.accent
                            Accessible.role: Accessible.StaticText
                            Accessible.name: root.badge ? root.badge.label : ""
                        }
                    }
                }
                Text {
                    visible: typeof root.subtitle === "string" && root.subtitle !== ""
                    width: parent.width
                    text: typeof root.subtitle === "string" ? root.subtitle : ""
                    font: Theme.caption
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Text {
                id: trailingText
                visible: typeof root.trailing === "string"
                text: typeof root.trailing === "string" ? root.trailing : ""
                font: Theme.caption
                color: root.trailingColor !== undefined && root.trailingColor !== null ? root.trailingColor : Theme.inkSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Loader {
                id: trailingLoader
                sourceComponent: root.trailingContent
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolImage {
                visible: root.chevron
                width: 13; height: 13
                symbol: "chevron.right"
                color: Theme.inkTertiary
                anchors.verticalCenter: parent.verticalCenter
            }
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
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.onPressAction: if (root.tappable) root.tap()
}
