import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A plain-text editor bound to `text`: no rich text, no substitutions, monospaced by
// choice. Edits write the whole text back; outside changes keep the caret where it fits.
ScrollView {
    id: root

    property string text
    property bool editable: true
    property bool monospaced: true
    property string identifier: ""
    readonly property alias editor: area

    // The selection (start, end) clamped to a text of `length` characters.
    function clampedSelection(start, end, length) {
        const location = Math.min(start, length)
        const size = Math.min(end - start, length - location)
        return [location, location + size]
    }

    onTextChanged: {
        if (area.text === text)
            return
        const sel = clampedSelection(area.selectionStart, area.selectionEnd, text.length)
        const caret = Math.min(area.cursorPosition, text.length)
        area.text = text
        if (sel[1] > sel[0])
            area.select(sel[0], sel[1])
        else
            area.cursorPosition = caret
    }

    TextArea {
        id: area
        objectName: root.identifier
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: !root.editable
        selectByMouse: true
        persistentSelection: true
        padding: 10
        background: null
        color: Theme.ink
        selectionColor: Theme.accent
        selectedTextColor: Theme.onAccent
        font.family: root.monospaced ? Theme.monospaceFamily : Qt.application.font.family
        font.pixelSize: root.monospaced ? 13 : 14
        text: root.text
        onTextChanged: if (root.text !== text) root.text = text
        Accessible.name: root.identifier
    }
}
