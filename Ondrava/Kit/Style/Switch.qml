import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's switch: an accent capsule with a round knob.
T.Switch {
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
        implicitWidth: 40
        implicitHeight: 24
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.16)
        Behavior on color { ColorAnimation { duration: Theme.hoverDuration } }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: 2 + control.visualPosition * (parent.width - width - 4)
            color: Theme.dark ? "#EDEDEA" : "#FFFFFF"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.06)
            Behavior on x { enabled: !control.pressed; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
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
