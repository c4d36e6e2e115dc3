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
    // The list's own item, where more of the screen follows the list: its bottom is the end
    // looked at, so the next page comes before what follows the list scrolls into view.
    property Item end: null

    visible: false

    // Where the rows end in the scrolled content.
    function endY() {
        const flick = root.flick
        if (!root.end)
            return flick.contentHeight
        return root.end.mapToItem(flick.contentItem, 0, root.end.height).y
    }

    // A view taller than the rows shown has nothing to scroll with: while the rows do not fill
    // it, the next page is asked for. Looked at after a frame laid the rows out (while a page is
    // made they have no height yet), once for each change of the rows' or the view's height.
    property bool unchecked: true
    function fillView() {
        const flick = root.flick
        if (root.model && root.model.hasMore && flick && flick.height > 0 && root.endY() < flick.contentY + flick.height)
            root.model.showMore()
    }

    Connections {
        target: root.flick
        function onContentYChanged() {
            const flick = root.flick
            if (root.model && root.model.hasMore && flick.contentY + flick.height > root.endY() - root.margin)
                root.model.showMore()
        }
        function onContentHeightChanged() { root.unchecked = true }
        function onHeightChanged() { root.unchecked = true }
    }
    Connections {
        target: root.unchecked ? root.Window.window : null
        function onAfterAnimating() {
            root.unchecked = false
            root.fillView()
        }
    }
}
