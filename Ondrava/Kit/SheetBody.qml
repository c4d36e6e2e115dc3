import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The scrolling content of a sheet with an optional title row.
Flickable {
    id: root

    property var title: undefined       // a string, or absent
    // Heights the sheet may take: "medium" and/or "large".
    property var detents: ["medium", "large"]
    default property alias content: column.data
    // A SheetBody always counts as having a title row: the close button floats over it.
    readonly property bool sheetHasTitleRow: true

    implicitWidth: 480
    implicitHeight: detents.indexOf("medium") >= 0 && detents.indexOf("large") < 0
                    ? Math.min(column.implicitHeight + 40, 420) : column.implicitHeight + 40
    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 20; y: 20
        width: root.width - 40
        spacing: 14
        Text {
            visible: typeof root.title === "string"
            text: typeof root.title === "string" ? root.title : ""
            topPadding: 4
            rightPadding: 28
            font: Theme.title
            color: Theme.ink
        }
    }
}
