import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// The first statement month of a card, stepped one month at a time unless the card is locked.
Column {
    id: root

    property PlanEditorModel form: null
    readonly property bool enabled_: !!form && form.startMonthEnabled

    spacing: 6

    Text { text: qsTr("第 1 期账单月"); font: Theme.caption; color: Theme.inkSecondary }
    Row {
        spacing: 4
        IconButton {
            objectName: "month-back"
            visible: root.enabled_
            anchors.verticalCenter: parent.verticalCenter
            icon: "chevron.left"
            label: qsTr("往前一个月")
            tint: Theme.inkSecondary
            size: 15
            onClicked: root.form.stepMonth(-1)
        }
        Text {
            objectName: "month-text"
            anchors.verticalCenter: parent.verticalCenter
            topPadding: 8
            bottomPadding: 8
            text: root.form ? root.form.startMonthText : ""
            font: Theme.body
            color: root.enabled_ ? Theme.ink : Theme.inkTertiary
        }
        IconButton {
            objectName: "month-forward"
            visible: root.enabled_
            anchors.verticalCenter: parent.verticalCenter
            icon: "chevron.right"
            label: qsTr("往后一个月")
            tint: Theme.inkSecondary
            size: 15
            onClicked: root.form.stepMonth(1)
        }
    }
    Text {
        visible: !root.enabled_
        width: parent ? parent.width : implicitWidth
        wrapMode: Text.Wrap
        text: qsTr("这张卡已经有已还或账单金额的记录，第 1 期账单月不能再改；需要的话请新建一张")
        font: Theme.caption
        color: Theme.inkTertiary
    }
}
