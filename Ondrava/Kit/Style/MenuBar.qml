import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The window's menu bar in the theme's colours, dark with the dark appearance.
T.MenuBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    leftPadding: 6
    font: Theme.caption

    delegate: MenuBarItem {}

    contentItem: Row {
        spacing: control.spacing
        Repeater { model: control.contentModel }
    }

    // Antialiased, as the window's rounded rectangles are: on whole pixels that draws the same,
    // and the window draws without a shader program for plain ones.
    background: Rectangle {
        implicitHeight: 28
        antialiasing: true
        color: Theme.canvas
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            antialiasing: true
            color: Theme.line
        }
    }
}
