import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// The other device's pair code, typed in any case, with or without blanks and "-".
Column {
    id: root

    property bool active: true
    property alias text: field.text
    readonly property string normalized: PairViews.normalizeCode(field.text)
    signal code(string code)

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Field {
        id: field
        objectName: "pair-code-input"
        width: parent.width
        label: qsTr("输入对方的配对码")
        placeholder: "XXXX-XXXX"
    }
    PillButton {
        objectName: "pair-code-connect"
        text: qsTr("连接")
        primary: false
        full: true
        enabled: root.active && root.normalized !== ""
        onClicked: {
            const code = PairViews.normalizeCode(field.text)
            if (code !== "")
                root.code(code)
        }
    }
}
