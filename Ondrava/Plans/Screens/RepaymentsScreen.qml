import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Plans

// Every repayment plan: this month's figures, the active plans by kind, and the closed ones.
DetailScreen {
    id: screen

    required property PlanScreenServices services
    property bool picking: false
    readonly property RepaymentsScreenModel model: RepaymentsScreenModel { services: screen.services }

    title: model.title
    actions: addButton
    Component {
        id: addButton
        IconButton {
            objectName: "repayments-new"
            icon: "plus"
            label: qsTr("新建")
            tint: Theme.ink
            size: 19
            onClicked: screen.picking = true
        }
    }

    EmptyState {
        objectName: "repayments-empty"
        width: parent.width
        visible: screen.model.empty
        text: qsTr("还没有还款计划。也可以直接在对话里说：房贷 100 万 30 年 3.1%，每月 15 号还。")
        action: qsTr("新建")
        onTriggered: screen.picking = true
    }
    // Only the rows in view and their section headers are made, those just below in the
    // frames after: a list of fifty plans opens as fast as one of ten. The screen's scroll
    // area holds the list and clips it; the list's rows go on under the area's bottom margin,
    // as the page's own rows did.
    ListView {
        id: list
        objectName: "repayments-list"
        visible: !screen.model.empty
        width: parent.width
        height: visible ? Math.max(0, screen.detailScrollProxy.height - 32) : 0
        displayMarginEnd: 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: screen.model.rows

        header: Column {
            width: list.width
            topPadding: 8
            Block {
                objectName: "repayments-totals"
                x: 20
                width: parent.width - 40
                padding: 16
                Row {
                    width: parent.width
                    spacing: 12
                    Metric { width: (parent.width - 24) / 3; value: screen.model.monthDue; label: qsTr("本月待还") }
                    Metric { width: (parent.width - 24) / 3; value: screen.model.debt; label: qsTr("剩余负债") }
                    Metric { width: (parent.width - 24) / 3; value: screen.model.lent; label: qsTr("借出未收") }
                }
            }
        }
        section.property: "section"
        section.delegate: Item {
            required property string section
            width: list.width
            // The gap above each section.
            height: heading.height + 6
            SectionTitle { id: heading; y: 6; width: parent.width; text: parent.section }
        }
        delegate: Column {
            id: row
            required property real planId
            required property string title
            required property string subtitle
            required property var trailing
            required property bool alert
            required property real progress
            width: list.width
            // The gap under a row's bar.
            bottomPadding: row.progress >= 0 ? 8 : 0
            ListRow {
                objectName: "plan-row-" + row.planId
                width: parent.width
                title: row.title
                subtitle: row.subtitle
                trailing: row.trailing
                trailingColor: row.alert ? Theme.danger : undefined
                chevron: true
                tappable: true
                onTap: screen.model.open(row.planId)
            }
            ThinProgress {
                x: 20
                width: parent.width - 40
                visible: row.progress >= 0
                fraction: Math.max(0, row.progress)
                barColor: Theme.accent
            }
        }
    }

    ClosableSheet {
        objectName: "kind-picker"
        isPresented: screen.picking
        onDismissRequested: screen.picking = false
        content: Component {
            PlanKindPicker {
                kinds: screen.model.kinds
                onPicked: kind => {
                    screen.picking = false
                    screen.model.newPlan(kind)
                }
            }
        }
    }
}
