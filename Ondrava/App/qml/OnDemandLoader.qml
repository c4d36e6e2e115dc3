import QtQuick

// A sheet made the first time it is wanted, then kept. Loaded by its address, so that none of
// its types is read before then.
Loader {
    id: loader

    // Whether the sheet is asked for now.
    property bool wanted: false
    required property url address
    property var initialProperties: ({})
    property bool made: false

    active: made
    onWantedChanged: {
        if (wanted)
            made = true
    }
    Component.onCompleted: {
        made = made || wanted
        setSource(address, initialProperties)
    }
}
