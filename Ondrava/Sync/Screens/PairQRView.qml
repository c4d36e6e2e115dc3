import QtQuick
import Ondrava.Kit
import Ondrava.Sync

// A link as a QR code on white, with a caption under it.
Column {
    id: root

    property string content
    property string caption

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Rectangle {
        objectName: "pair-qr"
        visible: qr.valid
        anchors.horizontalCenter: parent.horizontalCenter
        width: 224; height: 224
        radius: 16
        color: "white"
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("这台设备的二维码")
        PairQRImage {
            id: qr
            x: 12; y: 12
            width: 200; height: 200
            content: root.content
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.caption
        font: Theme.caption
        color: Theme.inkSecondary
    }
}
