import QtQuick

// A screen of the main window read from its own file (pages/) when it is first shown, so that
// no screen's types are loaded before then. The page gets the window as `main`.
Loader {
    id: loader

    required property QtObject host
    required property string address
    // Further initial properties of the page, for a page that serves more than one entry.
    property var properties: ({})
    // What the window's column hands a screen, passed on to a page that takes it.
    property var route: null
    property real trailingInset: 0

    Component.onCompleted: setSource(Qt.resolvedUrl(address), Object.assign({"main": host}, properties))

    Binding {
        target: loader.item
        property: "route"
        value: loader.route
        when: loader.item !== null && loader.item.hasOwnProperty("route")
    }
    Binding {
        target: loader.item
        property: "trailingInset"
        value: loader.trailingInset
        when: loader.item !== null && loader.item.hasOwnProperty("trailingInset")
    }
}
