import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A birthday in the lunar calendar as a month (1–12) and a day (1–30), without a year; given
// the lunar year of birth, it says when that year's month had no such day.
Item {
    id: root

    property string label
    property var month: null
    property var day: null
    property var year: null
    property bool open: false
    property int m: 1
    property int d: 1
    readonly property bool hasMonth: month !== null && month !== undefined
    readonly property bool hasDay: day !== null && day !== undefined

    readonly property string missingDay: hasMonth && hasDay ? KitText.lunarDayMissing(year, month, day) : ""

    implicitHeight: box.implicitHeight + (note.visible ? note.implicitHeight + 6 : 0)
    width: parent ? parent.width : implicitWidth

    function openPicker() {
        m = hasMonth ? month : 1
        d = hasDay ? day : 1
        open = true
    }
    function accept() {
        month = m
        day = d
        open = false
    }

    FieldBox {
        id: box
        width: root.width
        boxName: "lunar-date"
        label: root.label
        valueSet: root.hasMonth
        valueText: root.hasMonth && root.hasDay ? KitText.birthday(root.month, root.day, true) : qsTr("选择农历月日")
        clearable: root.hasMonth
        onOpen: root.openPicker()
        onClear: { root.month = null; root.day = null }
    }
    Text {
        id: note
        objectName: "lunar-date-missing"
        visible: root.missingDay !== ""
        Accessible.ignored: !visible
        y: box.implicitHeight + 6
        width: root.width
        wrapMode: Text.Wrap
        text: root.missingDay
        font: Theme.caption
        color: Theme.warning
    }

    ClosableSheet {
        isPresented: root.open
        onDismissRequested: root.open = false
        content: Component {
            SheetBody {
                implicitWidth: 360
                title: qsTr("农历生日")
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 0
                    ComboBox {
                        objectName: "lunar-month"
                        Accessible.name: qsTr("月")
                        model: 12
                        displayText: KitText.lunarMonthTitle(currentIndex + 1)
                        currentIndex: root.m - 1
                        delegate: ItemDelegate { required property int index; text: KitText.lunarMonthTitle(index + 1); width: parent ? parent.width : 120 }
                        onActivated: index => root.m = index + 1
                    }
                    ComboBox {
                        objectName: "lunar-day"
                        Accessible.name: qsTr("日")
                        model: 30
                        displayText: KitText.lunarDayTitle(currentIndex + 1)
                        currentIndex: root.d - 1
                        delegate: ItemDelegate { required property int index; text: KitText.lunarDayTitle(index + 1); width: parent ? parent.width : 120 }
                        onActivated: index => root.d = index + 1
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("生在闰月的按同名月过；当月只有 29 天时，三十的生日落到廿九。")
                    font: Theme.caption
                    color: Theme.inkTertiary
                }
                PillButton {
                    objectName: "lunar-accept"
                    full: true
                    text: qsTr("确定")
                    onClicked: root.accept()
                }
            }
        }
    }
}
