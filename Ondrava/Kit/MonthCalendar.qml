import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The graphical month calendar of the date picker: month arrows, a year and a month choice,
// and six weeks that start on the same weekday as the calendar screen's.
Column {
    id: root

    property date selectedDate: new Date()
    property int shownMonth: selectedDate.getMonth()        // 0 … 11
    property int shownYear: selectedDate.getFullYear()
    // The years the choice offers: a century back for birthdays, decades ahead for expiries.
    readonly property int firstYear: Math.min(1900, shownYear)
    readonly property int lastYear: Math.max(new Date().getFullYear() + 50, shownYear)
    signal picked(date date)

    spacing: 6
    onSelectedDateChanged: {
        shownMonth = selectedDate.getMonth()
        shownYear = selectedDate.getFullYear()
    }

    function step(months) {
        const index = shownYear * 12 + shownMonth + months
        shownYear = Math.floor(index / 12)
        shownMonth = index - shownYear * 12
    }
    function monthName(month) {
        return KitText.language === "en" ? Qt.locale("en_US").standaloneMonthName(month, Locale.ShortFormat)
                                         : (month + 1) + "月"
    }

    Item {
        width: parent.width
        height: 36
        HoverIconButton {
            objectName: "date-prev"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            systemName: "chevron.left"
            help: qsTr("上个月")
            onClicked: root.step(-1)
        }
        Row {
            anchors.centerIn: parent
            spacing: 6
            ComboBox {
                objectName: "date-year"
                Accessible.name: qsTr("年")
                model: root.lastYear - root.firstYear + 1
                currentIndex: root.shownYear - root.firstYear
                displayText: KitText.language === "en" ? String(root.shownYear) : root.shownYear + "年"
                delegate: ItemDelegate {
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: KitText.language === "en" ? String(root.firstYear + index) : (root.firstYear + index) + "年"
                    highlighted: ListView.view && ListView.view.currentIndex === index
                    checked: root.shownYear === root.firstYear + index
                }
                onActivated: (index) => root.shownYear = root.firstYear + index
            }
            ComboBox {
                objectName: "date-month"
                Accessible.name: qsTr("月")
                model: 12
                currentIndex: root.shownMonth
                displayText: root.monthName(root.shownMonth)
                delegate: ItemDelegate {
                    required property int index
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: root.monthName(index)
                    highlighted: ListView.view && ListView.view.currentIndex === index
                    checked: root.shownMonth === index
                }
                onActivated: (index) => root.shownMonth = index
            }
        }
        HoverIconButton {
            objectName: "date-next"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            systemName: "chevron.right"
            help: qsTr("下个月")
            onClicked: root.step(1)
        }
    }
    Row {
        id: weekdays
        objectName: "date-weekdays"
        width: parent.width
        Repeater {
            model: KitText.weekdaySymbols()
            Text {
                required property string modelData
                width: weekdays.width / 7
                text: modelData
                font: Theme.small
                color: Theme.inkSecondary
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    Grid {
        id: grid
        objectName: "date-grid"
        width: parent.width
        columns: 7
        Repeater {
            model: KitText.monthSheet(root.shownYear, root.shownMonth + 1)
            HoverCellStyle {
                id: cell
                required property var modelData
                readonly property bool inMonth: modelData.month === root.shownMonth + 1
                readonly property bool isSelected: modelData.day === root.selectedDate.getDate()
                                                   && modelData.month === root.selectedDate.getMonth() + 1
                                                   && modelData.year === root.selectedDate.getFullYear()
                objectName: "date-day-" + modelData.year + "-" + modelData.month + "-" + modelData.day
                width: grid.width / 7
                implicitHeight: 32
                cornerRadius: 10
                opacity: inMonth ? 1 : 0.35
                Accessible.name: KitText.dayLong(modelData.year, modelData.month, modelData.day)
                onClicked: root.picked(new Date(modelData.year, modelData.month - 1, modelData.day, 12, 0))
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Theme.accent
                    visible: cell.isSelected
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.modelData.day
                    font: Theme.body
                    color: cell.isSelected ? Theme.onAccent : Theme.ink
                }
            }
        }
    }
}
