import QtQuick

// A row of a long list. The rows on screen when the page opens are made with it; the others
// in the frames after, so the first frame of a page of a hundred rows waits only for the rows
// it shows. (Where the engine has no incubation controller every row is made at once.)
Item {
    id: root

    required property int index
    // Made with the page.
    property bool eager: index < 14
    // A page that decides which rows are eager from where they lie holds them until it knows.
    property bool ready: true
    property Component content: null
    // The height of a row until it is made.
    property real estimate: 57

    // The list's width, kept once the row is let go of (a list unparents a row before it
    // deletes it) or the list goes, so that its content is never laid out again at no width.
    property Item list: null
    onParentChanged: if (parent) list = parent
    Component.onCompleted: if (parent) list = parent
    Binding on width {
        when: root.list !== null
        value: root.list ? root.list.width : 0
        restoreMode: Binding.RestoreNone
    }
    height: loader.item ? loader.item.height : estimate

    Loader {
        id: loader
        width: root.width
        asynchronous: !root.eager
        // Made once the row has a width, rather than at none and then again at the list's.
        sourceComponent: (root.ready && root.width > 0) || loader.item ? root.content : null
    }
}
