import QtQuick
import Ondrava.Kit

// Thumbnails of a message's images: one large, or a grid of two or three columns.
Grid {
    id: root
    property var names: []
    readonly property int count: names.length
    readonly property real side: count === 1 ? 160 : (count === 2 || count === 4) ? 120 : 92

    objectName: count > 1 ? "chat-images" : ""
    columns: count === 1 ? 1 : (count === 2 || count === 4) ? 2 : 3
    spacing: 4

    Repeater {
        model: root.names
        LocalImage {
            required property string modelData
            objectName: "chat-image"
            name: modelData
            size: root.side
        }
    }
}
