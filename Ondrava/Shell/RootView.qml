import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell

// The main window's content: sidebar, detail column and, on demand, the chat column.
Item {
    id: root

    required property Navigator navigator
    required property SidebarNavigation sidebarNavigation
    required property SidebarModel sidebarModel
    required property RootLayout layout
    property HomeScreenModel homeModel: null
    property GoalsScreenModel goalsModel: null
    // Root screens of other roles by sidebar entry ("inbox", "vault", …) and route screens by
    // route name; each a Component that receives `route` ({name, number, text}) when it has one.
    property var rootScreens: ({})
    property var routeScreens: ({})
    property Component chatColumn: null
    // The global search, shown while `searching` of the sidebar state is set.
    property Component searchPalette: null
    // The welcome flow, shown as a sheet the user cannot close while `onboarded` is false.
    property Component welcome: null
    property bool onboarded: true
    readonly property real preferredChatWidth: layout.preferredChatWidth
    // The shared toast: a string while one is on show, null otherwise.
    readonly property var toastMessage: Toaster.message
    // Whether what the window first shows is all made: the column's screen and, while it shows,
    // the welcome sheet's page, which loads in the background (a page loader within a loader).
    readonly property bool settled: whole(rootLoader) && (!welcomeSheet.visible || whole(welcomeContent))
    function whole(loader) {
        if (loader.status === Loader.Loading)
            return false
        const inner = loader.item
        return !(inner && inner.hasOwnProperty("asynchronous") && inner.hasOwnProperty("status")) || whole(inner)
    }

    readonly property bool chatVisible: layout.chatShown(width, navigator.chatPresented, layout.sidebarVisible)
    readonly property var currentPath: sidebarNavigation.currentPath
    // The width the toolbar covers at the right of the detail column, with a gap.
    readonly property real toolbarInset: toolbar.width + toolbar.anchors.rightMargin + 8

    implicitWidth: 1280
    implicitHeight: 820

    onWidthChanged: layout.applyWidth(width, navigator.chatPresented)
    Component.onCompleted: layout.applyWidth(width, navigator.chatPresented)
    Connections {
        target: root.navigator
        function onChatPresentedChanged() { root.layout.applyWidth(root.width, root.navigator.chatPresented) }
    }

    // Entries whose screens the window has are offered in the sidebar.
    Binding {
        target: root.sidebarModel
        property: "offered"
        value: Object.keys(root.rootScreens)
    }

    function openSidebar(visible) {
        if (root.layout.setSidebarVisible(visible, root.navigator.chatPresented))
            root.navigator.chatPresented = false
    }

    // The window's plain rectangles are antialiased, as its rounded ones are: they lie on whole
    // pixels, where that draws the same, and the first screen then draws without a shader
    // program of their own (each one a window uses is compiled and kept, about 1 MB under a
    // software OpenGL).
    Rectangle {
        anchors.fill: parent
        antialiasing: true
        color: Theme.canvas
    }

    Row {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sidebar
            visible: root.layout.sidebarVisible
            width: visible ? 200 : 0
            height: parent.height
            antialiasing: true
            color: Theme.fill
            Accessible.name: "sidebar"

            ListView {
                id: sidebarList
                objectName: "sidebar-list"
                anchors.fill: parent
                anchors.topMargin: 12
                // Clipped only while rows reach past its edges: a clip draws every row with
                // pipelines of their own, which the window's first frame would wait for.
                clip: !(atYBeginning && atYEnd)
                model: root.sidebarModel
                section.property: "section"
                section.delegate: Item {
                    required property string section
                    width: sidebarList.width
                    height: section === "" ? 0 : (section === "~" ? 12 : 28)
                    Text {
                        visible: parent.section !== "" && parent.section !== "~"
                        x: 16
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 4
                        text: parent.section
                        font: Theme.small
                        color: Theme.inkTertiary
                    }
                }
                delegate: Rectangle {
                    id: row
                    required property string raw
                    required property string title
                    required property string symbol
                    required property int badge
                    width: sidebarList.width - 16
                    x: 8
                    height: 32
                    radius: 8
                    objectName: "sidebar-" + raw
                    color: root.sidebarNavigation.selection === raw ? Theme.accentSoft : "transparent"
                    // A screen reader offers each entry as a tab it can press.
                    Accessible.role: Accessible.PageTab
                    Accessible.name: title
                    Accessible.selected: root.sidebarNavigation.selection === raw
                    Accessible.onPressAction: root.sidebarNavigation.openItem(row.raw)
                    // The count is made when the entry first has one: most entries never do.
                    property Item badgePill: null
                    onBadgeChanged: makeBadge()
                    Component.onCompleted: makeBadge()
                    function makeBadge() {
                        if (badge > 0 && !badgePill)
                            badgePill = sidebarBadge.createObject(row, {"row": row})
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        SymbolImage {
                            width: 16; height: 16
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: row.symbol
                            color: root.sidebarNavigation.selection === row.raw ? Theme.accent : Theme.inkSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.title
                            font: Theme.body
                            color: Theme.ink
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.sidebarNavigation.openItem(row.raw)
                    }
                }
            }
        }

        Item {
            id: detail
            width: parent.width - sidebar.width - (chatLoader.active ? chatLoader.width : 0)
            height: parent.height
            Accessible.name: "detail-column"
            // Every screen of the column, however deep its page makes it, holds its content to this.
            ColumnEnvironment.readableWidth: 760

            Row {
                id: toolbar
                z: 2
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 10
                anchors.rightMargin: 12
                spacing: 6
                IconButton {
                    icon: "sidebar.left"
                    label: root.layout.sidebarVisible ? qsTr("隐藏边栏") : qsTr("显示边栏")
                    tint: Theme.inkSecondary
                    onClicked: root.openSidebar(!root.layout.sidebarVisible)
                }
                IconButton {
                    objectName: "toolbar-search"
                    icon: "magnifyingglass"
                    label: qsTr("搜索")
                    tint: Theme.inkSecondary
                    // Waits for the search palette, like the menu's search command.
                    enabled: root.searchPalette !== null
                    opacity: enabled ? 1 : 0.4
                    onClicked: root.sidebarNavigation.searching = true
                    HoverHandler { id: searchHover }
                    ToolTip.visible: searchHover.hovered
                    ToolTip.text: root.sidebarNavigation.searchHelp()
                }
                IconButton {
                    objectName: "toolbar-chat"
                    icon: "sparkles"
                    label: qsTr("对话")
                    tint: Theme.accent
                    onClicked: root.navigator.toggleChat()
                    HoverHandler { id: chatHover }
                    ToolTip.visible: chatHover.hovered
                    ToolTip.text: root.navigator.chatPresented ? qsTr("收起对话（Ctrl+0）") : qsTr("和岚朵对话（Ctrl+0）")
                }
            }

            Loader {
                id: rootLoader
                anchors.fill: parent
                visible: root.currentPath.length === 0
                sourceComponent: {
                    const item = root.sidebarNavigation.selection
                    if (item === "home" && root.homeModel)
                        return homeComponent
                    if (item === "goals" && root.goalsModel)
                        return goalsComponent
                    return root.rootScreens[item] || missingRoot
                }
                // Header actions of the screens stay clear of the toolbar, which lies over them.
                Binding {
                    target: rootLoader.item
                    property: "trailingInset"
                    value: root.toolbarInset
                    when: rootLoader.item !== null && rootLoader.item.hasOwnProperty("trailingInset")
                }
                // The entry's own screen is the root of the column: a plain title, no back arrow.
                Binding {
                    // Named only where the page has it: a Binding warns about a missing property even while off.
                    target: rootLoader.item !== null && rootLoader.item.hasOwnProperty("isColumnRoot") ? rootLoader.item : null
                    property: "isColumnRoot"
                    value: true
                    when: rootLoader.item !== null && rootLoader.item.hasOwnProperty("isColumnRoot")
                }
            }
            Loader {
                id: routeLoader
                anchors.fill: parent
                active: root.currentPath.length > 0
                readonly property var route: active ? root.currentPath[root.currentPath.length - 1] : null
                sourceComponent: route ? (root.routeScreens[route.name] || missingRoute) : null
                // Screens that declare `route` receive the one on top, also when only its payload changes.
                Binding {
                    target: routeLoader.item
                    property: "route"
                    value: routeLoader.route
                    when: routeLoader.item !== null && routeLoader.item.hasOwnProperty("route")
                }
                Binding {
                    target: routeLoader.item
                    property: "trailingInset"
                    value: root.toolbarInset
                    when: routeLoader.item !== null && routeLoader.item.hasOwnProperty("trailingInset")
                }
                // A pushed screen leads back, also one that is an entry's root screen elsewhere.
                Binding {
                    // Named only where the page has it: a Binding warns about a missing property even while off.
                    target: routeLoader.item !== null && routeLoader.item.hasOwnProperty("isColumnRoot") ? routeLoader.item : null
                    property: "isColumnRoot"
                    value: false
                    when: routeLoader.item !== null && routeLoader.item.hasOwnProperty("isColumnRoot")
                }
            }

            Rectangle {
                id: toast
                objectName: "toast"
                readonly property bool showing: typeof root.toastMessage === "string"
                // Above every sheet and its dimming (the welcome's too), at the foot of this
                // column: a message said while a sheet is up is seen.
                parent: Overlay.overlay
                z: 1000
                property real bottomMargin: showing ? 28 : 0
                visible: opacity > 0
                opacity: showing ? 1 : 0
                x: detail.mapToItem(parent, (detail.width - width) / 2, 0).x
                y: Math.min(detail.mapToItem(parent, 0, detail.height).y, parent ? parent.height : 0) - height - bottomMargin
                Behavior on opacity { NumberAnimation { duration: 250 } }
                Behavior on bottomMargin { SpringAnimation { spring: 4; damping: 0.4 } }
                width: toastText.implicitWidth + 36
                height: toastText.implicitHeight + 24
                radius: height / 2
                color: Theme.glassFill
                border.color: Theme.glassRim
                Text {
                    id: toastText
                    anchors.centerIn: parent
                    text: toast.showing ? root.toastMessage : ""
                    font: Theme.caption
                    color: Theme.ink
                }
            }
        }

        Loader {
            id: chatLoader
            active: root.chatVisible && root.chatColumn !== null
            width: active ? root.layout.chatWidth(root.width, root.preferredChatWidth, root.layout.sidebarVisible) : 0
            height: parent.height
            sourceComponent: root.chatColumn

            // Dragging the leading edge sets the user's preferred width, kept within 320…520.
            MouseArea {
                objectName: "chat-edge"
                z: 10
                width: 6
                anchors.left: parent.left
                anchors.leftMargin: -3
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                cursorShape: Qt.SplitHCursor
                property real startX: 0
                property real startWidth: 0
                onPressed: (mouse) => {
                    startX = mapToItem(root, mouse.x, 0).x
                    startWidth = chatLoader.width
                }
                onPositionChanged: (mouse) => {
                    if (pressed)
                        root.layout.preferredChatWidth =
                            Math.max(320, Math.min(520, startWidth + startX - mapToItem(root, mouse.x, 0).x))
                }
            }
        }
    }

    // A sidebar entry's count, on its right.
    Component {
        id: sidebarBadge
        Rectangle {
            required property Item row
            objectName: "sidebar-badge"
            visible: row.badge > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 18
            radius: 9
            color: Theme.fill
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: parent.row.badge
                font: Theme.small
                color: Theme.inkSecondary
            }
        }
    }
    Component {
        id: homeComponent
        HomeScreen { model: root.homeModel }
    }
    Component {
        id: goalsComponent
        GoalsScreen { model: root.goalsModel }
    }
    // The palette is made the first time it is asked for, then kept.
    OnDemandLoader {
        wanted: root.sidebarNavigation.searching
        active: made && root.searchPalette !== null
        sourceComponent: ClosableSheet {
            objectName: "search-sheet"
            isPresented: root.sidebarNavigation.searching
            content: root.searchPalette
            onDismissRequested: root.sidebarNavigation.searching = false
        }
    }

    Popup {
        id: welcomeSheet
        objectName: "welcome-sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 520
        height: 680
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: root.welcome !== null && !root.onboarded
        background: Rectangle {
            radius: 22
            color: Theme.surface
            border.color: Theme.line
        }
        // Made in the background: the window shows first, the sheet as soon as it is ready.
        contentItem: Loader {
            id: welcomeContent
            active: welcomeSheet.visible
            asynchronous: true
            sourceComponent: root.welcome
            onLoaded: if (welcomeSheet.opened) ModalFocus.contentChanged(welcomeSheet)
        }
        // What the flow's last step left for after the sheet runs once it has gone.
        onClosed: root.navigator.noteWelcomeClosed()
    }

    // An entry reached through a route before its own screen is part of this window.
    Component {
        id: missingRoot
        DetailScreen {
            title: root.sidebarModel.titleOf(root.sidebarNavigation.selection)
            isColumnRoot: true
        }
    }
    // A route whose screen this window was built without: a titled page with a way back.
    Component {
        id: missingRoute
        DetailScreen {
            title: ""
            onDismiss: root.sidebarNavigation.goBack()
        }
    }
}
