import QtQuick
import Ondrava.Kit

// The pointer handling of the split divider: drag distance from the press, release,
// double click and hover, with the left-right resize cursor.
MouseArea {
    id: root

    property real startX: NaN
    signal drag(real distance)
    signal end()
    signal doubleClick()
    signal hover(bool inside)

    hoverEnabled: true
    cursorShape: Qt.SplitHCursor
    onEntered: hover(true)
    onExited: if (isNaN(startX)) hover(false)
    onPressed: mouse => {
        startX = mapToItem(null, mouse.x, mouse.y).x
    }
    onDoubleClicked: {
        startX = NaN
        doubleClick()
    }
    onPositionChanged: mouse => {
        if (pressed && !isNaN(startX))
            drag(mapToItem(null, mouse.x, mouse.y).x - startX)
    }
    onReleased: mouse => {
        if (isNaN(startX))
            return
        startX = NaN
        end()
        if (!contains(Qt.point(mouse.x, mouse.y)))
            hover(false)
    }
}
