import QtQuick
import QtQuick.Controls.Fusion as Fusion

// Fusion's text area, off the accessibility bus while hidden, as every kit control.
Fusion.TextArea {
    Accessible.ignored: !visible
}
