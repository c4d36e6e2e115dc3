import QtQuick
import Ondrava.Kit

// A stored image as a square thumbnail with rounded corners (cached decoding).
Rectangle {
    id: root

    property string name
    property real size: 56

    implicitWidth: size
    implicitHeight: size
    radius: 10
    color: image.hasImage ? "transparent" : Theme.fill

    StoredImage {
        id: image
        anchors.fill: parent
        name: root.name
        cached: true
        fill: true
        radius: root.radius
    }
}
