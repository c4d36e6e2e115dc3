import QtQuick

// A screen of the main window read from its own file when it is first shown, so that no screen's
// types are loaded before then. The page is made with `properties`, what its row of the window's
// screens hands it.
Loader {
    id: loader

    required property string address
    property var properties: ({})
    // Called just before the page is made: it may begin reading what the page will show.
    property var prepare: null
    // The page shows one record of its route (a document, a person, …): it is made only once the
    // column has handed over the route, and is made with it, so that it never starts as the
    // blank form of no record.
    property bool takesRoute: false
    // What the window's column hands a screen, passed on to a page that takes it.
    property var route: null
    property real trailingInset: 0
    // Whether the page is the root of the detail column (no back arrow) or pushed on it.
    property bool isColumnRoot: false

    function load() {
        if (status !== Loader.Null)
            return
        const initial = Object.assign({}, properties)
        if (takesRoute)
            initial["route"] = route
        if (prepare)
            prepare()
        setSource(Qt.resolvedUrl(address), initial)
    }
    Component.onCompleted: if (!takesRoute) load()
    onRouteChanged: if (takesRoute && route) load()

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
    Binding {
        // Named only where the page has it: a Binding warns about a missing property even while off.
        target: loader.item !== null && loader.item.hasOwnProperty("isColumnRoot") ? loader.item : null
        property: "isColumnRoot"
        value: loader.isColumnRoot
        when: loader.item !== null && loader.item.hasOwnProperty("isColumnRoot")
    }
}
