import QtQuick
import Ondrava.Utilities

MarkdownToolView {
    required property QtObject main
    model: main.markdownModel
}
