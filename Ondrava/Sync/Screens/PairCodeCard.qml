import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// This device's pair code, grouped 4 + 4, with the time until it is replaced and, once
// known, the comparison code.
GlassGroup {
    id: root

    property string code
    property date createdAt: new Date()
    property var sas: undefined        // a string, or absent
    property string countdownText: PairViews.countdownNow(createdAt)

    Timer {
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: root.countdownText = PairViews.countdownNow(root.createdAt)
    }
    onCreatedAtChanged: countdownText = PairViews.countdownNow(createdAt)

    Column {
        width: parent.width
        leftPadding: 20; rightPadding: 20
        topPadding: 16; bottomPadding: 16
        spacing: 6
        Text {
            text: qsTr("这台设备的配对码")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        TextEdit {
            objectName: "pair-code"
            readOnly: true
            selectByMouse: true
            text: PairViews.groupCode(root.code)
            font.family: Theme.monospaceFamily
            font.pixelSize: 30
            font.weight: Font.DemiBold
            font.letterSpacing: 3
            color: Theme.ink
        }
        Text {
            text: root.countdownText
            // Digits of one width, so the line does not jitter each second.
            font.family: Theme.monospaceFamily
            font.pixelSize: 13
            color: Theme.inkTertiary
        }
        Text {
            objectName: "pair-sas-hint"
            visible: typeof root.sas === "string"
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: typeof root.sas === "string" ? qsTr("核对码 %1：对方确认时会看到同样的 %n 位数字", "", root.sas.length).arg(root.sas) : ""
            font: Theme.caption
            color: Theme.inkSecondary
        }
    }
}
