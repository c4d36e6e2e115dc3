import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A modal sheet over the window whose content carries SheetClose. Shown while the host's
// `isPresented` binding holds; the close button and Escape ask the host through
// `dismissRequested`, which must clear the host's flag.
Popup {
    id: root

    property bool isPresented: false
    property Component content: null
    property real sheetWidth: 0         // 0: as wide as the content wants
    signal dismissRequested()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    padding: 0
    closePolicy: Popup.NoAutoClose      // Escape goes through SheetClose
    visible: isPresented
    width: sheetWidth > 0 ? sheetWidth : Math.max(360, close.implicitWidth)
    height: parent ? Math.min(close.implicitHeight, parent.height - 40) : close.implicitHeight

    onClosed: dismissed()

    background: Rectangle {
        radius: 22
        color: Theme.surface
        border.color: Theme.line
    }
    contentItem: SheetClose {
        id: close
        content: root.content
        onDismiss: root.dismissRequested()
        // A sheet's next step, or content made after it opened: its first field takes the keys.
        onContentItemChanged: if (root.opened) ModalFocus.contentChanged(root)
    }
}
