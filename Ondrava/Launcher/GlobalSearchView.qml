import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Launcher

// The search over the user's records and chats: a field, the hit list and the key hints.
Item {
    id: root

    property GlobalSearchModel model: null
    // In a floating panel the view draws its own backdrop.
    property bool floating: false

    signal closeRequested()

    function focusField() { field.forceActiveFocus() }
    // Each showing starts a new search: the main window's sheet opens empty; the floating
    // panel keeps the last query selected, so typing replaces it.
    function shown() {
        if (!root.floating && root.model)
            root.model.query = ""
        focusField()
        field.selectAll()
    }

    // Whether the user sees the search: the floating panel hides its window, the sheet the view.
    // The model keeps the records' keys only while some view is seen.
    readonly property bool inSight: root.model !== null
                                    && (root.floating ? root.Window.window !== null && root.Window.window.visible
                                                      : root.visible)
    property bool toldInSight: false
    function tellInSight(seen) {
        if (seen === root.toldInSight || !root.model)
            return
        root.toldInSight = seen
        root.model.setViewShown(seen)
    }
    onInSightChanged: tellInSight(inSight)
    Component.onCompleted: {
        shown()
        tellInSight(inSight)
    }
    Component.onDestruction: tellInSight(false)
    onVisibleChanged: if (visible) shown()
    // The floating panel hides its window, not the view. Each showing of the window counts: its
    // activation does not, as a hidden panel can stay the active window where no window manager
    // hands the focus back.
    Connections {
        target: root.floating ? root.Window.window : null
        function onVisibleChanged() { if (root.Window.window.visible) root.shown() }
    }

    Connections {
        target: root.model
        function onCloseRequested() { root.closeRequested() }
        function onSelectedChanged() {
            if (root.model.selected >= 0 && root.model.selected < list.count)
                list.positionViewAtIndex(root.model.selected, ListView.Contain)
        }
    }

    AssistPanelBackground {
        anchors.fill: parent
        visible: root.floating
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 10

            SymbolImage {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                symbol: "magnifyingglass"
                color: Theme.inkSecondary
            }
            TextField {
                id: field
                objectName: "search-field"
                Layout.fillWidth: true
                placeholderText: qsTr("搜索档案、亲友、提醒、记忆和对话，支持拼音和首字母")
                font.pixelSize: 19
                color: Theme.ink
                background: null
                text: root.model ? root.model.query : ""
                onTextEdited: if (root.model) root.model.query = text
                onAccepted: if (root.model) root.model.activate()
                Keys.onDownPressed: if (root.model) root.model.moveDown()
                Keys.onUpPressed: if (root.model) root.model.moveUp()
                Keys.onEscapePressed: root.closeRequested()
            }
            HoverIconButton {
                objectName: "search-clear"
                visible: field.text !== ""
                systemName: "xmark.circle.fill"
                size: 24
                onClicked: { if (root.model) root.model.query = ""; field.forceActiveFocus() }
            }
        }

        Hairline { Layout.fillWidth: true; opacity: 0.5 }

        ListView {
            id: list
            objectName: "search-results"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 6
            bottomMargin: 6
            spacing: 2
            model: root.model
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            header: Text {
                width: list.width
                visible: height > 0
                height: text === "" ? 0 : implicitHeight
                padding: 18
                topPadding: root.model && root.model.query !== "" ? 14 : 18
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.inkTertiary
                objectName: "search-hint"
                text: !root.model ? ""
                      : root.model.query === "" ? qsTr("输入关键字，比如「护照」「妈妈」「hz」「体检」")
                      : root.model.count === 1 ? qsTr("没有找到「%1」，可以直接问岚朵").arg(root.model.query)
                      : ""
            }

            delegate: Column {
                id: row
                required property int index
                required property string hitId
                required property string icon
                required property string title
                required property string subtitle
                required property string sectionHeader
                required property bool dividerBefore
                required property bool isSelected
                width: list.width

                Text {
                    visible: row.sectionHeader !== ""
                    leftPadding: 18; rightPadding: 18; topPadding: 10; bottomPadding: 4
                    text: row.sectionHeader
                    font: Theme.small
                    color: Theme.inkTertiary
                }
                Item {
                    visible: row.dividerBefore
                    width: parent.width; height: 9
                    Hairline { anchors.centerIn: parent; width: parent.width - 24; opacity: 0.4 }
                }
                Rectangle {
                    objectName: "search-hit-" + row.hitId
                    x: 6
                    width: parent.width - 12
                    height: content.implicitHeight + 16
                    radius: 10
                    color: row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: row.title
                    Accessible.onPressAction: root.model.openAt(row.index)

                    RowLayout {
                        id: content
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12
                        SymbolImage {
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 18
                            symbol: row.icon
                            color: Theme.accent
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                width: parent.width
                                text: row.title
                                font: Theme.body
                                color: Theme.ink
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                width: parent.width
                                visible: row.subtitle !== ""
                                text: row.subtitle
                                font: Theme.caption
                                color: Theme.inkSecondary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        SymbolImage {
                            visible: row.isSelected
                            Layout.preferredWidth: 12
                            Layout.preferredHeight: 12
                            symbol: "return"
                            color: Theme.inkTertiary
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: root.model.selected = row.index
                        onClicked: root.model.openAt(row.index)
                    }
                }
            }
        }

        Hairline { Layout.fillWidth: true; opacity: 0.5 }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 9
            Layout.bottomMargin: 9
            spacing: 14
            Repeater {
                model: [["return", qsTr("打开")], ["arrow.up.arrow.down", qsTr("选择")], ["escape", qsTr("关闭")]]
                Row {
                    required property var modelData
                    spacing: 4
                    SymbolImage { width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter; symbol: modelData[0]; color: Theme.inkSecondary }
                    Text { text: modelData[1]; font: Theme.small; color: Theme.inkSecondary }
                }
            }
            Item { Layout.fillWidth: true }
            Text { text: qsTr("证件号只显示尾号"); font: Theme.small; color: Theme.inkTertiary }
        }
    }
}
