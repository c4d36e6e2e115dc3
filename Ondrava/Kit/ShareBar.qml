import QtQuick
import Ondrava.Kit

// A labelled share of a whole.
Column {
    property string label
    property string value
    property real fraction: 0

    spacing: 6
    width: parent ? parent.width : implicitWidth
    Item {
        width: parent.width
        height: Math.max(labelText.implicitHeight, valueText.implicitHeight)
        Text { id: labelText; text: parent.parent.label; font: Theme.body; color: Theme.ink }
        Text { id: valueText; anchors.right: parent.right; text: parent.parent.value; font: Theme.caption; color: Theme.inkSecondary }
    }
    ThinProgress { fraction: parent.fraction; barColor: Theme.inkSecondary }
}
