import QtQuick
import Ondrava.Kit

// A spinner with what is being waited for, as a card, a list row or an inline line.
// `detail` is a string (also empty) or absent; `objectName` is the accessibility identifier.
Item {
    id: root

    property string title
    property var detail: undefined
    property string size: "card"     // "card", "row" or "inline"

    readonly property bool hasDetail: typeof detail === "string"
    readonly property string label: hasDetail ? title + "，" + detail : title

    width: size === "inline" ? implicitWidth : (parent ? parent.width : implicitWidth)
    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    Accessible.ignored: !visible
    Accessible.role: size === "inline" ? Accessible.Grouping : Accessible.StaticText
    Accessible.name: size === "inline" ? "" : label

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.size === "row" ? rowForm : (root.size === "inline" ? inlineForm : cardForm)
    }

    Component {
        id: cardForm
        Block {
            filled: true
            padding: 24
            Column {
                width: parent.width
                topPadding: 4
                bottomPadding: 4
                spacing: 10
                Spinner {
                    size: 36
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    width: parent.width
                    topPadding: 2
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.title
                    font: Theme.headline
                    color: Theme.ink
                }
                Text {
                    visible: root.hasDetail
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.hasDetail ? root.detail : ""
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
        }
    }
    Component {
        id: rowForm
        Item {
            implicitHeight: Math.max(56, texts.implicitHeight + 24)
            implicitWidth: 22 + 14 + texts.implicitWidth + 40
            Item {
                x: 20
                width: 22
                height: parent.height
                Spinner { size: 20; anchors.centerIn: parent }
            }
            Column {
                id: texts
                x: 20 + 22 + 14
                width: parent.width - x - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.title
                    font: Theme.body
                    color: Theme.ink
                }
                Text {
                    visible: root.hasDetail
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.hasDetail ? root.detail : ""
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
        }
    }
    Component {
        id: inlineForm
        Column {
            spacing: 2
            Row {
                anchors.right: parent.right
                spacing: 6
                Spinner { size: 12; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
            Text {
                visible: root.hasDetail
                anchors.right: parent.right
                width: Math.min(180, implicitWidth)
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                text: root.hasDetail ? root.detail : ""
                font: Theme.small
                color: Theme.danger
            }
        }
    }
}
