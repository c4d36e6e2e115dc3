import QtQuick
import Ondrava.Kit
import Ondrava.ComputerUse

// The plan of a pending propose_plan call for the user to confirm; arguments that do not make
// a plan keep the ordinary approval block.
Item {
    id: root
    property string arguments: ""
    property bool pending: true
    property bool busy: false
    property var labels: ({})
    signal resolve(bool approved)

    width: parent ? parent.width : 360
    implicitHeight: plan.valid ? card.height : fallback.height
    height: implicitHeight

    CUPlanCardModel {
        id: plan
        arguments: root.arguments
        labels: root.labels
    }

    Block {
        id: card
        objectName: "cu-plan-card"
        visible: plan.valid
        width: parent.width
        filled: root.pending
        padding: 16
        Column {
            width: parent.width
            spacing: 0
            Row {
                spacing: 6
                SymbolImage { width: 11; height: 11; anchors.verticalCenter: parent.verticalCenter; symbol: "sparkles"; color: Theme.accent }
                Text {
                    text: root.pending ? qsTr("代办计划 · 需要你确认") : qsTr("代办计划")
                    font: Theme.small
                    color: Theme.accent
                }
            }
            Text {
                objectName: "cu-plan-goal"
                topPadding: 6
                width: parent.width
                wrapMode: Text.Wrap
                text: plan.goal
                font: Theme.bodyMedium
                color: Theme.ink
            }
            Text {
                objectName: "cu-plan-target"
                visible: plan.targetLine !== ""
                topPadding: 2
                width: parent.width
                wrapMode: Text.Wrap
                text: plan.targetLine
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Item { width: 1; height: 10 }
            Column {
                objectName: "cu-plan-steps"
                width: parent.width
                spacing: 6
                Repeater {
                    model: plan.steps
                    delegate: Row {
                        required property int index
                        required property string modelData
                        spacing: 8
                        Rectangle {
                            width: 18; height: 18; radius: 9
                            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                            Text { anchors.centerIn: parent; text: index + 1; font: Theme.small; color: Theme.accent }
                        }
                        Text {
                            width: card.width - 32 - 26
                            wrapMode: Text.Wrap
                            text: modelData
                            font: Theme.body
                            color: Theme.ink
                        }
                    }
                }
            }
            Column {
                objectName: "cu-plan-fill"
                visible: plan.fillLines.length > 0
                topPadding: 10
                width: parent.width
                spacing: 4
                Text { text: qsTr("会用到的资料（由本机填入，AI 看不到完整号码）"); font: Theme.small; color: Theme.inkTertiary }
                Repeater {
                    model: plan.fillLines
                    delegate: Row {
                        required property string modelData
                        spacing: 6
                        SymbolImage { width: 13; height: 13; anchors.verticalCenter: parent.verticalCenter; symbol: "person.text.rectangle"; color: Theme.inkSecondary }
                        Text { text: modelData; font: Theme.caption; color: Theme.inkSecondary }
                    }
                }
            }
            Row {
                topPadding: 10
                spacing: 6
                width: parent.width
                SymbolImage { width: 13; height: 13; symbol: "hand.raised"; color: Theme.inkSecondary }
                Text {
                    width: parent.width - 19
                    wrapMode: Text.Wrap
                    text: qsTr("遇到付款、提交订单、密码、验证码会停下交给你；执行时按 Esc 随时停止。")
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
            Item { width: 1; height: 14; visible: root.pending }
            Row {
                visible: root.pending
                spacing: 10
                PillButton { objectName: "cu-plan-start"; text: qsTr("开始代办"); primary: true; icon: "play.fill"; enabled: !root.busy; onClicked: root.resolve(true) }
                PillButton { objectName: "cu-plan-cancel"; text: qsTr("取消"); primary: false; enabled: !root.busy; onClicked: root.resolve(false) }
            }
        }
    }

    Block {
        id: fallback
        objectName: "cu-plan-fallback"
        visible: !plan.valid
        width: parent.width
        filled: true
        padding: 16
        Column {
            width: parent.width
            Text { text: qsTr("需要你确认"); font: Theme.overline; color: Theme.accent }
            Text { topPadding: 6; width: parent.width; wrapMode: Text.Wrap; text: qsTr("代办"); font: Theme.bodyMedium; color: Theme.ink }
            Item { width: 1; height: 14 }
            Row {
                spacing: 10
                PillButton { objectName: "chat-approve"; text: qsTr("允许"); primary: true; enabled: !root.busy; onClicked: root.resolve(true) }
                PillButton { objectName: "chat-refuse"; text: qsTr("拒绝"); primary: false; enabled: !root.busy; onClicked: root.resolve(false) }
            }
        }
    }
}
