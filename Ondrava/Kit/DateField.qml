import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// An optional calendar day (a DayValue, from KitText.day, or null), written only on "确定".
Item {
    id: root

    property string label
    property var value: null
    property string placeholder
    property bool clearable: true
    property bool open: false
    property date temp: new Date()
    // What the user typed in the sheet: a day replaces the picked one; a text that names none
    // keeps the sheet open with a hint.
    property string typed: ""
    readonly property var typedDay: typed.trim() === "" ? null : KitText.parseDay(typed)
    readonly property bool typedUnreadable: typed.trim() !== "" && !typedDay

    implicitHeight: box.implicitHeight
    width: parent ? parent.width : implicitWidth

    function openPicker() {
        const d = value ? new Date(value.year, value.month - 1, value.day, 12, 0) : new Date()
        if (!value)
            d.setHours(12, 0, 0, 0)
        temp = d
        typed = ""
        open = true
    }
    function accept() {
        if (typedUnreadable)
            return
        if (typedDay)
            temp = new Date(typedDay.year, typedDay.month - 1, typedDay.day, 12, 0)
        value = KitText.day(temp.getFullYear(), temp.getMonth() + 1, temp.getDate())
        open = false
    }
    onTypedDayChanged: if (typedDay) temp = new Date(typedDay.year, typedDay.month - 1, typedDay.day, 12, 0)

    FieldBox {
        id: box
        width: root.width
        label: root.label
        valueSet: !!root.value
        valueText: root.value ? KitText.dayLong(root.value.year, root.value.month, root.value.day) : root.placeholder
        clearable: !!root.value && root.clearable
        onOpen: root.openPicker()
        onClear: root.value = null
    }

    ClosableSheet {
        isPresented: root.open
        onDismissRequested: root.open = false
        content: Component {
            SheetBody {
                implicitWidth: 360
                title: root.label !== "" ? root.label : qsTr("选择日期")
                Field {
                    id: typedField
                    objectName: "date-typed"
                    placeholder: qsTr("也可以直接输入，如 1962-08-15")
                    text: root.typed
                    onTextChanged: root.typed = text
                    Connections {
                        target: root
                        // A new opening starts with an empty box.
                        function onTypedChanged() { if (root.typed !== typedField.text) typedField.text = root.typed }
                    }
                    Connections {
                        target: typedField.input
                        function onAccepted() { root.accept() }
                    }
                }
                Text {
                    objectName: "date-typed-hint"
                    visible: root.typedUnreadable
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("看不出是哪天，请按 1962-08-15 这样写")
                    font: Theme.caption
                    color: Theme.danger
                }
                MonthCalendar {
                    width: parent.width
                    selectedDate: root.temp
                    onPicked: date => {
                        root.typed = ""
                        root.temp = date
                    }
                }
                PillButton {
                    objectName: "date-accept"
                    full: true
                    enabled: !root.typedUnreadable
                    text: qsTr("确定")
                    onClicked: root.accept()
                }
            }
        }
    }
}
