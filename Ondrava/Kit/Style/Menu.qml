import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's menu: a rounded surface of rows in the theme's colours.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 0
    padding: 5
    overlap: 1
    font: Theme.body

    delegate: MenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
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
