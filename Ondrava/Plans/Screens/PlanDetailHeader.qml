import QtQuick
import Ondrava.Kit

// The header card of a plan: its kind, the linked person, and its figures or why there are none.
Column {
    id: root

    property var header: ({})

    spacing: 0

    Text {
        objectName: "header-kind"
        text: root.header.kind || ""
        font: Theme.small
        color: Theme.inkTertiary
    }
    Text {
        objectName: "header-person"
        visible: !!root.header.person
        topPadding: 4
        text: root.header.person || ""
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Text {
        objectName: "header-problem"
        visible: !!root.header.problem
        width: root.width
        wrapMode: Text.Wrap
        topPadding: 10
        text: root.header.problem || ""
        font: Theme.body
        color: root.header.problemAlert ? Theme.danger : Theme.inkSecondary
    }
    Row {
        visible: (root.header.metrics || []).length > 0
        topPadding: 10
        width: root.width
        spacing: 12
        Repeater {
            model: root.header.metrics || []
            Metric {
                required property var modelData
                width: (root.width - 12) / 2
                value: modelData.value
                label: modelData.label
                valueColor: modelData.alert ? Theme.danger : Theme.ink
            }
        }
    }
    Item {
        visible: root.header.progress !== undefined && root.header.progress >= 0
        width: root.width
        height: visible ? 12 + bar.height : 0
        ThinProgress {
            id: bar
            objectName: "header-progress"
            y: 12
            width: parent.width
            fraction: Math.max(0, root.header.progress || 0)
            barColor: Theme.accent
        }
    }
    Repeater {
        model: root.header.lines || []
        Text {
            required property var modelData
            required property int index
            width: root.width
            wrapMode: Text.Wrap
            topPadding: index === 0 ? 8 : 4
            text: modelData.text
            font: Theme.caption
            color: modelData.alert ? Theme.danger : Theme.inkSecondary
        }
    }
}
