import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Vault

// Makes a strong password with the chosen length and character classes; any change makes a new one.
Column {
    id: root

    required property AssetEditorModel editor
    property int length: 20
    property bool upper: true
    property bool digits: true
    property bool symbols: true
    property string password: root.editor.generatePassword(root.length, root.upper, root.digits, root.symbols)
    signal use(string password)

    objectName: "password-generator"
    padding: 20
    // Its title row leaves the corner free for the sheet's close button, so no strip goes above it.
    readonly property bool sheetHasTitleRow: true
    spacing: 12

    function regenerate() { root.password = root.editor.generatePassword(root.length, root.upper, root.digits, root.symbols) }

    Text { text: qsTr("生成强密码"); font: Theme.headline; color: Theme.ink }
    Row {
        width: root.width - 40
        spacing: 8
        TextEdit {
            objectName: "generator-password"
            width: parent.width - 52
            anchors.verticalCenter: parent.verticalCenter
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            text: root.password
            font.family: Theme.monospaceFamily
            font.pixelSize: 16
            color: Theme.ink
        }
        IconButton {
            objectName: "generator-again"
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrow.clockwise"
            size: 19
            label: qsTr("重新生成")
            onClicked: root.regenerate()
        }
    }
    StrengthLine {
        width: root.width - 40
        bits: root.editor.strengthOf(root.password)
        empty: root.password.length === 0
    }
    Row {
        width: root.width - 40
        spacing: 8
        Text {
            width: 72
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("长度 %1").arg(root.length)
            font: Theme.caption
            color: Theme.ink
        }
        Slider {
            objectName: "generator-length"
            width: parent.width - 80
            from: 8; to: 64; stepSize: 1
            value: root.length
            onMoved: { root.length = value; root.regenerate() }
        }
    }
    Row {
        spacing: 14
        CheckBox { text: qsTr("大写"); font: Theme.caption; checked: root.upper; onToggled: { root.upper = checked; root.regenerate() } }
        CheckBox { text: qsTr("数字"); font: Theme.caption; checked: root.digits; onToggled: { root.digits = checked; root.regenerate() } }
        CheckBox { text: qsTr("符号"); font: Theme.caption; checked: root.symbols; onToggled: { root.symbols = checked; root.regenerate() } }
    }
    PillButton {
        objectName: "generator-use"
        width: root.width - 40
        full: true
        text: qsTr("使用此密码")
        onClicked: root.use(root.password)
    }
}
