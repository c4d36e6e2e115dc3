import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The graphical month calendar of the date picker.
Column {
    id: root

    property date selectedDate: new Date()
    property int shownMonth: selectedDate.getMonth()
    property int shownYear: selectedDate.getFullYear()
    signal picked(date date)

    spacing: 6
    onSelectedDateChanged: {
        shownMonth = selectedDate.getMonth()
        shownYear = selectedDate.getFullYear()
    }

    Item {
        width: parent.width
        height: 32
        HoverIconButton {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            systemName: "chevron.left"
            help: qsTr("上个月")
            onClicked: {
                if (root.shownMonth === 0) { root.shownMonth = 11; root.shownYear -= 1 } else root.shownMonth -= 1
            }
        }
        Text {
            anchors.centerIn: parent
            text: KitText.language === "en"
                  ? Qt.locale("en_US").standaloneMonthName(root.shownMonth) + " " + root.shownYear
                  : root.shownYear + "年" + (root.shownMonth + 1) + "月"
            font: Theme.headline
            color: Theme.ink
        }
        HoverIconButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            systemName: "chevron.right"
            help: qsTr("下个月")
            onClicked: {
                if (root.shownMonth === 11) { root.shownMonth = 0; root.shownYear += 1 } else root.shownMonth += 1
            }
        }
    }
    DayOfWeekRow {
        width: parent.width
        locale: Qt.locale(KitText.language === "en" ? "en_US" : "zh_CN")
        delegate: Text {
            required property string shortName
            text: shortName
            font: Theme.small
            color: Theme.inkSecondary
            horizontalAlignment: Text.AlignHCenter
        }
    }
    MonthGrid {
        id: grid
        width: parent.width
        month: root.shownMonth
        year: root.shownYear
        locale: Qt.locale(KitText.language === "en" ? "en_US" : "zh_CN")
        delegate: HoverCellStyle {
            id: cell
            required property var model
            readonly property bool isSelected: model.day === root.selectedDate.getDate()
                                               && model.month === root.selectedDate.getMonth()
                                               && model.year === root.selectedDate.getFullYear()
            implicitWidth: 36
            implicitHeight: 32
            cornerRadius: 10
            opacity: model.month === grid.month ? 1 : 0.35
            onClicked: root.picked(new Date(model.year, model.month, model.day, 12, 0))
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Theme.accent
                visible: cell.isSelected
            }
            Text {
                anchors.centerIn: parent
                text: cell.model.day
                font: Theme.body
                color: cell.isSelected ? Theme.onAccent : Theme.ink
            }
        }
    }
}
