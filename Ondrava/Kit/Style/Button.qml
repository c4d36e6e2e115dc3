import QtQuick
import QtQuick.Controls.Fusion as Fusion

// Fusion's button, off the accessibility bus while hidden, as every kit control.
Fusion.Button {
    Accessible.ignored: !visible
}
