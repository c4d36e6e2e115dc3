import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Launcher

// The launcher: a search field, the recent row, the grid of folders and applications, a line of
// key hints, and the open folder over them. Tiles have a context menu and take dragged
// applications: dropped on another application they make a folder, on a folder they join it.
Item {
    id: root
    objectName: "launcher"

    property LauncherModel model: null
    property bool floating: false
    readonly property bool folderMenuOpen: folderMenu.visible
    readonly property bool appMenuOpen: appMenu.visible
    signal closeRequested()

    // A tile's drag: the ghost carries the application's id until it is dropped.
    function beginDrag(item) {
        dragGhost.source = item.icon
        dragGhost.appId = item.id
    }
    function moveDrag(tile, position) {
        const point = tile.mapToItem(root, position.x, position.y)
        dragGhost.x = point.x - 32
        dragGhost.y = point.y - 32
    }
    function endDrag() {
        if (dragGhost.appId === "")
            return
        dragGhost.Drag.drop()
        dragGhost.appId = ""
    }

    function focusField() { field.forceActiveFocus() }
    Component.onCompleted: focusField()

    // The context menu of a tile, opened from it with the tile's item and section.
    function openMenu(item, section) {
        if (item.kind === "folder") {
            folderMenu.item = item
            folderMenu.popup()
            return
        }
        appMenu.item = item
        appMenu.section = section
        appMenu.holder = root.model.folderOf(item.id)
        appMenu.targets = root.model.folderTargets(item.id)
        appMenu.popup()
    }

    // Escape: ends renaming, closes the open folder, else closes the launcher.
    function cancel() {
        if (!root.model || !root.model.cancel())
            root.closeRequested()
        if (root.model && root.model.openFolder === "")
            focusField()
    }

    AssistPanelBackground { anchors.fill: parent; visible: root.floating }

    // What an application tile drags: its icon, carrying the application's id.
    Image {
        id: dragGhost
        property string appId: ""
        z: 100
        visible: appId !== ""
        width: 64; height: 64
        sourceSize: Qt.size(128, 128)
        Drag.active: appId !== ""
        Drag.keys: ["launcher-app"]
        Drag.hotSpot: Qt.point(32, 32)
    }

    component Tile: Item {
        id: tile
        property var item
        property string section: "all"
        property bool selected: false
        // Tiles of the open folder take no drops.
        property bool acceptsDrops: section !== "folder"
        readonly property bool targeted: drop.containsDrag
        signal tapped()
        width: 116; height: 116
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: tile.targeted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
                 : tile.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
                 : hover.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06) : "transparent"
            Behavior on color { ColorAnimation { duration: Theme.hoverDuration } }
        }
        Item {
            id: iconFrame
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 64; height: 64
            scale: tile.targeted ? 1.12 : 1
            Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
            AppIcon {
                visible: tile.item.kind === "app"
                anchors.fill: parent
                source: tile.item.kind === "app" ? tile.item.icon : ""
            }
            Rectangle {
                visible: tile.item.kind === "folder"
                anchors.fill: parent
                radius: 16
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.13)
                border.width: 0.5
                border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
                Grid {
                    anchors.centerIn: parent
                    columns: 2; spacing: 4
                    Repeater {
                        model: tile.item.kind === "folder" ? tile.item.apps : []
                        delegate: AppIcon {
                            required property var modelData
                            width: 23; height: 23
                            radius: 5
                            source: modelData
                        }
                    }
                }
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 82
            width: 104
            spacing: 1
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tile.item.name
                elide: Text.ElideMiddle
                font.pixelSize: 12
                color: Theme.ink
            }
            Text {
                width: parent.width
                visible: tile.section === "results" && (tile.item.folderName || "") !== ""
                horizontalAlignment: Text.AlignHCenter
                text: "▸ " + (tile.item.folderName || "")
                elide: Text.ElideRight
                font.pixelSize: 10
                color: Theme.inkSecondary
            }
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && !dragHandler.active
        ToolTip.delay: 800
        ToolTip.text: tile.item.kind === "app" ? (tile.item.path || "") : tile.item.name
        TapHandler { onTapped: tile.tapped() }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: root.openMenu(tile.item, tile.section)
        }
        DragHandler {
            id: dragHandler
            target: null
            enabled: tile.item.kind === "app"
            onActiveChanged: active ? root.beginDrag(tile.item) : root.endDrag()
            onCentroidChanged: if (active) root.moveDrag(tile, centroid.position)
        }
        DropArea {
            id: drop
            anchors.fill: parent
            enabled: tile.acceptsDrops
            keys: ["launcher-app"]
            onEntered: event => event.accepted = event.source && event.source.appId !== tile.item.id
            onDropped: event => {
                event.accepted = root.model.dropOnTile(event.source.appId, tile.item.kind, tile.item.id)
            }
        }
    }

    // An application's icon: at once when it is in memory, else a neutral square until it is read.
    component AppIcon: Item {
        id: icon
        property string source
        property real radius: 14
        Rectangle {
            objectName: "launcher-icon-placeholder"
            anchors.fill: parent
            radius: icon.radius
            visible: image.status !== Image.Ready
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
        }
        Image {
            id: image
            anchors.fill: parent
            sourceSize: Qt.size(128, 128)
            // Read on the loader's thread unless the icon is ready: then it is there in the first frame.
            asynchronous: !(root.model && root.model.iconReady(icon.source))
            source: icon.source
        }
    }

    component KeyHint: Row {
        property string key
        property string label
        spacing: 4
        Text { text: parent.key; font.pixelSize: 10; font.weight: Font.DemiBold; color: Theme.inkSecondary }
        Text { text: parent.label; font.pixelSize: 11; color: Theme.inkSecondary }
    }

    Item {
        id: content
        anchors.fill: parent
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 12
                SymbolImage { Layout.preferredWidth: 19; Layout.preferredHeight: 19; symbol: "magnifyingglass"; color: Theme.inkSecondary }
                TextField {
                    id: field
                    objectName: "launcher-field"
                    Layout.fillWidth: true
                    placeholderText: qsTr("搜索应用，支持拼音和首字母（如 wx、xtsz）")
                    font.pixelSize: 22
                    color: Theme.ink
                    background: null
                    text: root.model ? root.model.query : ""
                    onTextEdited: if (root.model) root.model.query = text
                    onAccepted: if (root.model) root.model.activate()
                    Keys.onPressed: event => {
                        if (!root.model)
                            return
                        const ctrl = event.modifiers & Qt.ControlModifier
                        // Ctrl with a digit of the main row opens that tile, also when there is none.
                        if (ctrl && event.key >= Qt.Key_1 && event.key <= Qt.Key_9 && !(event.modifiers & Qt.KeypadModifier)) {
                            root.model.quickOpen(event.key - Qt.Key_0)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Down) {
                            root.model.moveRow(1); event.accepted = true
                        } else if (event.key === Qt.Key_Up) {
                            root.model.moveRow(-1); event.accepted = true
                        } else if (!ctrl && event.key === Qt.Key_Left) {
                            root.model.moveSelection(-1); event.accepted = true
                        } else if (!ctrl && event.key === Qt.Key_Right) {
                            root.model.moveSelection(1); event.accepted = true
                        } else if (event.key === Qt.Key_Escape) {
                            root.cancel(); event.accepted = true
                        }
                    }
                }
                HoverIconButton {
                    objectName: "launcher-clear"
                    visible: field.text !== ""
                    systemName: "xmark.circle.fill"
                    help: qsTr("清除")
                    onClicked: { root.model.query = ""; field.forceActiveFocus() }
                }
            }
            Hairline { Layout.fillWidth: true; opacity: 0.5 }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                spacing: 10

                GridView {
                    id: grid
                    objectName: "launcher-grid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    // Mouse drags move tiles, so the grid scrolls by wheel and scroll bar.
                    interactive: false
                    cellWidth: 124; cellHeight: 126
                    // A list model changed row by row: a rescan keeps the tiles that stay, with
                    // their icons; a keystroke fills the tiles already made.
                    model: root.model ? root.model.grid : null
                    readonly property int recentCount: root.model ? root.model.recent.length : 0
                    readonly property bool searching: root.model !== null && root.model.query.trim() !== ""
                    currentIndex: root.model && root.model.openFolder === "" && root.model.selected >= recentCount
                                  ? root.model.selected - recentCount : -1
                    onWidthChanged: if (root.model) root.model.columns = Math.max(1, Math.floor((width + 8) / cellWidth))
                    Connections {
                        target: root.model
                        function onQueryChanged() { grid.positionViewAtBeginning() }
                        // A recent tile is selected: the rows above the grid come into view.
                        function onSelectedChanged() {
                            if (root.model.openFolder === "" && root.model.selected < grid.recentCount)
                                grid.positionViewAtBeginning()
                        }
                    }
                    // The recent applications, wrapped into rows of the grid's columns, and the
                    // heading of the grid: they scroll with it.
                    header: Column {
                        width: grid.width
                        spacing: 10
                        bottomPadding: 10
                        Text {
                            objectName: "launcher-section-recent"
                            visible: recentGrid.visible
                            leftPadding: 4
                            text: qsTr("最近使用")
                            font.pixelSize: 12; font.weight: Font.DemiBold
                            color: Theme.inkSecondary
                        }
                        Grid {
                            id: recentGrid
                            objectName: "launcher-recent"
                            visible: grid.recentCount > 0
                            columns: root.model ? root.model.columns : 6
                            columnSpacing: 8
                            rowSpacing: 10
                            Repeater {
                                model: root.model ? root.model.recent : []
                                delegate: Tile {
                                    required property var modelData
                                    required property int index
                                    item: modelData
                                    section: "recent"
                                    selected: root.model && root.model.openFolder === "" && index === root.model.selected
                                    onTapped: root.model.launch(modelData.id)
                                }
                            }
                        }
                        // 22 between the sections.
                        Item { visible: recentGrid.visible; width: 1; height: 2 }
                        Row {
                            objectName: grid.searching ? "launcher-section-results" : "launcher-section-all"
                            leftPadding: 4
                            spacing: 6
                            Text {
                                text: grid.searching ? qsTr("%n 个结果", "", grid.count) : qsTr("全部应用")
                                font.pixelSize: 12; font.weight: Font.DemiBold
                                color: Theme.inkSecondary
                            }
                            Text {
                                visible: !grid.searching
                                text: root.model ? root.model.appCount : ""
                                font.pixelSize: 12
                                color: Theme.inkTertiary
                            }
                        }
                    }
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    WheelHandler {
                        onWheel: event => {
                            // The heading rows lie above the grid's origin.
                            const room = Math.max(0, grid.contentHeight - grid.height)
                            grid.contentY = Math.max(grid.originY, Math.min(grid.originY + room, grid.contentY - event.angleDelta.y))
                        }
                    }
                    delegate: Tile {
                        required property var tile
                        required property int index
                        item: tile
                        section: grid.searching ? "results" : "all"
                        selected: root.model && root.model.openFolder === "" && index + grid.recentCount === root.model.selected
                        onTapped: {
                            if (tile.kind === "folder") root.model.enterFolder(tile.id)
                            else root.model.launch(tile.id)
                        }
                    }
                    Column {
                        objectName: "launcher-empty"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // Below the heading, which lies above the first row's place.
                        y: 48
                        spacing: 8
                        visible: grid.count === 0 && grid.searching
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "?"
                            font.pixelSize: 36; font.weight: Font.Light
                            color: Theme.inkTertiary
                        }
                        Text {
                            text: qsTr("没有找到「%1」").arg(root.model ? root.model.query : "")
                            font.pixelSize: 14
                            color: Theme.inkSecondary
                        }
                    }
                }
            }

            Rectangle {
                objectName: "launcher-hints"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.03)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 28
                    anchors.rightMargin: 28
                    spacing: 18
                    KeyHint { key: "↩"; label: qsTr("打开") }
                    KeyHint { key: "↑↓"; label: qsTr("选择") }
                    KeyHint { key: "Ctrl+1–9"; label: qsTr("快速打开") }
                    KeyHint { key: "Esc"; label: root.model && root.model.openFolder !== "" ? qsTr("收起文件夹") : qsTr("关闭") }
                    Text { text: qsTr("拖到另一个应用上建文件夹"); font.pixelSize: 11; color: Theme.inkTertiary }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: qsTr("%n 个应用", "", root.model ? root.model.appCount : 0)
                        font.pixelSize: 11
                        color: Theme.inkSecondary
                    }
                }
            }
        }
    }

    // The open folder: a dark backdrop that closes it and takes applications dragged out of it,
    // and a card with the name (editable in place) and the folder's applications.
    Item {
        id: folderOverlay
        objectName: "launcher-folder"
        visible: opacity > 0
        opacity: root.model && root.model.openFolder !== "" ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 160 } }
        anchors.fill: parent
        readonly property int columns: Math.max(3, Math.min(6, folderGrid.count))

        Rectangle {
            id: backdrop
            objectName: "launcher-folder-backdrop"
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, backdropDrop.containsDrag ? 0.42 : 0.30)
            TapHandler { onTapped: { root.model.closeFolder(); root.focusField() } }
            DropArea {
                id: backdropDrop
                anchors.fill: parent
                keys: ["launcher-app"]
                onDropped: event => {
                    // Dropped back onto the card: the application stays in the folder.
                    const point = backdrop.mapToItem(folderPanel, event.x, event.y)
                    event.accepted = !folderPanel.contains(point) && root.model.dropOnBackdrop(event.source.appId)
                }
            }
        }
        Rectangle {
            id: folderPanel
            objectName: "launcher-folder-panel"
            anchors.centerIn: parent
            width: Math.min(parent.width - 96, 124 * folderOverlay.columns + 56)
            height: Math.min(parent.height - 96, folderColumn.implicitHeight + 48)
            radius: 26
            color: Theme.surface
            // Clicks on the card do not reach the backdrop.
            MouseArea { anchors.fill: parent }
            ColumnLayout {
                id: folderColumn
                anchors.fill: parent
                anchors.leftMargin: 28; anchors.rightMargin: 28
                anchors.topMargin: 22; anchors.bottomMargin: 26
                spacing: 18
                Text {
                    objectName: "launcher-folder-title"
                    visible: !(root.model && root.model.renaming)
                    Layout.alignment: Qt.AlignHCenter
                    topPadding: 4; bottomPadding: 4; leftPadding: 10; rightPadding: 10
                    text: (root.model ? root.model.openFolderName : "") + "  ✎"
                    font: Theme.title
                    color: Theme.ink
                    ToolTip.text: qsTr("点击改名")
                    ToolTip.visible: titleHover.hovered
                    ToolTip.delay: 600
                    HoverHandler { id: titleHover }
                    TapHandler { onTapped: root.model.renaming = true }
                }
                TextField {
                    id: nameField
                    objectName: "launcher-folder-name-field"
                    visible: root.model && root.model.renaming
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 280
                    horizontalAlignment: Text.AlignHCenter
                    placeholderText: qsTr("文件夹名称")
                    font: Theme.title
                    color: Theme.ink
                    background: Rectangle { radius: 8; color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06) }
                    onVisibleChanged: {
                        if (visible) {
                            text = root.model.openFolderName
                            focusTimer.restart()
                        }
                    }
                    Timer { id: focusTimer; interval: 30; onTriggered: { nameField.forceActiveFocus(); nameField.selectAll() } }
                    onAccepted: root.model.renameFolder(root.model.openFolder, text)
                    onActiveFocusChanged: {
                        if (!activeFocus && root.model && root.model.renaming && root.model.openFolder !== "")
                            root.model.renameFolder(root.model.openFolder, text)
                    }
                    Keys.onEscapePressed: { root.model.renaming = false; root.focusField() }
                }
                GridView {
                    id: folderGrid
                    objectName: "launcher-folder-grid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: Math.ceil(count / folderOverlay.columns) * cellHeight
                    clip: true
                    interactive: false
                    cellWidth: 124; cellHeight: 126
                    model: root.model ? root.model.folderItems : []
                    delegate: Tile {
                        required property var modelData
                        item: modelData
                        section: "folder"
                        onTapped: root.model.launch(modelData.id)
                    }
                }
            }
        }
    }

    // A folder tile's menu.
    Menu {
        id: folderMenu
        objectName: "launcher-folder-menu"
        property var item: ({})
        MenuItem {
            text: qsTr("重命名")
            onTriggered: { root.model.enterFolder(folderMenu.item.id); root.model.renaming = true }
        }
        MenuItem {
            text: qsTr("解散文件夹")
            onTriggered: root.model.dissolveFolder(folderMenu.item.id)
        }
    }

    // An application tile's menu.
    Menu {
        id: appMenu
        objectName: "launcher-app-menu"
        property var item: ({})
        property string section: ""
        property string holder: ""
        property var targets: []

        MenuItem {
            text: qsTr("在文件管理器中显示")
            onTriggered: { root.model.reveal(appMenu.item.id); root.closeRequested() }
        }
        MenuItem {
            text: qsTr("从最近中移除")
            visible: appMenu.section === "recent"
            height: visible ? implicitHeight : 0
            onTriggered: root.model.removeFromRecent(appMenu.item.id)
        }
        MenuSeparator { }
        Menu {
            id: moveMenu
            objectName: "launcher-move-menu"
            title: qsTr("移到文件夹…")
            Instantiator {
                model: appMenu.targets
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.name
                    onTriggered: root.model.addToFolder(appMenu.item.id, modelData.id)
                }
                onObjectAdded: (index, object) => moveMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => moveMenu.removeItem(object)
            }
            MenuSeparator { visible: appMenu.targets.length > 0; height: visible ? implicitHeight : 0 }
            MenuItem {
                text: qsTr("新建文件夹")
                onTriggered: root.model.newFolder(appMenu.item.id)
            }
        }
        MenuItem {
            text: qsTr("移出文件夹")
            visible: appMenu.holder !== ""
            height: visible ? implicitHeight : 0
            onTriggered: root.model.removeFromFolder(appMenu.item.id)
        }
    }
}
