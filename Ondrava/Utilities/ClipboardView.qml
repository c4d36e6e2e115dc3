import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.Utilities

// The clipboard history: recording switch and clear, a search field that holds the keyboard,
// the entries (pinned first) with a preview of the selected one, and the keyboard hints.
Item {
    id: root
    objectName: "clipboard-view"

    required property ClipboardStore store
    // Set by the floating panel, whose close button and backdrop the view then shows.
    property bool floating: false
    signal closeRequested()
    property real trailingInset: 0
    readonly property alias list: listModel

    implicitWidth: 760
    implicitHeight: 560

    ClipboardViewModel {
        id: listModel
        store: root.store
        onSelectedChanged: {
            if (listModel.selected >= 0 && listModel.selected < listModel.count)
                entries.positionViewAtIndex(listModel.selected, ListView.Contain)
        }
    }

    Component.onCompleted: {
        search.forceActiveFocus()
        listModel.selected = 0
        root.store.start()
    }
    onVisibleChanged: if (visible) { search.forceActiveFocus(); listModel.selected = 0; root.store.start() }

    function pasteSelected() {
        if (listModel.selected < 0 || listModel.selected >= listModel.count)
            return
        if (root.floating)
            root.closeRequested()
        listModel.pasteSelected(root.floating)
    }
    function pasteShown() {
        const id = listModel.preview.id
        listModel.paste(id, root.floating)
        if (root.floating)
            root.closeRequested()
    }
    function askShown() {
        const id = listModel.preview.id
        if (root.floating)
            root.closeRequested()
        listModel.askAssistant(id)
    }

    AmbientBackground {
        visible: !root.floating
    }
    AssistPanelBackground {
        anchors.fill: parent
        visible: root.floating
    }

    Column {
        anchors.fill: parent
        spacing: 0

        ToolHeader {
            id: header
            width: parent.width
            icon: "doc.on.clipboard"
            title: qsTr("剪贴板历史")
            closable: root.floating
            onCloseRequested: root.closeRequested()

            Switch {
                objectName: "clipboard-enabled"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("记录")
                font.pixelSize: 13
                checked: root.store.enabled
                onToggled: root.store.enabled = checked
            }
            Text {
                objectName: "clipboard-clear"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("清空")
                font.pixelSize: 13
                color: Theme.muted
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: listModel.clear()
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: listModel.clear()
                }
            }
            Item { width: root.trailingInset; height: 1 }
        }

        Item {
            id: searchBar
            width: parent.width
            height: 44
            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 4
                radius: 10
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.05)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    SymbolImage {
                        width: 15; height: 15
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "magnifyingglass"
                        color: Theme.faint
                    }
                    TextField {
                        id: search
                        objectName: "clipboard-search"
                        width: parent.width - 23
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: qsTr("搜索复制过的内容")
                        font.pixelSize: 15
                        color: Theme.ink
                        background: null
                        text: listModel.query
                        onTextEdited: listModel.query = text
                        onAccepted: root.pasteSelected()
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Down) {
                                listModel.moveDown()
                                event.accepted = true
                            } else if (event.key === Qt.Key_Up) {
                                listModel.moveUp()
                                event.accepted = true
                            } else if (event.key === Qt.Key_Escape) {
                                if (root.floating)
                                    root.closeRequested()
                                event.accepted = true
                            } else if (event.key === Qt.Key_P && (event.modifiers & Qt.ControlModifier)) {
                                event.accepted = listModel.togglePinSelected()
                            } else if (event.key === Qt.Key_Backspace && search.text.length === 0) {
                                event.accepted = listModel.deleteSelected()
                            }
                        }
                    }
                }
            }
        }

        Row {
            id: content
            width: parent.width
            height: parent.height - header.height - searchBar.height - footer.height - 1
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            spacing: 12

            ListView {
                id: entries
                objectName: "clipboard-list"
                width: content.width - 24 - (previewPane.visible ? previewPane.width + content.spacing : 0)
                height: content.height - 8
                clip: true
                spacing: 2
                topMargin: 6
                bottomMargin: 6
                model: listModel
                ScrollBar.vertical: ScrollBar {}
                header: Item {
                    width: entries.width
                    height: emptyMessage.visible ? emptyMessage.implicitHeight : 0
                    Text {
                        id: emptyMessage
                        objectName: "clipboard-empty"
                        visible: listModel.count === 0
                        width: parent.width
                        padding: 20
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: listModel.emptyText
                        font.pixelSize: 13
                        color: Theme.faint
                    }
                }
                delegate: Item {
                    id: row
                    objectName: "clip-row"
                    required property int index
                    required property string itemId
                    required property string symbol
                    required property string preview
                    required property bool pinned
                    required property string dateText
                    readonly property bool isSelected: index === listModel.selected
                    width: entries.width
                    height: rowContent.implicitHeight + 16
                    Accessible.role: Accessible.ListItem
                    Accessible.name: preview

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                                              : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b,
                                                        rowMouse.containsMouse ? 0.05 : 0)
                    }
                    Row {
                        id: rowContent
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        SymbolImage {
                            width: 18; height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: row.symbol
                            color: Theme.accent
                        }
                        Text {
                            width: parent.width - 28 - pin.width - date.implicitWidth - 3 * parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.preview
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            color: Theme.ink
                        }
                        SymbolImage {
                            id: pin
                            visible: row.pinned
                            width: row.pinned ? 10 : 0; height: 10
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "pin.fill"
                            color: Theme.accent
                        }
                        Text {
                            id: date
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.dateText
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.faint
                        }
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: listModel.selected = row.index
                        onDoubleClicked: { listModel.selected = row.index; root.pasteSelected() }
                    }
                }
            }

            Rectangle {
                id: previewPane
                objectName: "clipboard-preview"
                visible: listModel.hasPreview
                width: 290
                height: content.height - 8
                radius: 14
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.035)
                readonly property var entry: listModel.preview

                Column {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    ScrollView {
                        id: body
                        width: parent.width
                        height: parent.height - info.height - actions.height - 2 * parent.spacing
                        clip: true
                        Image {
                            visible: previewPane.entry.kind === "image" && status === Image.Ready
                            width: body.width
                            height: visible ? body.height : 0
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: previewPane.entry.kind === "image" ? (previewPane.entry.image || "") : ""
                        }
                        TextEdit {
                            objectName: "clipboard-preview-text"
                            visible: previewPane.entry.kind !== "image"
                            width: body.width
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: previewPane.entry.text || ""
                            font.pixelSize: 12
                            font.family: previewPane.entry.kind === "text" ? Qt.application.font.family
                                                                          : Theme.monospaceFamily
                            color: Theme.ink
                        }
                    }
                    Text {
                        id: info
                        objectName: "clipboard-info"
                        width: parent.width
                        elide: Text.ElideRight
                        text: previewPane.entry.info || ""
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.faint
                    }
                    Flow {
                        id: actions
                        width: parent.width
                        spacing: 8
                        Repeater {
                            // In the main window this program is in front: the entry is copied
                            // for the user to paste elsewhere.
                            model: previewPane.visible ? [
                                { name: "clipboard-paste", title: root.floating ? qsTr("粘贴") : qsTr("复制"), shown: true },
                                { name: "clipboard-pin", title: previewPane.entry.pinned ? qsTr("取消置顶") : qsTr("置顶"), shown: true },
                                { name: "clipboard-ask", title: qsTr("发给岚朵"), shown: previewPane.entry.canAsk },
                                { name: "clipboard-exclude", title: qsTr("不记录此 App"), shown: previewPane.entry.canExclude }
                            ].filter(a => a.shown) : []
                            delegate: Rectangle {
                                id: action
                                required property var modelData
                                objectName: modelData.name
                                width: label.implicitWidth + 16
                                height: label.implicitHeight + 8
                                radius: height / 2
                                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                                Accessible.role: Accessible.Button
                                Accessible.name: modelData.title
                                Accessible.onPressAction: run()
                                function run() {
                                    const id = previewPane.entry.id
                                    if (modelData.name === "clipboard-paste")
                                        root.pasteShown()
                                    else if (modelData.name === "clipboard-pin")
                                        listModel.togglePin(id)
                                    else if (modelData.name === "clipboard-ask")
                                        root.askShown()
                                    else
                                        listModel.excludeSource(id)
                                }
                                Text {
                                    id: label
                                    anchors.centerIn: parent
                                    text: modelData.title
                                    font.pixelSize: 13
                                    color: Theme.accent
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: action.run()
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
            opacity: 0.5
        }

        Item {
            id: footer
            width: parent.width
            height: footerRow.implicitHeight + 18
            Row {
                id: footerRow
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Repeater {
                    model: [{ title: root.floating ? qsTr("粘贴") : qsTr("复制"), symbol: "return" }, { title: qsTr("置顶"), symbol: "command" },
                            { title: qsTr("删除"), symbol: "delete.left" }]
                    delegate: Row {
                        required property var modelData
                        spacing: 4
                        SymbolImage {
                            width: 11; height: 11
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: modelData.symbol
                            color: Theme.muted
                        }
                        Text {
                            text: modelData.title
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Theme.muted
                        }
                    }
                }
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("只保存在这台电脑 · 不同步 · 跳过密码")
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.faint
            }
        }
    }
}
