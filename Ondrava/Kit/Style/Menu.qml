import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's menu: a rounded surface of rows in the theme's colours.
T.Menu {
    id: control

    // As wide as its widest row, as tall as its rows, within the window; a menu of the menu
    // bar opens under its title and ends above the window's foot, scrolling what does not fit.
    readonly property var window: control.parent ? control.parent.Window.window : null
    readonly property real roomBelow: {
        if (!window)
            return Infinity
        const top = control.parent.menu === control ? control.parent.mapToItem(null, 0, control.parent.height).y : 0
        return window.height - top - 4
    }
    implicitWidth: Math.min(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                     contentWidth + leftPadding + rightPadding),
                            window ? window.width - 8 : Infinity)
    implicitHeight: Math.min(Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                      contentHeight + topPadding + bottomPadding),
                             roomBelow)
    margins: 0
    padding: 5
    overlap: 1
    font: Theme.body

    delegate: MenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        // The widest row: a list view tells none of its own.
        implicitWidth: {
            let widest = 0
            for (let i = 0; i < control.count; ++i) {
                const row = control.itemAt(i)
                if (row)
                    widest = Math.max(widest, row.implicitWidth)
            }
            return widest
        }
        model: control.contentModel
        interactive: contentHeight > height + 0.5
        clip: true
        currentIndex: control.currentIndex
        T.ScrollIndicator.vertical: ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 36
        radius: 12
        color: Theme.surface
        border.color: Theme.line
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.2) }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
