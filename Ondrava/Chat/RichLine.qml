import QtQuick
import Ondrava.Kit

// Selectable rich text of one Markdown block. The HTML comes from our own inline step,
// which emits no images, so nothing here ever loads a resource.
TextEdit {
    id: line
    // The text itself, not a copy bound to it: each binding step copied a streaming row's
    // text into the script heap again at every delta.
    property alias html: line.text
    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    selectionColor: Theme.accent
    width: parent ? parent.width : implicitWidth
    onLinkActivated: link => Qt.openUrlExternally(link)
}
