import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// The photos of one record: shown, added, opened, reordered, deleted and dropped on.
// The caller owns the list and applies every change through the signals.
Item {
    id: root

    property var photos: []
    property string type: "other"
    property bool scanning: false
    property string hint
    property bool column: false
    signal add()
    signal openPhoto(int index)
    signal move(int from, int to)
    signal deletePhoto(int index)
    signal dropFiles(var urls)

    width: parent ? parent.width : implicitWidth
    implicitWidth: column ? 260 : 480
    implicitHeight: loader.implicitHeight

    DropArea {
        anchors.fill: parent
        onDropped: drop => {
            if (drop.hasUrls && drop.urls.length > 0) {
                root.dropFiles(drop.urls)
                drop.accept()
            }
        }
    }

    component PhotoMenu: Menu {
        property int position
        MenuItem { visible: position > 0; height: visible ? implicitHeight : 0; text: qsTr("设为首张"); onTriggered: root.move(position, 0) }
        MenuItem { visible: position > 0; height: visible ? implicitHeight : 0; text: qsTr("往前移"); onTriggered: root.move(position, position - 1) }
        MenuItem { visible: position < root.photos.length - 1; height: visible ? implicitHeight : 0; text: qsTr("往后移"); onTriggered: root.move(position, position + 1) }
        MenuItem { text: qsTr("删除这张"); onTriggered: root.deletePhoto(position) }
    }

    component Cell: Column {
        id: cell
        required property int index
        required property var modelData
        property bool inColumn: false
        objectName: "photo-" + index
        spacing: 4
        Item {
            width: cell.inColumn ? root.width : 132
            height: cell.inColumn ? Math.min(240, thumb.hasImage ? width * thumb.imageSize.height / Math.max(1, thumb.imageSize.width) : 160) : 88
            Rectangle { anchors.fill: parent; radius: 12; color: Theme.fill; visible: !thumb.hasImage }
            StoredImage { id: thumb; anchors.fill: parent; name: cell.modelData; fill: !cell.inColumn; radius: 12 }
            Rectangle { anchors.fill: parent; radius: 12; color: "transparent"; border.color: Theme.line; visible: cell.inColumn }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => mouse.button === Qt.RightButton ? menu.popup() : root.openPhoto(cell.index)
            }
            Rectangle {
                objectName: "photo-menu-" + cell.index
                width: 24; height: 24; radius: 12
                color: Qt.rgba(0, 0, 0, 0.35)
                anchors.right: parent.right; anchors.top: parent.top
                anchors.margins: cell.inColumn ? 6 : 4
                SymbolImage { anchors.centerIn: parent; width: 11; height: 11; symbol: "ellipsis"; color: "white" }
                MouseArea { anchors.fill: parent; onClicked: menu.popup() }
            }
            PhotoMenu { id: menu; position: cell.index }
        }
        Text { leftPadding: 2; text: KitText.photoCaption(root.type, cell.index, root.photos.length); font: Theme.small; color: Theme.inkSecondary }
    }

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.column ? columnLayout : (root.photos.length === 0 ? emptyRow : rowLayout)
    }

    Component {
        id: rowLayout
        Column {
            spacing: 8
            Item {
                width: parent.width
                height: header.implicitHeight
                Text { id: header; text: qsTr("证件照片"); font: Theme.caption; color: Theme.inkSecondary }
                Text {
                    anchors.right: parent.right
                    width: Math.max(0, parent.width - header.implicitWidth - 12)
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: root.hint; font: Theme.small; color: Theme.inkTertiary
                }
            }
            Flickable {
                width: parent.width
                height: 88 + 4 + 16
                contentWidth: strip.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: strip
                    spacing: 10
                    Repeater { model: root.photos; Cell {} }
                    Rectangle {
                        objectName: "photo-add"
                        width: 132; height: 88; radius: 12
                        color: Theme.fill
                        border.color: Theme.line
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            SymbolImage { anchors.horizontalCenter: parent.horizontalCenter; width: 18; height: 18; symbol: "plus"; color: Theme.inkSecondary }
                            Text { text: qsTr("添加"); font: Theme.caption; color: Theme.inkSecondary }
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.add() }
                    }
                }
            }
        }
    }

    Component {
        id: emptyRow
        Rectangle {
            objectName: "photo-add"
            radius: 14
            color: Theme.fill
            implicitHeight: emptyContent.implicitHeight + 28
            Row {
                id: emptyContent
                x: 14; y: 14
                width: parent.width - 28
                spacing: 14
                Rectangle {
                    width: 64; height: 64; radius: 10; color: Theme.surface
                    SymbolImage { anchors.centerIn: parent; width: 22; height: 22; symbol: "doc.viewfinder"; color: Theme.inkSecondary }
                }
                Column {
                    spacing: 2
                    width: parent.width - 78
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: qsTr("选择或拖入证件照片"); font: Theme.bodyMedium; color: Theme.ink }
                    Text { width: parent.width; wrapMode: Text.Wrap; text: qsTr("%1；正面、背面可以分开拍").arg(root.hint); font: Theme.caption; color: Theme.inkSecondary }
                }
            }
            MouseArea { anchors.fill: parent; onClicked: root.add() }
        }
    }

    Component {
        id: columnLayout
        Column {
            objectName: "doc-preview"
            spacing: 10
            Text { text: qsTr("证件照片"); font: Theme.caption; color: Theme.inkSecondary }
            Repeater { model: root.photos; Cell { inColumn: true } }
            Rectangle {
                objectName: "photo-add"
                visible: root.photos.length > 0
                width: parent.width; height: 40; radius: 10
                color: Theme.fill
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    SymbolImage { width: 13; height: 13; symbol: "plus"; color: Theme.inkSecondary; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: qsTr("添加图片"); font: Theme.caption; color: Theme.inkSecondary }
                }
                MouseArea { anchors.fill: parent; onClicked: root.add() }
            }
            Rectangle {
                objectName: "photo-add"
                visible: root.photos.length === 0
                width: parent.width; height: 220; radius: 14
                color: Theme.fill
                border.color: Theme.line
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 10
                    SymbolImage { anchors.horizontalCenter: parent.horizontalCenter; width: 30; height: 30; symbol: "doc.viewfinder"; color: Theme.inkSecondary }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; text: qsTr("选择或拖入证件照片"); font: Theme.bodyMedium; color: Theme.ink }
                    Text { width: parent.width; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter; text: qsTr("%1；也可以把图片拖到这里").arg(root.hint); font: Theme.caption; color: Theme.inkSecondary }
                }
                MouseArea { anchors.fill: parent; onClicked: root.add() }
            }
        }
    }
}
