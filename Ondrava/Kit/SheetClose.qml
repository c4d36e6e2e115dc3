import QtQuick
import Ondrava.Kit

// Adds the close button (and Escape) to a sheet's content. Content that is a SheetBody
// has a title row, so the button floats in its corner; other content gets a strip above.
Item {
    id: root

    property Component content: null
    readonly property Item contentItem: loader.item
    readonly property bool titled: !!(loader.item && loader.item.sheetHasTitleRow === true)
    signal dismiss()

    // From the content itself, not the loader: the loader's implicit size follows the size the
    // sheet gives it, which follows this size, and that loops while the content loads.
    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: (loader.item ? loader.item.implicitHeight : 0) + (titled ? 0 : strip.height)

    Item {
        id: strip
        visible: !root.titled
        width: parent.width
        height: root.titled ? 0 : close.height + 6
    }
    Loader {
        id: loader
        // A focus scope: content that asks for the keys (a photo pager's arrows) gets them
        // once the sheet has them.
        focus: true
        sourceComponent: root.content
        y: strip.height
        width: root.width
        height: root.height - strip.height
    }
    IconButton {
        id: close
        objectName: "sheet-close"
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: root.titled ? 10 : 6
        anchors.top: parent.top
        anchors.topMargin: root.titled ? 10 : 6
        icon: "xmark"
        label: qsTr("关闭")
        tint: Theme.inkSecondary
        size: 15
        onClicked: root.dismiss()
    }
    Shortcut {
        sequence: StandardKey.Cancel
        enabled: root.visible
        onActivated: root.dismiss()
    }
}
