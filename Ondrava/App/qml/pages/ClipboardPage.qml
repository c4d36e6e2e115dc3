import QtQuick
import Ondrava.Utilities

ClipboardView {
    required property QtObject main
    store: main.clipboardStore
}
