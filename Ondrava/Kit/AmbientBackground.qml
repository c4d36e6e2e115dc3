import QtQuick
import Ondrava.Kit
import QtQuick.Window

// The drifting backdrop behind whole screens. It holds still in inactive windows, with
// reduce motion and while the launcher covers the screen.
AmbientMesh {
    anchors.fill: parent
    dark: Theme.dark
    reduceMotion: Theme.reduceMotion
    // Tested in this order: the shared switch is read only when the first two do not pause.
    paused: Theme.reduceMotion || !Window.active || AmbientMotion.suspended
}
