import QtQuick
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
    Column {
        width: parent.width
        visible: !screen.model.empty
        topPadding: 8
        spacing: 6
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
        Repeater {
            model: screen.model.sections
            Column {
                id: section
                required property var modelData
                width: parent ? parent.width : 0
                SectionTitle { width: parent.width; text: section.modelData.title }
                Repeater {
                    model: section.modelData.rows
                    // The rows on screen are made with the page, the others in the frames after.
                    delegate: LazyRow {
                        id: lazyPlan
                        required property var modelData
                        // About nine rows fit below this month's figures at first.
                        eager: modelData.position < 10
                        estimate: 69
                        content: Component {
                            Column {
                                id: row
                                readonly property var modelData: lazyPlan.modelData
                                width: lazyPlan.width
                                // The gap under a row's bar.
                                bottomPadding: row.modelData.progress >= 0 ? 8 : 0
                                ListRow {
                                    objectName: "plan-row-" + row.modelData.id
                                    width: parent.width
                                    title: row.modelData.title
                                    subtitle: row.modelData.subtitle.length > 0 ? row.modelData.subtitle : undefined
                                    trailing: row.modelData.trailing === undefined ? undefined : row.modelData.trailing
                                    trailingColor: row.modelData.alert ? Theme.danger : undefined
                                    chevron: true
                                    tappable: true
                                    onTap: screen.model.open(row.modelData.id)
                                }
                                ThinProgress {
                                    x: 20
                                    width: parent.width - 40
                                    visible: row.modelData.progress >= 0
                                    fraction: Math.max(0, row.modelData.progress)
                                    barColor: Theme.accent
                                }
                            }
                        }
                    }
                }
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
