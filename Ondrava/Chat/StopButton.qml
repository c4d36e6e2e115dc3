import QtQuick
import QtQuick.Shapes
import Ondrava.Kit

// The round stop button of a running reply: a turning arc around a stop square.
PressStyle {
    id: root
    property real size: 48
    property bool glass: true

    objectName: "chat-stop"
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("停止")

    Glass { anchors.fill: parent; radius: root.size / 2; visible: root.glass }
    Rectangle {
        anchors.fill: parent
        radius: root.size / 2
        visible: !root.glass
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
    }
    Shape {
        id: arc
        anchors.fill: parent
        anchors.margins: 3
        ShapePath {
            strokeColor: Theme.accent
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: arc.width / 2; centerY: arc.height / 2
                radiusX: arc.width / 2 - 1.25; radiusY: arc.height / 2 - 1.25
                startAngle: -90; sweepAngle: 108
            }
        }
        RotationAnimation on rotation { running: root.visible; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
    Rectangle {
        anchors.centerIn: parent
        width: root.size * 0.22
        height: width
        radius: root.size * 0.05
        color: Theme.accent
    }
}
