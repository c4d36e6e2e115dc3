import QtQuick

// Asks a long list's model for its next page as the screen's scrolling nears the end of the
// rows it shows. An invisible item, so it takes no room where it is placed.
Item {
    id: root

    // A model with `hasMore` and `showMore()`.
    property var model: null
    property Flickable flick: null
    // How close to the end (in points) the next page is asked for.
    property real margin: 800

    visible: false

    Connections {
        target: root.flick
        function onContentYChanged() {
            const flick = root.flick
            if (root.model && root.model.hasMore && flick.contentY + flick.height > flick.contentHeight - root.margin)
                root.model.showMore()
        }
    }
}
