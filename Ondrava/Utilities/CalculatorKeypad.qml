import QtQuick
import Ondrava.Kit

// The calculator's keys: five basic rows, and two scientific rows above them when
// `scientific` is on. Every key sends its text through `key`; "=" asks for `equals`.
Item {
    id: root

    property bool scientific: false
    signal key(string text)
    signal equals()

    // label, sent text (none: the label), kind, columns
    readonly property var scientificRows: [
        [["sin", "sin(", "fn", 1], ["cos", "cos(", "fn", 1], ["tan", "tan(", "fn", 1], ["ln", "ln(", "fn", 1],
         ["log", "log(", "fn", 1]],
        [["x²", "²", "fn", 1], ["xʸ", "^", "fn", 1], ["e", "", "fn", 1], ["°", "", "fn", 1], ["n!", "!", "fn", 1]]
    ]
    readonly property var basicRows: [
        [["C", "", "action", 1], ["⌫", "", "action", 1], ["(", "", "op", 1], [")", "", "op", 1], ["÷", "", "op", 1]],
        [["7", "", "digit", 1], ["8", "", "digit", 1], ["9", "", "digit", 1], ["%", "", "op", 1], ["×", "", "op", 1]],
        [["4", "", "digit", 1], ["5", "", "digit", 1], ["6", "", "digit", 1], ["√", "", "op", 1], ["−", "-", "op", 1]],
        [["1", "", "digit", 1], ["2", "", "digit", 1], ["3", "", "digit", 1], ["π", "", "op", 1], ["+", "", "op", 1]],
        [["0", "", "digit", 2], [".", "", "digit", 1], ["=", "", "equals", 2]]
    ]
    readonly property real unit: (width - 24) / 5

    implicitWidth: 324
    implicitHeight: column.implicitHeight
    Behavior on implicitHeight { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    function press(spec) {
        if (spec[2] === "equals")
            root.equals()
        else
            root.key(spec[1] !== "" ? spec[1] : spec[0])
    }

    Column {
        id: column
        width: root.width
        spacing: 6

        Repeater {
            model: root.scientific ? root.scientificRows.concat(root.basicRows) : root.basicRows
            Row {
                required property var modelData
                height: 38
                spacing: 6
                Repeater {
                    model: parent.modelData
                    PressStyle {
                        id: keyButton
                        required property var modelData
                        readonly property string kind: modelData[2]
                        readonly property color tint: kind === "digit" ? Theme.ink
                                                      : kind === "action" ? Theme.danger : Theme.accent
                        objectName: "calc-key-" + modelData[0]
                        width: (modelData[3] - 1) * 6 + modelData[3] * root.unit
                        height: 38
                        brightnessRadius: 10
                        Accessible.name: modelData[0]
                        onClicked: root.press(modelData)

                        Rectangle {
                            width: keyButton.width
                            height: keyButton.height
                            radius: 10
                            color: keyButton.kind === "equals" ? Theme.accent
                                   : Qt.rgba(keyButton.tint.r, keyButton.tint.g, keyButton.tint.b,
                                             keyButton.kind === "digit" ? 0.06 : keyButton.kind === "action" ? 0.08 : 0.10)
                            Text {
                                anchors.centerIn: parent
                                text: keyButton.modelData[0]
                                color: keyButton.kind === "equals" ? Theme.onAccent : keyButton.tint
                                font.pixelSize: keyButton.kind === "digit" ? 17 : keyButton.kind === "fn" ? 13 : 16
                                font.weight: keyButton.kind === "digit" ? Font.Normal : Font.Medium
                            }
                        }
                    }
                }
            }
        }
    }
}
