import QtQuick
import QtQuick.Dialogs
import Ondrava.Kit
import Ondrava.Sync

// Reads a QR code from a picture file the user picks: `text` once per pick, with the code's
// text or undefined when the picture holds none.
Row {
    id: root

    property string scanTitle
    property string scanHint
    property bool importing: false
    signal text(var found)

    width: parent ? parent.width : implicitWidth
    spacing: 10

    PillButton {
        objectName: "pair-scan-picture"
        width: root.width
        text: qsTr("选择二维码图片")
        icon: "photo"
        primary: false
        onClicked: {
            root.importing = true
            dialog.choose()
        }
    }
    FileChooser {
        id: dialog
        objectName: "pair-scan-file-dialog"
        nameFilters: [qsTr("图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)")]
        onChosen: files => {
            root.importing = false
            root.text(PairViews.readQRFile(files[0]))
        }
        onRejected: root.importing = false
    }
}
