import QtQuick
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Connectors

// The selected day beside the grid: its date and lunar date, its China and US holiday lines,
// its reminders, birthdays and expiries, and the button that asks the assistant about it.
Rectangle {
    id: panel
    objectName: "cal-panel"

    required property CalendarToolModel model
    property color pink
    property color blue
    property color amber

    radius: 18
    color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.035)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        ColumnLayout {
            spacing: 4
            Text {
                objectName: "cal-date"
                text: panel.model.selectedTitle
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                objectName: "cal-lunar"
                text: panel.model.selectedLunar
                font.pixelSize: 13
                color: Theme.inkSecondary
            }
        }

        CalendarTag {
            objectName: "cal-festival"
            visible: panel.model.festival !== ""
            text: panel.model.festival
            tagColor: Theme.accent
        }
        CalendarTag {
            objectName: "cal-china"
            visible: panel.model.chinaKind === "off" || panel.model.chinaKind === "work"
            text: panel.model.chinaText
            tagColor: panel.model.chinaKind === "work" ? panel.amber : Theme.accent
        }
        Text {
            objectName: "cal-unpublished"
            visible: panel.model.chinaKind === "unpublished"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: panel.model.chinaText
            font.pixelSize: 13
            color: Theme.inkTertiary
        }
        Repeater {
            model: panel.model.usTags
            CalendarTag {
                required property string modelData
                objectName: "cal-us"
                text: modelData
                tagColor: panel.blue
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.line
            opacity: 0.5
        }

        Repeater {
            model: panel.model.items
            HoverCellStyle {
                id: row
                required property var modelData
                required property int index
                objectName: "cal-item-" + modelData.id
                Layout.fillWidth: true
                implicitHeight: itemRow.implicitHeight + 4
                cornerRadius: 8
                onClicked: panel.model.openItem(index)

                RowLayout {
                    id: itemRow
                    width: row.width
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 6
                        width: 7
                        height: 7
                        radius: 3.5
                        color: row.modelData.kind === "birthday" ? panel.pink
                             : row.modelData.kind === "document" ? panel.amber
                             : row.modelData.kind === "event" ? panel.blue : Theme.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            font.pixelSize: 15
                            color: Theme.ink
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.detail
                            font.pixelSize: 13
                            color: Theme.inkSecondary
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
        Text {
            objectName: "cal-events-loading"
            visible: panel.model.eventsLoading
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("正在读取日历…")
            font.pixelSize: 13
            color: Theme.inkTertiary
        }
        Text {
            objectName: "cal-no-items"
            visible: panel.model.items.length === 0 && !panel.model.eventsLoading
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("这天没有提醒、生日或到期")
            font.pixelSize: 13
            color: Theme.inkTertiary
        }

        Item { Layout.fillHeight: true }

        Rectangle {
            objectName: "cal-ask"
            Layout.fillWidth: true
            implicitHeight: askRow.implicitHeight + 16
            radius: height / 2
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: askText.text
            Accessible.onPressAction: panel.model.askAssistant()
            Row {
                id: askRow
                anchors.centerIn: parent
                spacing: 6
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    symbol: "sparkles"
                    color: Theme.accent
                }
                Text {
                    id: askText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("问岚朵这天怎么安排")
                    font.pixelSize: 13
                    color: Theme.accent
                }
            }
            TapHandler { onTapped: panel.model.askAssistant() }
        }
    }
}
