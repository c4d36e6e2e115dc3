import QtQuick
import QtQuick.Templates as T
import Ondrava.Kit

// The kit's pop-up choice: a rounded glass box with the chosen text and a double chevron,
// opening a rounded list of the choices.
T.ComboBox {
    id: control

    // Off the accessibility bus while hidden, as every kit control.
    Accessible.ignored: !visible

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12 + (indicator ? indicator.width + spacing : 0)
    topPadding: 6
    bottomPadding: 6
    spacing: 6
    font: Theme.body
    opacity: enabled ? 1 : 0.45

    delegate: ItemDelegate {
        required property var model
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? (Array.isArray(control.model) ? model.modelData[control.textRole] : model[control.textRole])
                               : model.modelData
        font: control.font
        highlighted: control.highlightedIndex === index
        checked: control.currentIndex === index
    }

    indicator: SymbolImage {
        x: control.mirrored ? control.padding : control.width - width - 10
        y: (control.height - height) / 2
        width: 12
        height: 12
        symbol: "chevron.up.chevron.down"
        color: Theme.inkSecondary
    }

    contentItem: T.TextField {
        leftPadding: 0
        rightPadding: 0
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: Theme.ink
        selectionColor: Theme.accent
        selectedTextColor: Theme.onAccent
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 34
        radius: 10
        color: control.down || control.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08) : Theme.glassFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.line
        Behavior on color { ColorAnimation { duration: Theme.hoverDuration } }
    }

    popup: T.Popup {
        y: control.height + 4
        width: Math.max(control.width, 120)
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            // A long list (years) opens at the chosen entry.
            Component.onCompleted: positionViewAtIndex(control.currentIndex, ListView.Center)
            T.ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            radius: 12
            color: Theme.surface
            border.color: Theme.line
        }
        onOpened: if (contentItem) contentItem.positionViewAtIndex(control.currentIndex, ListView.Center)
    }
}
