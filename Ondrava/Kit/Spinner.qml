import QtQuick
import QtQuick.Shapes
import Ondrava.Kit

// The turning ring of a waiting state: a faint full ring under a short arc that turns once a
// second for as long as it is shown.
Item {
    id: root

    property real size: 20
    readonly property real lineWidth: size >= 30 ? 3.5 : (size >= 18 ? 2.5 : 1.5)

    implicitWidth: size + lineWidth
    implicitHeight: size + lineWidth
    Accessible.ignored: true

    Shape {
        id: ring
        x: root.lineWidth / 2
        y: root.lineWidth / 2
        width: root.size
        height: root.size
        ShapePath {
            strokeColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.size / 2; centerY: root.size / 2
                radiusX: root.size / 2; radiusY: root.size / 2
                startAngle: 0; sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2; centerY: root.size / 2
                radiusX: root.size / 2; radiusY: root.size / 2
                startAngle: -90; sweepAngle: 360 * 0.28
            }
        }
        RotationAnimator on rotation {
            from: 0; to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
