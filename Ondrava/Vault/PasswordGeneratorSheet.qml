import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Vault

// Makes a strong password with the chosen length and character classes.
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
    spacing: 12

    function regenerate() { root.password = root.editor.generatePassword(root.length, root.upper, root.digits, root.symbols) }

    Text { text: qsTr("生成强密码"); font: Theme.headline; color: Theme.ink }
    Text {
        width: root.width - 40
        wrapMode: Text.WrapAnywhere
        text: root.password
        font.family: Theme.monospaceFamily
        font.pixelSize: 17
        color: Theme.ink
    }
    Text { text: qsTr("长度 %1").arg(root.length); font: Theme.caption; color: Theme.inkSecondary }
    Slider {
        width: root.width - 40
        from: 8; to: 64; stepSize: 1
        value: root.length
        onMoved: { root.length = value; root.regenerate() }
    }
    Flow {
        width: root.width - 40
        spacing: 8
        Chip { text: qsTr("大写"); selected: root.upper; onClicked: { root.upper = !root.upper; root.regenerate() } }
        Chip { text: qsTr("数字"); selected: root.digits; onClicked: { root.digits = !root.digits; root.regenerate() } }
        Chip { text: qsTr("符号"); selected: root.symbols; onClicked: { root.symbols = !root.symbols; root.regenerate() } }
    }
    Row {
        spacing: 8
        PillButton { text: qsTr("重新生成"); primary: false; onClicked: root.regenerate() }
        PillButton { objectName: "generator-use"; text: qsTr("使用"); onClicked: root.use(root.password) }
    }
}
