import QtQuick
import Ondrava.Kit
import Ondrava.Connectors

// One day of the month grid: the day's number (on an accent circle today), its small label,
// one dot per kind of item, the shading of a day off or the selection, and the 休/班 badge.
HoverCellStyle {
    id: cell
    objectName: "cal-day-" + date

    required property string date
    required property int number
    required property bool inMonth
    required property bool isToday
    required property bool selected
    required property bool isOff
    required property bool isRestDay
    required property string label
    required property string labelTone
    required property string badge
    required property string holiday
    required property var dots
    property bool showLunar: true
    property color pink
    property color amber
    property color blue
    signal tapped(string date)

    cornerRadius: 12
    height: 72
    opacity: inMonth ? 1 : 0.4
    Accessible.name: date
    onClicked: cell.tapped(cell.date)

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: cell.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                             : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.05)
        visible: cell.selected || cell.isOff
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 2

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            // In a narrow cell the number moves left of the badge rather than under it.
            anchors.horizontalCenterOffset: badge.visible
                ? -Math.max(0, Math.min(cell.width / 2 + numberText.contentWidth / 2 - (badge.x - 1),
                                        cell.width / 2 - numberText.contentWidth / 2 - 2))
                : 0
            width: 30
            height: 30
            radius: 15
            color: cell.isToday ? Theme.accent : "transparent"
            Text {
                id: numberText
                objectName: "cal-number"
                anchors.centerIn: parent
                text: cell.number
                font.pixelSize: 17
                font.weight: cell.isToday ? Font.Bold : Font.Medium
                color: cell.isToday ? Theme.onAccent : cell.isRestDay ? Theme.accent : Theme.ink
            }
        }
        Text {
            objectName: "cal-label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: cell.label
            font.pixelSize: 10
            color: cell.labelTone === "accent" ? Theme.accent
                 : cell.labelTone === "term" ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
                 : Theme.inkTertiary
        }
        CalendarDots {
            objectName: "cal-dots"
            anchors.horizontalCenter: parent.horizontalCenter
            kinds: cell.dots
            birthdayColor: cell.pink
            documentColor: cell.amber
            eventColor: cell.blue
            otherColor: Theme.accent
        }
    }

    Rectangle {
        id: badge
        objectName: "cal-badge"
        visible: cell.badge !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: cell.width < 64 ? 2 : 4
        width: badgeText.implicitWidth + 6
        height: badgeText.implicitHeight + 2
        radius: 4
        color: cell.badge === "work" ? cell.amber : Theme.accent
        Accessible.ignored: !visible
        Accessible.name: cell.badge === "work" ? qsTr("调休上班") : qsTr("放假")
        Accessible.description: cell.holiday
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: cell.badge === "work" ? qsTr("班", "cal.badge.work") : qsTr("休", "cal.badge.off")
            font.pixelSize: 9
            font.bold: true
            color: Theme.onAccent
        }
    }
}
