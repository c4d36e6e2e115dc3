import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// A row of the kit's menu: a rounded highlight, a check mark for a checked choice, an arrow
// for a submenu.
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: 10 + (control.checkable ? 22 : 0)
    rightPadding: 10 + (control.subMenu ? 18 : 0)
    font: Theme.body
    opacity: enabled ? 1 : 0.45

    indicator: SymbolImage {
        x: 8
        y: (control.height - height) / 2
        width: 14
        height: 14
        visible: control.checkable && control.checked
        symbol: "checkmark"
        color: Theme.accent
    }

    arrow: SymbolImage {
        x: control.width - width - 8
        y: (control.height - height) / 2
        width: 12
        height: 12
        visible: control.subMenu
        symbol: "chevron.right"
        color: Theme.inkSecondary
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.ink
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 30
        radius: 8
        color: control.highlighted || control.down ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, control.down ? 0.12 : 0.07)
                                                   : "transparent"
    }
}
