import QtQuick
import QtQuick.Controls.Fusion as Fusion
import Ondrava.Kit

// Fusion's field, with a placeholder in the theme's own faint ink: the palette's one stays dark
// in the dark scheme, where the fields sit on the theme's dark surfaces.
Fusion.TextField {
    placeholderTextColor: Theme.inkTertiary
    // Off the accessibility bus while hidden, as every kit control.
    Accessible.ignored: !visible
}
