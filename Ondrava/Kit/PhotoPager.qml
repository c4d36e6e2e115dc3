import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A modal viewer of stored photos: arrow keys page, pinch and double click zoom, a click
// or Escape closes, and with `savable` a long press saves a copy to Downloads.
Rectangle {
    id: root

    property var names: []
    property string title
    property bool savable: false
    property int startIndex: 0
    property int index: Math.max(0, Math.min(startIndex, names.length - 1))
    property string saveAsk: ""
    property string notice: ""
    signal dismiss()

    implicitWidth: 880
    implicitHeight: 620
    color: "black"
    focus: true

    function showNotice(text) {
        notice = text
        noticeTimer.shownText = text
        noticeTimer.restart()
    }

    Keys.onLeftPressed: if (index > 0) index -= 1
    Keys.onRightPressed: if (index < names.length - 1) index += 1
    Keys.onEscapePressed: dismiss()

    PhotoSaver { id: saver; onSaved: (ok, text) => root.showNotice(text) }
    Timer {
        id: noticeTimer
        property string shownText
        interval: 2000
        onTriggered: if (root.notice === shownText) root.notice = ""
    }

    MouseArea {
        // a click on any free part closes the pager
        anchors.fill: parent
        onClicked: root.dismiss()
    }

    Item {
        id: page
        anchors.fill: parent
        anchors.topMargin: 40
        anchors.bottomMargin: 40
        clip: true

        Item {
            id: photo
            // the zoom state belongs to the pager, so it carries over to the next page
            property real zoom: 1
            property real baseZoom: 1
            property point offset: Qt.point(0, 0)
            property point lastOffset: Qt.point(0, 0)
            width: page.width
            height: page.height
            Accessible.ignored: !visible
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("%1 第 %2 张").arg(root.title).arg(root.index + 1)

            Rectangle { anchors.fill: parent; color: "black" }
            StoredImage {
                id: image
                objectName: "photo-pager-image"
                anchors.fill: parent
                name: root.names.length > 0 ? root.names[root.index] : ""
                fill: false
                scale: photo.zoom
                transform: Translate { x: photo.offset.x; y: photo.offset.y }
            }
            PinchHandler {
                target: null
                onActiveScaleChanged: if (active) photo.zoom = Math.min(Math.max(activeScale * photo.baseZoom, 1), 5)
                onActiveChanged: if (!active) {
                    photo.baseZoom = photo.zoom
                    if (photo.zoom === 1) { photo.offset = Qt.point(0, 0); photo.lastOffset = photo.offset }
                }
            }
            DragHandler {
                target: null
                enabled: photo.zoom > 1
                dragThreshold: 10
                onTranslationChanged: if (active) photo.offset = Qt.point(photo.lastOffset.x + translation.x, photo.lastOffset.y + translation.y)
                onActiveChanged: if (!active) photo.lastOffset = photo.offset
            }
            TapHandler {
                onDoubleTapped: {
                    if (photo.zoom > 1) {
                        photo.zoom = 1
                        photo.offset = Qt.point(0, 0)
                        photo.lastOffset = photo.offset
                    } else {
                        photo.zoom = 2.5
                    }
                    photo.baseZoom = photo.zoom
                }
                onSingleTapped: root.dismiss()
                onLongPressed: if (root.savable) root.saveAsk = root.names[root.index]
                longPressThreshold: 0.5
                acceptedButtons: Qt.LeftButton
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: if (root.savable) contextMenu.popup()
            }
            Behavior on zoom { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
            Menu {
                id: contextMenu
                MenuItem { text: qsTr("存储到「下载」"); onTriggered: saver.save(root.names[root.index]) }
            }
        }

        Item {
            visible: root.names.length >= 2
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            Repeater {
                model: [{ symbol: "chevron.left", step: -1 }, { symbol: "chevron.right", step: 1 }]
                Rectangle {
                    required property var modelData
                    readonly property bool active: modelData.step < 0 ? root.index > 0 : root.index < root.names.length - 1
                    objectName: modelData.step < 0 ? "photo-pager-prev" : "photo-pager-next"
                    width: 44; height: 44; radius: 22
                    color: Qt.rgba(0, 0, 0, 0.45)
                    opacity: active ? 1 : 0.25
                    anchors.verticalCenter: parent.verticalCenter
                    x: modelData.step < 0 ? 0 : parent.width - width
                    SymbolImage { anchors.centerIn: parent; width: 20; height: 20; symbol: modelData.symbol; color: "white" }
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.active
                        onClicked: root.index += parent.modelData.step
                    }
                }
            }
        }
    }

    Text {
        objectName: "photo-pager-title"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        text: root.names.length < 2 ? root.title : root.title + " · " + (root.index + 1) + "/" + root.names.length
        font: Theme.caption
        color: Qt.rgba(1, 1, 1, 0.8)
    }

    Rectangle {
        objectName: "photo-pager-notice"
        visible: opacity > 0
        opacity: root.notice !== "" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        width: noticeText.implicitWidth + 32
        height: noticeText.implicitHeight + 20
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.7)
        Text { id: noticeText; anchors.centerIn: parent; text: root.notice; font: Theme.caption; color: "white" }
    }

    Dialog {
        id: saveDialog
        objectName: "photo-pager-save-dialog"
        visible: root.saveAsk !== ""
        anchors.centerIn: parent
        modal: true
        onClosed: root.saveAsk = ""
        footer: DialogButtonBox {
            Button {
                objectName: "photo-pager-save"
                text: qsTr("存储到「下载」")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: if (root.saveAsk !== "") saver.save(root.saveAsk)
    }
}
