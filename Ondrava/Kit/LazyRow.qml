import QtQuick

// A row of a long list. The rows on screen when the page opens are made with it; the others
// in the frames after, so the first frame of a page of a hundred rows waits only for the rows
// it shows. (Where the engine has no incubation controller every row is made at once.)
Item {
    id: root

    required property int index
    // Made with the page.
    property bool eager: index < 14
    property Component content: null
    // The height of a row until it is made.
    property real estimate: 57

    width: parent ? parent.width : 0
    height: loader.item ? loader.item.height : estimate

    Loader {
        id: loader
        width: root.width
        asynchronous: !root.eager
        sourceComponent: root.content
    }
}
