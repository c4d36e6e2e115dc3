import QtQuick
import Ondrava.Kit

// One line of a consent sheet: a symbol and its text.
Row {
    id: line

    property string symbol
    property string text

    spacing: 8
    SymbolImage {
        width: 14; height: 14
        anchors.top: parent.top
        anchors.topMargin: 2
        symbol: line.symbol
        color: Theme.inkSecondary
    }
    Text {
        width: line.width - 22
        text: line.text
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.inkSecondary
    }
}
