import QtQuick
import Ondrava.Kit

// The live estimate of a loan: what it costs, or why it cannot be computed yet.
Column {
    id: root

    property var estimate: ({})
    readonly property string state_: estimate.state || ""

    width: parent ? parent.width : implicitWidth

    Text {
        objectName: "estimate-text"
        visible: root.state_ !== "ok" && root.state_ !== ""
        width: root.width
        wrapMode: Text.Wrap
        text: root.estimate.text || ""
        font: Theme.caption
        color: root.state_ === "hint" ? Theme.inkTertiary : Theme.danger
    }
    Block {
        objectName: "estimate"
        visible: root.state_ === "ok"
        width: root.width
        filled: true
        padding: 16
        Row {
            width: parent.width
            spacing: 12
            Metric { width: (parent.width - 12) / 2; value: root.estimate.first || ""; label: root.estimate.firstLabel || "" }
            Metric { width: (parent.width - 12) / 2; value: root.estimate.interest || ""; label: qsTr("总利息") }
        }
        Text {
            topPadding: 8
            width: parent.width
            wrapMode: Text.Wrap
            text: root.estimate.countLine || ""
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            visible: !!root.estimate.lastLine
            text: root.estimate.lastLine || ""
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            visible: !!root.estimate.feeLine
            text: root.estimate.feeLine || ""
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            objectName: "estimate-compare"
            visible: !!root.estimate.compareLine
            topPadding: 8
            width: parent.width
            wrapMode: Text.Wrap
            text: root.estimate.compareLine || ""
            font: Theme.caption
            color: Theme.accent
        }
        Text {
            topPadding: 8
            width: parent.width
            wrapMode: Text.Wrap
            text: root.estimate.note || ""
            font: Theme.small
            color: Theme.inkTertiary
        }
    }
}
