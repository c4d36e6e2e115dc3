import QtQuick
import Ondrava.Kit

// A question with its choices (each {text, danger, value}) and "取消".
SheetBody {
    id: root

    property string message
    property var choices: []
    signal chosen(var value)
    signal cancelled()

    detents: ["medium"]
    implicitWidth: 460

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: root.message
        font: Theme.body
        color: Theme.ink
    }
    Repeater {
        model: root.choices
        PillButton {
            required property var modelData
            objectName: "choice-" + index
            required property int index
            full: true
            width: parent.width
            text: modelData.text
            primary: true
            danger: modelData.danger
            onClicked: root.chosen(modelData.value)
        }
    }
    PillButton {
        objectName: "choice-cancel"
        full: true
        width: parent.width
        text: qsTr("取消")
        primary: false
        onClicked: root.cancelled()
    }
}
