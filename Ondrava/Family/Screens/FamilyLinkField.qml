import QtQuick
import Ondrava.Kit
import Ondrava.Family

// A pasted invite link: "打开链接" hands a family invite, a pairing link or a device link to
// `link`, trimmed; anything else gets the message under the field.
Column {
    id: root

    property string error: ""
    signal link(string text)

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Field {
        id: field
        objectName: "family-link-input"
        width: parent.width
        label: qsTr("邀请链接")
        placeholder: "ondrava://family?…"
        font.pixelSize: 15
        onTextChanged: root.error = ""
    }
    Text {
        objectName: "family-link-error"
        visible: root.error !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: root.error
        font.pixelSize: 13
        color: Theme.danger
    }
    PillButton {
        objectName: "family-link-open"
        text: qsTr("打开链接")
        primary: false
        full: true
        enabled: root.enabled && FamilyLinkCheck.trimmed(field.text) !== ""
        onClicked: {
            const text = FamilyLinkCheck.trimmed(field.text)
            const error = FamilyLinkCheck.error(text)
            root.error = error
            if (error === "")
                root.link(text)
        }
    }
}
