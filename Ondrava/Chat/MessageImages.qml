import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// Thumbnails of a message's images: one large, or a grid of two or three columns. A tap on
// an image that is on this device opens the full-screen pager over the images that are.
Grid {
    id: root
    property var names: []
    property var viewing: null
    readonly property int count: names.length
    readonly property real side: count === 1 ? 160 : (count === 2 || count === 4) ? 120 : 92
    readonly property var present: names.filter(n => LocalImageStore.exists(n))

    objectName: count > 1 ? "chat-images" : ""
    columns: count === 1 ? 1 : (count === 2 || count === 4) ? 2 : 3
    spacing: 4

    // The pager's page for position `index` of `names`: counted among the images present.
    function pagerIndex(index) {
        let before = 0
        for (let i = 0; i < index && i < names.length; ++i)
            if (LocalImageStore.exists(names[i]))
                ++before
        return Math.max(0, Math.min(before, present.length - 1))
    }

    Repeater {
        model: root.names
        LocalImage {
            id: thumb
            required property string modelData
            required property int index
            readonly property bool exists: LocalImageStore.exists(modelData)
            objectName: "chat-image"
            name: modelData
            size: root.side
            radius: root.count === 1 ? 18 : 12
            Accessible.role: exists ? Accessible.Button : Accessible.Graphic
            Accessible.name: exists ? qsTr("图片（点按放大）") : qsTr("图片")
            Accessible.onPressAction: if (exists) root.viewing = index
            MouseArea {
                anchors.fill: parent
                enabled: thumb.exists
                cursorShape: Qt.PointingHandCursor
                onClicked: root.viewing = thumb.index
            }
        }
    }

    // Opened and closed from `viewing`, which closing clears.
    onViewingChanged: viewing !== null && present.length > 0 ? pager.open() : pager.close()

    Popup {
        id: pager
        objectName: "chat-image-pager"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(parent.width - 40, 880) : 560
        height: parent ? Math.min(parent.height - 40, 620) : 480
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: root.viewing = null
        contentItem: PhotoPager {
            names: root.present
            title: qsTr("图片")
            savable: true
            startIndex: root.viewing === null ? 0 : root.pagerIndex(root.viewing)
            onDismiss: root.viewing = null
        }
    }
}
