import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The family's name, at most 20 characters, saved trimmed.
SheetBody {
    id: root

    required property RenameFamilyModel model
    signal closeRequested()

    implicitWidth: 400
    title: qsTr("家庭名")
    detents: ["medium"]
    implicitHeight: 256
    Component.onCompleted: model.appear()

    Connections {
        target: root.model
        function onDismissRequested() { root.closeRequested() }
        // A name cut to its first 20 characters shows cut.
        function onNameChanged() {
            if (nameField.text !== root.model.name)
                nameField.text = root.model.name
        }
    }
    Field {
        id: nameField
        objectName: "family-name-field"
        width: parent ? parent.width : 0
        placeholder: qsTr("如：熊家")
        Component.onCompleted: text = root.model.name
        onTextChanged: root.model.name = text
    }
    PillButton {
        objectName: "family-name-save"
        full: true
        text: qsTr("保存")
        enabled: root.model.canSave
        onClicked: root.model.save()
    }
}
