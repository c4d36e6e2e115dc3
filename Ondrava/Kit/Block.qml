import QtQuick
import Ondrava.Kit

// A glass card. With `tappable` it is a button that shrinks to 0.97 while pressed.
PressStyle {
    id: root

    property bool filled: false
    property real padding: 16
    property bool tappable: false
    property int tapped: 0
    default property alias body: column.data
    signal tap()

    pressScale: 0.97
    brightnessRadius: 22
    pressable: tappable
    hoverEnabled: tappable
    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    Accessible.ignored: !visible
    Accessible.role: tappable ? Accessible.Button : Accessible.Grouping
    onClicked: {
        tapped += 1
        tap()
    }

    Glass {
        anchors.fill: parent
        radius: 22
        tint: Theme.accent
        tintOpacity: root.filled ? 0.06 : 0
    }
    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 0
    }
}
