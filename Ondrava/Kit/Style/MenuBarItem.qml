import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// A title of the menu bar; highlighted while its menu is open or the pointer is on it.
T.MenuBarItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    leftPadding: 10
    rightPadding: 10
    font: Theme.caption

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.ink
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 24
        radius: 6
        color: control.highlighted || control.down ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08) : "transparent"
    }
}
