import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// A thin rounded bar that shows where a list is while it moves.
T.ScrollIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2

    contentItem: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        radius: 2
        color: Theme.inkTertiary
        visible: control.size < 1.0
        opacity: control.active ? 0.8 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
