import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The tray dashboard: today, the brief, what comes up and the desk tools. Every row is a
// button; the arrow keys choose a row and Return runs it.
FocusScope {
    id: root
    objectName: "menubar-dashboard"

    required property TrayDashboardContent content

    width: 340
    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32
    focus: true

    Keys.onDownPressed: root.content.moveSelection(1)
    Keys.onUpPressed: root.content.moveSelection(-1)
    Keys.onReturnPressed: event => event.accepted = root.content.activateSelection()
    Keys.onEnterPressed: event => event.accepted = root.content.activateSelection()
    Keys.onEscapePressed: root.content.escape()

    function countOf(section) {
        let n = 0
        for (const item of root.content.items)
            if (item.section === section)
                n += 1
        return n
    }

    component SectionRows: Repeater {
        id: rows
        property string section
        model: root.content.items
        delegate: Component {
            Item {
                id: row
                required property var modelData
                required property int index
                readonly property bool selected: index === root.content.selection
                readonly property bool small: modelData.section === "briefing"
                objectName: modelData.id
                visible: modelData.section === rows.section
                width: parent ? parent.width : 0
                implicitHeight: label.implicitHeight + 8
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selected: selected
                Accessible.onPressAction: root.content.activate(row.index)

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Theme.accent
                    opacity: row.selected || mouse.containsMouse || mouse.pressed ? 0.1 : 0
                }
                Row {
                    id: label
                    x: 6
                    y: 4
                    width: parent.width - 12
                    spacing: 10
                    Item {
                        width: 18
                        height: row.small ? 5 + 7 : 13 + 2
                        SymbolImage {
                            x: (18 - width) / 2
                            y: row.small ? 7 : 2
                            width: row.small ? 5 : 13
                            height: width
                            symbol: row.modelData.icon
                            color: Theme.accent
                        }
                    }
                    Column {
                        width: label.width - 18 - trailing.implicitWidth - 2 * label.spacing - 6
                        spacing: 1
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            font: Theme.body
                            color: Theme.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            visible: !!row.modelData.sub
                            width: parent.width
                            text: row.modelData.sub || ""
                            font: Theme.caption
                            color: Theme.inkSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Text {
                        id: trailing
                        text: row.modelData.trailing || ""
                        font: Theme.caption
                        color: Theme.inkTertiary
                    }
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.content.activate(row.index)
                }
            }
        }
    }

    component SectionTitleText: Text {
        font: Theme.small
        color: Theme.inkTertiary
    }

    component FooterButton: Text {
        id: button
        signal clicked()
        font: Theme.caption
        color: Theme.inkSecondary
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: button.clicked()
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Item {
            width: parent.width
            implicitHeight: todayText.implicitHeight
            Text {
                id: todayText
                objectName: "menubar-today"
                text: root.content.todayText
                font: Theme.headline
                color: Theme.ink
            }
            Text {
                x: todayText.implicitWidth + 8
                width: parent.width - x - holidayLabel.implicitWidth - 8
                anchors.baseline: todayText.baseline
                text: root.content.lunarText
                font: Theme.caption
                color: Theme.inkSecondary
                elide: Text.ElideRight
            }
            Text {
                id: holidayLabel
                objectName: "menubar-holiday"
                anchors.right: parent.right
                anchors.baseline: todayText.baseline
                text: root.content.holidayText
                font: Theme.small
                // Green for a day off, amber for a make-up working day.
                color: root.content.holidayKind === "work" ? Theme.warning : "#34C759"
            }
        }

        Column {
            visible: root.content.hasBriefing
            width: parent.width
            spacing: 4
            SectionTitleText { text: qsTr("今日简报") }
            Text {
                width: parent.width
                text: root.content.briefingHeadline
                font: Theme.body
                color: Theme.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            SectionRows { section: "briefing" }
        }

        Column {
            objectName: "menubar-upcoming"
            visible: root.countOf("upcoming") > 0
            width: parent.width
            spacing: 4
            SectionTitleText { text: qsTr("即将到来") }
            SectionRows { section: "upcoming" }
        }

        Column {
            visible: root.countOf("features") > 0
            width: parent.width
            spacing: 4
            SectionTitleText { text: qsTr("快捷功能") }
            SectionRows { section: "features" }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.line
            opacity: 0.5
        }

        Item {
            width: parent.width
            implicitHeight: openButton.implicitHeight
            FooterButton {
                id: openButton
                objectName: "menubar-open"
                text: qsTr("打开岚朵")
                onClicked: root.content.openMain()
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                FooterButton {
                    objectName: "menubar-settings"
                    text: qsTr("设置")
                    onClicked: root.content.openSettings()
                }
                FooterButton {
                    objectName: "menubar-quit"
                    text: qsTr("退出")
                    onClicked: root.content.quit()
                }
            }
        }
    }
}
