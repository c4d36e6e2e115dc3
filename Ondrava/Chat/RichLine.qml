import QtQuick
import Ondrava.Kit

// Selectable rich text of one Markdown block. The HTML comes from our own inline step,
// which emits no images, so nothing here ever loads a resource.
TextEdit {
    property string html
    text: html
    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    selectionColor: Theme.accent
    width: parent ? parent.width : implicitWidth
    onLinkActivated: link => Qt.openUrlExternally(link)
}
