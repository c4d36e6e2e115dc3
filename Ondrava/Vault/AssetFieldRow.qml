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
        font.weight: root.sealed ? Font.Medium : Font.Normal
        font.letterSpacing: root.sealed && root.revealed.length === 0 ? 1 : 0
        color: root.isUrl && !root.sealed ? Theme.accent : Theme.ink
        text: root.sealed ? (root.revealed.length > 0 ? root.revealed : "••••••••••••") : root.value
    }
    Text {
        visible: root.totp && root.code.length === 0
        font: Theme.body
        color: Theme.danger
        text: qsTr("密钥格式无效（需 Base32）")
    }
    Row {
        objectName: "asset-totp"
        visible: root.totp && root.code.length > 0
        spacing: 10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font.family: Theme.monospaceFamily
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: Theme.ink
            text: root.code
        }
        // The time left of the code's 30 seconds; red from the last five.
        Canvas {
            id: ring
            objectName: "asset-totp-ring"
            readonly property color tone: root.seconds <= 5 ? Theme.danger : Theme.accent
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            onToneChanged: requestPaint()
            Connections {
                target: root
                function onSecondsChanged() { ring.requestPaint() }
            }
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 3
                ctx.strokeStyle = Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.1)
                ctx.beginPath()
                ctx.arc(9, 9, 7.5, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.lineCap = "round"
                ctx.strokeStyle = tone
                ctx.beginPath()
                ctx.arc(9, 9, 7.5, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * root.seconds / 30)
                ctx.stroke()
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            font: Theme.caption
            color: Theme.inkSecondary
            text: root.seconds + "s"
        }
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
