import QtQuick
import Ondrava.Kit

// A warning about other accounts: a shield in the warning's colour, a title, why, and one chip
// per account, each opening it.
Block {
    id: root

    property color tone: Theme.warning
    property string title
    property string explanation
    property var assets: []
    signal opened(var assetId)

    x: 20
    width: parent ? parent.width - 40 : 300

    Row {
        width: parent.width
        spacing: 10
        SymbolImage { width: 17; height: 17; symbol: "exclamationmark.shield"; color: root.tone }
        Column {
            width: parent.width - 27
            spacing: 2
            Text { width: parent.width; wrapMode: Text.Wrap; text: root.title; font: Theme.bodyMedium; color: Theme.ink }
            Text { width: parent.width; wrapMode: Text.Wrap; text: root.explanation; font: Theme.caption; color: Theme.inkSecondary }
        }
    }
    Flow {
        width: parent.width
        topPadding: 10
        spacing: 8
        Repeater {
            model: root.assets
            Chip {
                required property var modelData
                text: modelData.title
                onClicked: root.opened(modelData.assetId)
            }
        }
    }
}
