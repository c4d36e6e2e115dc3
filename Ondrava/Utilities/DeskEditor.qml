import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Utilities

// The desk tools' text editor: the kit's CodeEditor for ordinary texts, and LongTextEditor
// once a line or the whole text grows past what the kit's text area lays out within a frame
// (it lays out a whole paragraph on every keystroke). The two limits differ by half on the way
// back, so that typing around a limit does not swap editors on every key. A swap drops the old
// editor's undo history, so the long editor stays while it has any (until a text comes from
// outside), and the edit that crosses into it is handed over to be undone there.
Item {
    id: root

    property string text
    property bool editable: true
    property bool monospaced: true
    property string identifier: ""
    readonly property bool longText: swap.longText
    readonly property Item editor: loader.item ? loader.item.editor : null

    function isLong(text, now) {
        const lineLimit = now ? 1000 : 2000
        if (text.length > (now ? 50000 : 100000))
            return true
        if (text.length <= lineLimit)
            return false
        for (let start = 0; start < text.length;) {
            let end = text.indexOf("\n", start)
            if (end < 0)
                end = text.length
            if (end - start > lineLimit)
                return true
            start = end + 1
        }
        return false
    }

    QtObject {
        id: swap
        // Bound until the editor is complete, so that the first editor already fits the text
        // it is created with; from then on only run() changes it.
        property bool longText: root.isLong(root.text, false)
        property int cursor: 0
        property int anchor: 0
        property bool focused: false
        // The short editor's text before its edits since the last run, when there were any.
        property bool shortEdited: false
        property string before
        property bool handOver: false
        // Swapped after the edit that crossed a limit has returned, never inside the old
        // editor's own key handling.
        function run() {
            const edited = swap.shortEdited
            swap.shortEdited = false
            const editor = root.editor
            // Setting a text from outside clears the long editor's history.
            if (swap.longText && editor !== null && (editor.canUndo || editor.canRedo))
                return
            // A long editor's own length spares reading a megabyte into script.
            const next = (editor !== null && editor.length > (swap.longText ? 50000 : 100000))
                       || root.isLong(root.text, swap.longText)
            if (next === swap.longText) {
                swap.before = ""
                return
            }
            swap.cursor = editor ? editor.cursorPosition : 0
            swap.anchor = !editor || editor.selectionStart === editor.selectionEnd ? swap.cursor
                        : editor.cursorPosition === editor.selectionStart ? editor.selectionEnd : editor.selectionStart
            swap.focused = editor ? editor.activeFocus : false
            swap.handOver = next && edited
            swap.longText = next
        }
    }

    Component.onCompleted: swap.longText = root.isLong(root.text, false)
    onTextChanged: Qt.callLater(swap.run)

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: swap.longText ? longEditor : shortEditor
        onLoaded: {
            const editor = item.editor
            if (swap.handOver && editor.recordEditFrom)
                editor.recordEditFrom(swap.before)
            swap.handOver = false
            swap.before = ""
            if (!swap.focused && swap.anchor === swap.cursor)
                return
            const cursor = Math.min(swap.cursor, editor.length)
            const anchor = Math.min(swap.anchor, editor.length)
            if (editor.recordEditFrom) {
                editor.select(anchor, cursor) // the caret at the second end
            } else {
                editor.cursorPosition = anchor
                editor.moveCursorSelection(cursor, TextEdit.SelectCharacters)
            }
            if (swap.focused)
                editor.forceActiveFocus()
        }
    }

    Component {
        id: shortEditor
        CodeEditor {
            id: code
            identifier: root.identifier
            editable: root.editable
            monospaced: root.monospaced
            onTextChanged: {
                if (root.text === text)
                    return
                if (!swap.shortEdited)
                    swap.before = root.text
                swap.shortEdited = true
                root.text = text
            }
            Binding {
                target: code
                property: "text"
                value: root.text
            }
        }
    }

    Component {
        id: longEditor
        Item {
            readonly property alias editor: longEdit

            LongTextEditor {
                id: longEdit
                objectName: root.identifier
                anchors.fill: parent
                readOnly: !root.editable
                padding: 10
                color: Theme.ink
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
                font.family: root.monospaced ? Theme.monospaceFamily : Qt.application.font.family
                font.pixelSize: root.monospaced ? 13 : 14
                onTextEdited: root.text = text
                Accessible.role: Accessible.EditableText
                Accessible.name: root.identifier
                Binding {
                    target: longEdit
                    property: "text"
                    value: root.text
                }
            }
            // Over the editor's right padding, as a scroll view places its bar.
            ScrollBar {
                id: bar
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                orientation: Qt.Vertical
                visible: longEdit.contentHeight > longEdit.height
                size: longEdit.height / Math.max(longEdit.contentHeight, 1)
                position: longEdit.contentY / Math.max(longEdit.contentHeight, 1)
                onPositionChanged: if (active) longEdit.contentY = position * longEdit.contentHeight
            }
        }
    }
}
