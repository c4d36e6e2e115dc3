import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// A row of a list or of a pop-up choice: rounded highlight under the pointer, the accent
// for the chosen row.
T.ItemDelegate {
    id: control

    // Off the accessibility bus while hidden, as every kit control.
    Accessible.ignored: !visible

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    leftPadding: 10
    rightPadding: 10
    font: Theme.body

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? Theme.accent : Theme.ink
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 32
        radius: 8
        color: control.down || control.highlighted || control.hovered
               ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, control.down ? 0.12 : 0.07) : "transparent"
    }
}
