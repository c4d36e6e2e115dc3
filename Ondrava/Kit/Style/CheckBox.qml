import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's check box: a rounded square that fills with the accent and a check mark.
T.CheckBox {
    id: control

    // Off the accessibility bus while hidden, as every kit control.
    Accessible.ignored: !visible

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 4
    spacing: 8
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 6
        readonly property bool marked: control.checkState !== Qt.Unchecked
        color: marked ? Theme.accent : (control.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06) : "transparent")
        border.width: marked ? 0 : 1.5
        border.color: Theme.inkTertiary
        Behavior on color { ColorAnimation { duration: Theme.hoverDuration } }

        SymbolImage {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: control.checkState === Qt.Checked
            symbol: "checkmark"
            color: Theme.onAccent
        }
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 2
            radius: 1
            visible: control.checkState === Qt.PartiallyChecked
            color: Theme.onAccent
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.ink
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
