import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// The guarded part of a document card: after the owner authenticates, the full number (to
// read or copy concealed) and the photos (thumbnails, a pager, sharing). Nothing revealed
// leaves this view; a rebuilt card starts hidden again.
Column {
    id: root
    property DocumentSecretSource source: null
    property var documentId: null
    property string title
    property bool hasImage: false
    property bool busy: false
    signal record(string action)
    signal open()

    objectName: "doc-secrets"
    spacing: 10
    topPadding: 12
    width: parent ? parent.width : 320

    DocumentSecretState {
        id: secret
        source: root.source
        documentId: root.documentId
        onRevealedNow: root.record("reveal")
    }
    property var viewing: null
    readonly property int imageCount: secret.images.length

    function showPhoto(index) {
        viewing = index
        record("viewPhoto")
    }

    Rectangle {
        visible: secret.revealed
        width: parent.width
        height: numberBox.height + 20
        radius: 12
        color: Theme.surfaceSunken
        Column {
            id: numberBox
            x: 14; y: 10
            width: parent.width - 28
            spacing: 2
            Text { text: qsTr("号码"); font: Theme.overline; color: Theme.inkFaint }
            Text {
                objectName: "doc-number"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                text: secret.number.length > 0 ? secret.number : qsTr("未填写号码")
                font.family: Theme.monospaceFamily
                font.pixelSize: Theme.body.pixelSize
                font.weight: Font.Medium
                font.letterSpacing: 1
                color: Theme.ink
            }
        }
    }

    Row {
        visible: secret.revealed && root.imageCount > 0
        width: parent.width
        spacing: 8
        Repeater {
            model: secret.revealed ? secret.images.slice(0, 3) : []
            Rectangle {
                required property int index
                required property string modelData
                objectName: "doc-photo-" + index
                width: (root.width - 8 * (Math.min(root.imageCount, 3) - 1)) / Math.min(root.imageCount, 3)
                height: root.imageCount === 1 ? 160 : 110
                radius: 12
                color: Theme.surfaceSunken
                clip: true
                StoredImage { anchors.fill: parent; name: parent.modelData; fill: false; cached: true; radius: 12 }
                MouseArea { anchors.fill: parent; enabled: !root.busy; onClicked: root.showPhoto(parent.index) }
            }
        }
    }

    Text {
        objectName: "doc-photo-count"
        visible: secret.revealed && root.imageCount >= 4
        text: qsTr("共 %1 张，点开可左右翻看").arg(root.imageCount)
        font: Theme.overline
        color: Theme.inkFaint
    }

    FlowLayout {
        width: parent.width
        spacing: 8
        opacity: root.busy ? 0.5 : 1
        enabled: !root.busy

        Chip {
            objectName: "doc-reveal"
            visible: !secret.revealed
            text: root.hasImage ? qsTr("验证查看号码和照片") : qsTr("验证查看号码")
            selected: !root.busy
            onClicked: if (!root.busy) secret.reveal(qsTr("查看%1").arg(root.title))
        }
        Chip {
            objectName: "doc-open"
            visible: !secret.revealed
            text: qsTr("查看档案")
            onClicked: if (!root.busy) root.open()
        }
        Chip {
            objectName: "doc-copy"
            visible: secret.revealed && secret.number.length > 0
            text: secret.copied ? qsTr("已复制") : qsTr("复制号码")
            onClicked: if (!root.busy && secret.copyNumber()) root.record("copyNumber")
        }
        Chip {
            objectName: "doc-view-photos"
            visible: secret.revealed && root.imageCount > 0
            text: qsTr("查看照片")
            onClicked: if (!root.busy) root.showPhoto(0)
        }
        Chip {
            objectName: "doc-share-photos"
            visible: secret.revealed && root.imageCount > 0
            text: qsTr("分享照片")
            onClicked: {
                if (root.busy)
                    return
                if (secret.shareImages(root.title))
                    root.record("sharePhoto")
                else
                    Toaster.show(qsTr("照片已经不在了"))
            }
        }
        Chip {
            objectName: "doc-hide"
            visible: secret.revealed
            text: qsTr("收起")
            onClicked: if (!root.busy) secret.hide()
        }
    }

    onViewingChanged: viewing !== null && secret.revealed && imageCount > 0 ? pager.open() : pager.close()
    Connections {
        target: secret
        function onChanged() { if (!secret.revealed) root.viewing = null }
    }

    Popup {
        id: pager
        objectName: "doc-pager"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.max(Math.min(parent.width - 40, 880), Math.min(560, parent.width)) : 560
        height: parent ? Math.max(Math.min(parent.height - 40, 620), Math.min(480, parent.height)) : 480
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: root.viewing = null
        contentItem: PhotoPager {
            names: secret.images
            title: root.title
            savable: false
            startIndex: Math.max(0, Math.min(root.viewing ?? 0, root.imageCount - 1))
            onDismiss: root.viewing = null
        }
    }
}
