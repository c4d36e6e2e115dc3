import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The scrolling content of a sheet with an optional title row. The title row stays in place
// with the close button floating in its corner; the content scrolls below it.
Flickable {
    id: root

    property var title: undefined       // a string, or absent
    // Heights the sheet may take: "medium" and/or "large".
    property var detents: ["medium", "large"]
    default property alias content: column.data
    // A SheetBody always counts as having a title row: the close button floats over it.
    readonly property bool sheetHasTitleRow: true
    readonly property bool titled: typeof title === "string"
    // Where the content starts: below the title row, or 20 from the top without one.
    readonly property real contentTop: titled ? header.height : 20

    implicitWidth: 480
    implicitHeight: detents.indexOf("medium") >= 0 && detents.indexOf("large") < 0
                    ? Math.min(contentTop + column.implicitHeight + 20, 420) : contentTop + column.implicitHeight + 20
    contentWidth: width
    contentHeight: contentTop + column.implicitHeight + 20
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 20
        y: root.contentTop
        width: root.width - 40
        spacing: 14
    }

    Rectangle {
        id: header
        objectName: "sheet-header"
        visible: root.titled
        // Inside the sheet's rim, and over what scrolls under it.
        x: 1
        y: root.contentY + 1
        z: 2
        width: root.width - 2
        height: titleText.implicitHeight + 38
        radius: 21
        color: Theme.surface
        Rectangle {
            // square below, so only the sheet's top corners are round
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height / 2
            color: parent.color
        }
        Text {
            id: titleText
            objectName: "sheet-title"
            x: 19
            y: 23
            width: parent.width - x - 48
            text: root.titled ? root.title : ""
            font: Theme.title
            color: Theme.ink
            elide: Text.ElideRight
        }
    }
}
