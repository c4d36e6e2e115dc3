import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// An optional time of day in minutes after midnight, written only on "确定".
Item {
    id: root

    property string label
    property var minutes: null            // 0…1439, or null
    property string placeholder
    property bool open: false
    property int tempHour: 9
    property int tempMinute: 0

    implicitHeight: box.implicitHeight
    width: parent ? parent.width : implicitWidth

    function openPicker() {
        const m = minutes === null || minutes === undefined ? 540 : minutes
        tempHour = Math.floor(m / 60)
        tempMinute = m % 60
        open = true
    }
    function accept() {
        minutes = tempHour * 60 + tempMinute
        open = false
    }
    // What a stepper shows, also a number typed without Enter or Tab; out of range is clamped.
    function shownValue(box) {
        const typed = parseInt(box.contentItem.text, 10)
        return isNaN(typed) ? box.value : Math.max(box.from, Math.min(box.to, typed))
    }

    FieldBox {
        id: box
        width: root.width
        label: root.label
        readonly property bool hasValue: root.minutes !== null && root.minutes !== undefined
        valueSet: hasValue
        valueText: hasValue ? KitText.timeText(root.minutes) : root.placeholder
        clearable: hasValue
        onOpen: root.openPicker()
        onClear: root.minutes = null
    }

    ClosableSheet {
        isPresented: root.open
        onDismissRequested: root.open = false
        content: Component {
            SheetBody {
                implicitWidth: 320
                title: root.label !== "" ? root.label : qsTr("选择时间")
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    SpinBox {
                        id: hourBox
                        objectName: "time-hour"
                        from: 0; to: 23
                        value: root.tempHour
                        editable: true
                        textFromValue: (v) => (v < 10 ? "0" : "") + v
                        onValueModified: root.tempHour = value
                    }
                    Text { text: ":"; font: Theme.title; color: Theme.ink; anchors.verticalCenter: parent.verticalCenter }
                    SpinBox {
                        id: minuteBox
                        objectName: "time-minute"
                        from: 0; to: 59
                        value: root.tempMinute
                        editable: true
                        textFromValue: (v) => (v < 10 ? "0" : "") + v
                        onValueModified: root.tempMinute = value
                    }
                }
                PillButton {
                    objectName: "time-accept"
                    full: true
                    text: qsTr("确定")
                    onClicked: {
                        root.tempHour = root.shownValue(hourBox)
                        root.tempMinute = root.shownValue(minuteBox)
                        root.accept()
                    }
                }
            }
        }
    }
}
