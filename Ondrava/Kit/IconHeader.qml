import QtQuick
import Ondrava.Kit

// A 56-point icon tile beside a title and an optional subtitle.
Row {
    id: root

    property var spec: ({ symbol: "doc.text", tint: "gray" })
    property string title
    property var subtitle: undefined

    spacing: 14
    width: parent ? parent.width : implicitWidth
    Accessible.ignored: !visible
    Accessible.role: Accessible.StaticText
    Accessible.name: title + (hasSubtitle ? " " + subtitle : "")
    readonly property bool hasSubtitle: typeof subtitle === "string" && subtitle !== ""

    IconTile { spec: root.spec; size: 56; anchors.verticalCenter: parent.verticalCenter }
    Column {
        spacing: 3
        width: root.width - 56 - root.spacing
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            text: root.title
            font: Theme.title
            color: Theme.ink
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            visible: root.hasSubtitle
            width: parent.width
            text: root.hasSubtitle ? root.subtitle : ""
            font: Theme.caption
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
