import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Connectors

// The month calendar: header with 今天, the display switches and the month arrows; the grid of
// 6 to 10 weeks with holiday marks, lunar labels and item dots; the selected day's panel. The
// main window shows it as a screen, the calendar's floating panel as a panel.
Item {
    id: root
    objectName: "calendar-view"

    required property CalendarServices services
    // Set by the floating panel, whose close button and backdrop the view then shows.
    property bool floating: false
    signal closeRequested()
    // Set by the main window: its header controls lie over the screen's top right.
    property real trailingInset: 0
    readonly property CalendarToolModel model: calendar

    // Colours beside the theme's: birthdays and US holidays.
    readonly property color pink: Theme.dark ? "#FF375F" : "#FF2D55"
    readonly property color blue: Theme.dark ? "#0A84FF" : "#007AFF"
    readonly property color amber: Theme.warning

    implicitWidth: 1000
    implicitHeight: 700
    focus: true
    Component.onCompleted: root.forceActiveFocus()

    CalendarToolModel {
        id: calendar
        objectName: "calendar-model"
        services: root.services
        // Items and the ask button hand over to the main window: the floating panel goes first.
        onHandingOver: if (root.floating) root.closeRequested()
    }

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Escape:
            if (root.floating)
                root.closeRequested()
            break
        case Qt.Key_Left: calendar.moveSelection(-1); break
        case Qt.Key_Right: calendar.moveSelection(1); break
        case Qt.Key_Up: calendar.moveSelection(-7); break
        case Qt.Key_Down: calendar.moveSelection(7); break
        default: return
        }
        event.accepted = true
    }

    AmbientBackground {
        visible: !root.floating
    }
    AssistPanelBackground {
        anchors.fill: parent
        visible: root.floating
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            width: parent.width
            height: header.height

            ToolHeader {
                id: header
                width: parent.width
                icon: "calendar"
                title: qsTr("日历")
                closable: root.floating
                onCloseRequested: root.closeRequested()

                Rectangle {
                    objectName: "cal-today"
                    anchors.verticalCenter: parent.verticalCenter
                    width: todayLabel.implicitWidth + 20
                    height: todayLabel.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
                    Accessible.role: Accessible.Button
                    Accessible.name: todayLabel.text
                    Accessible.onPressAction: calendar.goToToday()
                    Text {
                        id: todayLabel
                        anchors.centerIn: parent
                        text: qsTr("今天")
                        font.pixelSize: 13
                        color: Theme.inkSecondary
                    }
                    TapHandler { onTapped: calendar.goToToday() }
                }
                HoverIconButton {
                    id: filterButton
                    objectName: "cal-filter"
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: "line.3.horizontal.decrease.circle"
                    help: qsTr("显示内容")
                    onClicked: filterMenu.open()

                    Menu {
                        id: filterMenu
                        objectName: "cal-filter-menu"
                        y: filterButton.height
                        MenuItem {
                            objectName: "cal-show-lunar"
                            text: qsTr("农历与节气")
                            checkable: true
                            checked: calendar.showLunar
                            onToggled: calendar.showLunar = checked
                        }
                        MenuItem {
                            objectName: "cal-show-cn"
                            text: qsTr("中国节假日与调休")
                            checkable: true
                            checked: calendar.showCN
                            onToggled: calendar.showCN = checked
                        }
                        MenuItem {
                            objectName: "cal-show-us"
                            text: qsTr("美国联邦假日")
                            checkable: true
                            checked: calendar.showUS
                            onToggled: calendar.showUS = checked
                        }
                    }
                }
                // The main window's header controls lie over the screen's top right.
                Item { width: root.trailingInset; height: 1 }
            }

            Row {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 2
                spacing: 4

                HoverIconButton {
                    objectName: "cal-prev"
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: "chevron.left"
                    help: qsTr("上个月")
                    size: 28
                    weight: Font.DemiBold
                    onClicked: calendar.stepMonth(-1)
                }
                Text {
                    objectName: "cal-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(104, implicitWidth)
                    horizontalAlignment: Text.AlignHCenter
                    text: calendar.monthTitle
                    font.pixelSize: 17
                    font.weight: Font.Medium
                    color: Theme.ink
                }
                HoverIconButton {
                    objectName: "cal-next"
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: "chevron.right"
                    help: qsTr("下个月")
                    size: 28
                    weight: Font.DemiBold
                    onClicked: calendar.stepMonth(1)
                }
            }
        }

        Row {
            id: body
            width: parent.width
            height: parent.height - header.height
            leftPadding: 18
            rightPadding: 18
            bottomPadding: 16
            spacing: 16

            Column {
                id: gridColumn
                width: body.width - body.leftPadding - body.rightPadding - body.spacing - panel.width
                height: body.height - body.bottomPadding
                spacing: 6

                Row {
                    id: weekdayRow
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: calendar.weekdays
                        Text {
                            required property string modelData
                            required property int index
                            width: (weekdayRow.width - 36) / 7
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: index >= 5 ? Theme.accent : Theme.inkTertiary
                        }
                    }
                }

                Item {
                    id: gridArea
                    width: parent.width
                    height: parent.height - weekdayRow.height - parent.spacing
                    onHeightChanged: calendar.setGridHeight(height)
                    Component.onCompleted: calendar.setGridHeight(height)

                    Grid {
                        id: grid
                        objectName: "cal-grid"
                        width: parent.width
                        columns: 7
                        spacing: 6

                        Repeater {
                            model: calendar.days
                            CalendarDayCell {
                                required property int index
                                visible: index < calendar.weeks * 7
                                width: Math.max(10, (grid.width - 36) / 7)
                                showLunar: calendar.showLunar
                                pink: root.pink
                                amber: root.amber
                                blue: root.blue
                                onTapped: (date) => calendar.selectDay(date)
                            }
                        }
                    }
                }
            }

            CalendarDayPanel {
                id: panel
                width: 280
                height: body.height - body.bottomPadding
                model: calendar
                pink: root.pink
                blue: root.blue
                amber: root.amber
            }
        }
    }
}
