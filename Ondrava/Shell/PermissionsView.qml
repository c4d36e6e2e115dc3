import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell

// The desktop permissions as cards with their state and the step that grants each; the
// states stay live while the view is shown.
FocusScope {
    id: root
    objectName: "mac-permissions-view"

    required property PermissionsMonitor monitor
    // "完成": the host closes its window or dismisses its sheet.
    signal done()

    width: 540
    implicitWidth: 540
    implicitHeight: column.implicitHeight
    focus: true

    Component.onCompleted: if (visible) root.monitor.start()
    Component.onDestruction: root.monitor.stop()
    onVisibleChanged: visible ? root.monitor.start() : root.monitor.stop()

    Keys.onReturnPressed: root.done()
    Keys.onEnterPressed: root.done()

    AmbientBackground {}

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            width: parent.width
            implicitHeight: header.implicitHeight + 22 + 16
            Row {
                id: header
                x: 24
                y: 22
                width: parent.width - 48
                spacing: 12
                Column {
                    width: header.width - done.width - header.spacing
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: qsTr("桌面权限")
                        font: Theme.title
                        color: Theme.ink
                    }
                    Text {
                        width: parent.width
                        text: qsTr("这些权限只用于你主动发起的操作，可以随时在系统设置里关掉。")
                        font: Theme.caption
                        color: Theme.inkSecondary
                        wrapMode: Text.Wrap
                    }
                }
                PillButton {
                    id: done
                    objectName: "permissions-done"
                    primary: false
                    text: qsTr("完成")
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: root.done()
                }
            }
        }

        Column {
            x: 20
            width: parent.width - 40
            spacing: 12
            bottomPadding: 22

            Repeater {
                model: root.monitor.rows
                delegate: Item {
                    id: card
                    required property var modelData
                    readonly property bool granted: modelData.state === 0
                    readonly property bool denied: modelData.state === 1
                    objectName: "permission-row-" + modelData.raw
                    width: parent.width
                    implicitHeight: cardRow.implicitHeight + 32

                    Glass {
                        anchors.fill: parent
                        radius: 18
                    }
                    Row {
                        id: cardRow
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 14

                        Rectangle {
                            width: 36
                            height: 36
                            radius: 18
                            color: card.granted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                                                : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                            SymbolImage {
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                symbol: card.modelData.icon
                                color: card.granted ? Theme.accent : Theme.inkSecondary
                            }
                        }
                        Column {
                            width: cardRow.width - 36 - cardRow.spacing
                            spacing: 6

                            Row {
                                spacing: 8
                                Text {
                                    text: card.modelData.title
                                    font: Theme.bodyMedium
                                    color: Theme.ink
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                StatusBadge {
                                    permissionState: card.modelData.state
                                    label: card.modelData.label
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Text {
                                width: parent.width
                                text: card.modelData.detail
                                font: Theme.caption
                                color: Theme.inkSecondary
                                wrapMode: Text.Wrap
                            }
                            Column {
                                visible: !card.granted
                                width: parent.width
                                topPadding: 4
                                spacing: 6
                                PillButton {
                                    objectName: "permission-" + card.modelData.raw
                                    text: card.modelData.action
                                    onClicked: root.monitor.request(card.modelData.raw)
                                }
                                // Once asked, the written step for desktops without a settings page.
                                Text {
                                    objectName: "permission-hint"
                                    visible: card.denied
                                    width: parent.width
                                    text: card.modelData.howTo
                                    font: Theme.small
                                    color: Theme.inkTertiary
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
