import QtQuick
import Ondrava.Kit
import Ondrava.AutoFill

// The "从档案填入" capsule beside a document-number field of another application.
PressStyle {
    id: root
    objectName: "autofill-fill-button"

    property FieldWatcher watcher: null

    implicitWidth: 132
    implicitHeight: 34
    Accessible.name: label.text
    onClicked: if (root.watcher) root.watcher.buttonTapped()

    Rectangle {
        anchors.centerIn: parent
        width: row.implicitWidth + 24
        height: row.implicitHeight + 14
        radius: height / 2
        color: Theme.accent

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 11; height: 11
                symbol: "person.text.rectangle"
                color: Theme.onAccent
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("从档案填入")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.onAccent
            }
        }
    }
}
