import QtQuick

// A sheet made the first time it is wanted, then kept. Given by its address, none of its types
// is read before then; a sheet given as a component may be used instead.
Loader {
    id: loader

    // Whether the sheet is asked for now.
    property bool wanted: false
    property url address
    property var initialProperties: ({})
    property bool made: false

    active: made
    onWantedChanged: {
        if (wanted)
            made = true
    }
    Component.onCompleted: {
        made = made || wanted
        if (address.toString() !== "")
            setSource(address, initialProperties)
    }
}
