import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's number stepper: a rounded glass box with − at the left and + at the right.
T.SpinBox {
    id: control

    // Off the accessibility bus while hidden, as every kit control.
    Accessible.ignored: !visible

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             up.implicitIndicatorHeight, down.implicitIndicatorHeight)
    leftPadding: (control.mirrored ? up.indicator : down.indicator).width + 4
    rightPadding: (control.mirrored ? down.indicator : up.indicator).width + 4
    font: Theme.body
    opacity: enabled ? 1 : 0.45

    validator: IntValidator {
        locale: control.locale.name
        bottom: Math.min(control.from, control.to)
        top: Math.max(control.from, control.to)
    }

    contentItem: TextInput {
        z: 2
        text: control.displayText
        font: control.font
        color: Theme.ink
        selectionColor: Theme.accent
        selectedTextColor: Theme.onAccent
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
        selectByMouse: true
        clip: width < implicitWidth
    }

    component Step: Rectangle {
        property var button
        property string symbol
        implicitWidth: 30
        implicitHeight: 34
        height: control.height
        radius: 10
        color: button.pressed ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
             : button.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06) : "transparent"
        SymbolImage {
            anchors.centerIn: parent
            width: 12
            height: 12
            symbol: parent.symbol
            color: parent.enabled ? Theme.inkSecondary : Theme.inkTertiary
        }
    }

    up.indicator: Step {
        button: control.up
        symbol: "plus"
        x: control.mirrored ? 0 : control.width - width
        enabled: control.value < control.to
    }
    down.indicator: Step {
        button: control.down
        symbol: "minus"
        x: control.mirrored ? control.width - width : 0
        enabled: control.value > control.from
    }

    background: Rectangle {
        implicitWidth: 110
        implicitHeight: 34
        radius: 10
        color: Theme.glassFill
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.accent : Theme.line
    }
}
