import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.ComputerUse

// What the agent is doing: goal, target, thumbnail, current and recent actions, steps and
// time, the Esc hint and the stop button; the outcome and a close button once it ended.
Item {
    id: root
    required property CUHUDPanel hud
    objectName: "cu-hud"
    width: 340
    height: 312

    readonly property ComputerUseSession session: hud ? hud.session : null
    readonly property color toneColor: hud && hud.phaseTone === "warning" ? Theme.warning
                                     : hud && hud.phaseTone === "danger" ? Theme.danger
                                     : hud && hud.phaseTone === "secondary" ? Theme.inkSecondary : Theme.accent

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Theme.surface
        opacity: 0.94
        border.color: Theme.glassRim
    }

    Column {
        x: 14; y: 14
        width: parent.width - 28
        height: parent.height - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            SymbolImage {
                id: phaseMark
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14
                symbol: root.hud ? root.hud.phaseSymbol : "sparkles"
                color: root.toneColor
                SequentialAnimation on opacity {
                    running: root.hud !== null && root.hud.running
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.35; duration: 700 }
                    NumberAnimation { to: 1; duration: 700 }
                }
            }
            Text {
                text: root.hud ? root.hud.headline : ""
                font: Theme.headline
                color: Theme.ink
            }
            Item { width: Math.max(0, parent.width - phaseMark.width - 8 * 3 - headlineWidth.width - stepText.width); height: 1 }
            TextMetrics { id: headlineWidth; font: Theme.headline; text: root.hud ? root.hud.headline : "" }
            Text {
                id: stepText
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hud !== null && root.hud.running
                text: root.hud ? root.hud.stepLine : ""
                font: Theme.small
                color: Theme.inkTertiary
            }
        }

        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                width: 96; height: 64
                radius: 8
                color: Theme.fill
                clip: true
                Image {
                    anchors.fill: parent
                    visible: root.session !== null && root.session.thumbnailUrl !== ""
                    source: root.session ? root.session.thumbnailUrl : ""
                    fillMode: Image.PreserveAspectFit
                }
                SymbolImage {
                    anchors.centerIn: parent
                    visible: !root.session || root.session.thumbnailUrl === ""
                    width: 20; height: 20
                    symbol: "macwindow"
                    color: Theme.inkTertiary
                }
            }
            Column {
                width: parent.width - 106
                spacing: 4
                Text {
                    width: parent.width
                    text: root.session ? root.session.goal : ""
                    font: Theme.caption
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    visible: text !== ""
                    text: root.hud ? root.hud.targetLine : ""
                    font: Theme.small
                    color: Theme.inkTertiary
                }
                Text {
                    objectName: "cu-hud-current"
                    topPadding: 2
                    width: parent.width
                    text: root.hud ? root.hud.statusLine : ""
                    font: Theme.bodyMedium
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        Column {
            objectName: "cu-hud-actions"
            width: parent.width
            height: parent.height - y - footer.height - 10
            spacing: 5
            clip: true
            Repeater {
                model: root.hud ? root.hud.recentActions : []
                delegate: Row {
                    required property var modelData
                    spacing: 7
                    Item {
                        width: 14; height: 14
                        BusyIndicator {
                            anchors.fill: parent
                            visible: modelData.state === "running"
                            running: visible
                        }
                        SymbolImage {
                            anchors.fill: parent
                            visible: modelData.state !== "running"
                            symbol: modelData.state === "done" ? "checkmark"
                                  : modelData.state === "blocked" ? "hand.raised.fill"
                                  : modelData.state === "stopped" ? "stop.circle.fill" : "exclamationmark.circle"
                            color: modelData.state === "done" ? Theme.accent
                                 : modelData.state === "blocked" ? Theme.warning
                                 : modelData.state === "stopped" ? Theme.inkSecondary : Theme.danger
                        }
                    }
                    Text {
                        width: 300
                        text: modelData.text
                        font: Theme.caption
                        color: modelData.state === "running" ? Theme.ink : Theme.inkSecondary
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item {
            id: footer
            width: parent.width
            height: Math.max(stopButton.height, resultText.implicitHeight)
            Text {
                visible: root.hud !== null && root.hud.running
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("按 Esc 随时停止")
                font: Theme.small
                color: Theme.inkTertiary
            }
            Rectangle {
                id: stopButton
                objectName: "cu-hud-stop"
                visible: root.hud !== null && root.hud.running
                anchors.right: parent.right
                width: stopRow.implicitWidth + 24
                height: stopRow.implicitHeight + 12
                radius: height / 2
                color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.14)
                Row {
                    id: stopRow
                    anchors.centerIn: parent
                    spacing: 4
                    SymbolImage { width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter; symbol: "stop.fill"; color: Theme.danger }
                    Text { text: qsTr("停止"); font: Theme.caption; color: Theme.danger }
                }
                MouseArea { anchors.fill: parent; onClicked: root.hud.stopFromPanel() }
            }
            Text {
                id: resultText
                objectName: "cu-hud-result"
                visible: root.hud !== null && !root.hud.running
                width: parent.width - closeButton.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.session ? root.session.outcomeText : ""
                font: Theme.caption
                color: Theme.inkSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                id: closeButton
                objectName: "cu-hud-close"
                visible: root.hud !== null && !root.hud.running
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("关闭")
                font: Theme.caption
                color: Theme.accent
                MouseArea { anchors.fill: parent; onClicked: root.hud.hide() }
            }
        }
    }
}
