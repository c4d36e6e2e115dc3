import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// One field: a plain value, or a masked secret that is revealed and copied through the vault.
Column {
    id: root

    required property SecretFieldList fields
    required property int index
    required property string label
    required property string value
    required property bool sealed
    required property string revealed
    required property bool totp
    required property string code
    required property int seconds
    required property bool canOpen
    required property bool isUrl

    width: parent ? parent.width : 300
    padding: 16
    spacing: 6

    Text {
        text: root.label
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Text {
        objectName: root.sealed && root.revealed.length > 0 && !root.totp ? "asset-plain" : ""
        width: root.width - 32
        wrapMode: Text.WrapAnywhere
        visible: !root.totp
        font.family: root.sealed ? Theme.monospaceFamily : Theme.body.family
        font.pixelSize: 15
        color: root.isUrl && !root.sealed ? Theme.accent : Theme.ink
        text: root.sealed ? (root.revealed.length > 0 ? root.revealed : "••••••••••••") : root.value
    }
    Text {
        visible: root.totp
        font.family: Theme.monospaceFamily
        font.pixelSize: root.code.length > 0 ? 24 : 15
        color: root.code.length > 0 ? Theme.ink : Theme.danger
        text: root.code.length > 0 ? root.code + "  " + root.seconds + "s" : qsTr("密钥格式无效（需 Base32）")
    }
    Flow {
        width: root.width - 32
        spacing: 8
        Chip {
            visible: root.sealed
            objectName: root.revealed.length > 0 ? "" : "asset-reveal-" + root.label
            text: root.revealed.length > 0 ? qsTr("隐藏") : qsTr("查看")
            onClicked: root.revealed.length > 0 ? root.fields.hide(root.index) : root.fields.reveal(root.index)
        }
        Chip {
            objectName: "asset-copy-" + root.label
            text: qsTr("复制")
            onClicked: root.fields.copy(root.index)
        }
        Chip {
            visible: root.canOpen
            text: qsTr("打开")
            onClicked: root.fields.open(root.index)
        }
    }
}
