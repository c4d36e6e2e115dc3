import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.QuickAsk

// The launcher: a search field, the recent row, the grid of folders and applications, and the
// open folder over them.
Item {
    id: root
    objectName: "launcher"

    property var model: null
    property bool floating: false
    signal closeRequested()

    function focusField() { field.forceActiveFocus() }
    Component.onCompleted: focusField()

    AssistPanelBackground { anchors.fill: parent; visible: root.floating }

    component Tile: Item {
        id: tile
        property var item
        property bool selected: false
        signal tapped()
        width: 104; height: 108
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: tile.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14) : "transparent"
        }
        Image {
            visible: tile.item.kind === "app"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 56; height: 56
            sourceSize: Qt.size(128, 128)
            asynchronous: true
            source: tile.item.kind === "app" ? tile.item.icon : ""
        }
        Rectangle {
            visible: tile.item.kind === "folder"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 56; height: 56; radius: 14
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
            Grid {
                anchors.centerIn: parent
                columns: 2; spacing: 4
                Repeater {
                    model: tile.item.kind === "folder" ? tile.item.apps : []
                    delegate: Image {
                        required property var modelData
                        width: 22; height: 22
                        sourceSize: Qt.size(128, 128)
                        asynchronous: true
                        source: modelData
                    }
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 72
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: tile.item.name
            elide: Text.ElideRight
            font: Theme.caption
            color: Theme.ink
        }
        TapHandler { onTapped: tile.tapped() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SymbolImage { Layout.preferredWidth: 18; Layout.preferredHeight: 18; symbol: "magnifyingglass"; color: Theme.inkSecondary }
            TextField {
                id: field
                objectName: "launcher-field"
                Layout.fillWidth: true
                placeholderText: qsTr("搜索应用，支持拼音和首字母")
                font.pixelSize: 19
                color: Theme.ink
                background: null
                text: root.model ? root.model.query : ""
                onTextEdited: if (root.model) root.model.query = text
                onAccepted: if (root.model) root.model.activate()
                Keys.onDownPressed: if (root.model) root.model.moveSelection(1)
                Keys.onUpPressed: if (root.model) root.model.moveSelection(-1)
                Keys.onEscapePressed: event => {
                    if (root.model && root.model.openFolder !== "") root.model.closeFolder()
                    else if (field.text !== "") root.model.query = ""
                    else root.closeRequested()
                }
            }
        }

        Row {
            objectName: "launcher-recent"
            visible: root.model && root.model.recent.length > 0
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: root.model ? root.model.recent : []
                delegate: Tile {
                    required property var modelData
                    item: modelData
                    onTapped: root.model.launch(modelData.id)
                }
            }
        }
        Hairline { Layout.fillWidth: true; visible: root.model && root.model.recent.length > 0; opacity: 0.5 }

        GridView {
            id: grid
            objectName: "launcher-grid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: 112; cellHeight: 116
            model: root.model ? root.model.items : []
            currentIndex: root.model ? root.model.selected : -1
            delegate: Tile {
                required property var modelData
                required property int index
                item: modelData
                selected: root.model && index === root.model.selected
                onTapped: {
                    if (modelData.kind === "folder") root.model.enterFolder(modelData.id)
                    else root.model.launch(modelData.id)
                }
            }
            Text {
                anchors.centerIn: parent
                visible: grid.count === 0 && root.model && root.model.query !== ""
                text: qsTr("没有找到应用")
                font: Theme.body
                color: Theme.inkTertiary
            }
        }
    }

    // The open folder: its name (editable) and its applications.
    Rectangle {
        objectName: "launcher-folder"
        visible: root.model && root.model.openFolder !== ""
        anchors.fill: parent
        radius: 26
        color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.96)
        TapHandler { onTapped: root.model.closeFolder() }
        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, 480)
            spacing: 16
            TextField {
                objectName: "launcher-folder-name"
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                font: Theme.title
                color: Theme.ink
                background: null
                text: root.model ? root.model.openFolderName : ""
                onEditingFinished: if (root.model && root.model.openFolder !== "") root.model.renameFolder(root.model.openFolder, text)
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.model ? root.model.folderItems : []
                    delegate: Tile {
                        required property var modelData
                        item: modelData
                        onTapped: root.model.launch(modelData.id)
                    }
                }
            }
            Text {
                objectName: "launcher-folder-dissolve"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("解散文件夹")
                font: Theme.caption
                color: Theme.inkSecondary
                TapHandler { onTapped: root.model.dissolveFolder(root.model.openFolder) }
            }
        }
    }
}
