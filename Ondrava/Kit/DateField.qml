import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// An optional calendar day ({ year, month, day } or null), written only on "确定".
Item {
    id: root

    property string label
    property var value: null
    property string placeholder
    property bool clearable: true
    property bool open: false
    property date temp: new Date()

    implicitHeight: box.implicitHeight
    width: parent ? parent.width : implicitWidth

    function openPicker() {
        const d = value ? new Date(value.year, value.month - 1, value.day, 12, 0) : new Date()
        if (!value)
            d.setHours(12, 0, 0, 0)
        temp = d
        open = true
    }
    function accept() {
        value = { year: temp.getFullYear(), month: temp.getMonth() + 1, day: temp.getDate() }
        open = false
    }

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
            Item {
                implicitWidth: 360
                implicitHeight: column.implicitHeight + 40
                Column {
                    id: column
                    x: 20; y: 20
                    width: parent.width - 40
                    spacing: 12
                    MonthCalendar {
                        width: parent.width
                        selectedDate: root.temp
                        onPicked: date => root.temp = date
                    }
                    PillButton {
                        objectName: "date-accept"
                        full: true
                        text: qsTr("确定")
                        onClicked: root.accept()
                    }
                }
            }
        }
    }
}
