import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.QuickAsk
import Ondrava.AutoFill

// The fill panel's content: header with the target, search, notices, the masked candidates and
// the key hints. All state is the controller's; the keys are the controller's too.
Item {
    id: root
    objectName: "autofill"

    property AutoFillController controller: null

    function focusField() { search.forceActiveFocus() }

    Component.onCompleted: focusField()
    Connections {
        target: root.controller
        function onFocusRequested() { root.focusField() }
        function onSelectionChanged() {
            const row = root.controller.visibleModel.indexOf(root.controller.selection)
            if (row >= 0)
                list.positionViewAtIndex(row, ListView.Contain)
        }
    }

    AssistPanelBackground { anchors.fill: parent }

    component NoticeRow: RowLayout {
        property alias symbol: icon.symbol
        property alias text: label.text
        property color tint: Theme.warning
        Layout.fillWidth: true
        Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.bottomMargin: 10
        spacing: 8
        SymbolImage { id: icon; Layout.preferredWidth: 12; Layout.preferredHeight: 12; color: parent.tint }
        Text {
            id: label
            Layout.fillWidth: true
            font: Theme.caption
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
        }
    }

    component KeyHint: Row {
        property string glyph
        property string meaning
        spacing: 4
        Text { text: parent.glyph; font: Theme.small; color: Theme.inkSecondary }
        Text { text: parent.meaning; font: Theme.small; color: Theme.inkTertiary }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18; Layout.rightMargin: 18; Layout.topMargin: 16; Layout.bottomMargin: 12
            spacing: 10

            // Placed by hand: a row layout made while the panel was hidden laid every text at
            // its start, the title and the target over each other.
            Item {
                id: header
                objectName: "autofill-header"
                Layout.fillWidth: true
                implicitHeight: Math.max(15, headerTitle.implicitHeight, showAll.implicitHeight)
                SymbolImage {
                    id: headerIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15; height: 15
                    symbol: "person.text.rectangle"
                    color: Theme.accent
                }
                Text {
                    id: headerTitle
                    objectName: "autofill-title"
                    x: headerIcon.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("表单速填")
                    font: Theme.bodyMedium
                    color: Theme.ink
                }
                Text {
                    objectName: "autofill-target"
                    visible: !!root.controller && root.controller.targetApp !== ""
                    x: headerTitle.x + headerTitle.implicitWidth + 8
                    width: Math.max(0, (showAllButton.visible ? showAllButton.x - 8 : header.width) - x)
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.controller ? qsTr("填入「%1」").arg(root.controller.targetApp) : ""
                    font: Theme.caption
                    color: Theme.inkTertiary
                    elide: Text.ElideRight
                }
                PressStyle {
                    id: showAllButton
                    objectName: "autofill-show-all"
                    visible: !!root.controller && root.controller.numbersOnly
                    x: header.width - width
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: showAll.implicitWidth
                    implicitHeight: showAll.implicitHeight
                    onClicked: root.controller.showAll()
                    Text { id: showAll; text: qsTr("显示全部"); font: Theme.caption; color: Theme.accent }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: searchRow.implicitHeight + 20
                radius: 12
                color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.05)
                RowLayout {
                    id: searchRow
                    anchors.fill: parent
                    anchors.leftMargin: 14; anchors.rightMargin: 14
                    spacing: 10
                    SymbolImage {
                        Layout.preferredWidth: 15; Layout.preferredHeight: 15
                        symbol: "magnifyingglass"
                        color: Theme.inkTertiary
                    }
                    TextField {
                        id: search
                        objectName: "autofill-search"
                        Layout.fillWidth: true
                        font.pixelSize: 17
                        color: Theme.ink
                        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
                        background: null
                        padding: 0
                        text: root.controller ? root.controller.query : ""
                        onTextChanged: if (root.controller && root.controller.query !== text) root.controller.query = text
                        Text {
                            objectName: "autofill-placeholder"
                            visible: search.text.length === 0
                            text: qsTr("搜索：女儿 护照、sfz、妈妈 手机")
                            font.pixelSize: 17
                            color: Theme.inkTertiary
                            elide: Text.ElideRight
                            width: search.width
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "autofill-trust-notice"
            visible: !!root.controller && !root.controller.trusted
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.bottomMargin: 10
            spacing: 8
            SymbolImage { Layout.preferredWidth: 12; Layout.preferredHeight: 12; symbol: "hand.raised"; color: Theme.warning }
            Text {
                Layout.fillWidth: true
                text: qsTr("未开启辅助功能：选中后会复制到剪贴板，由你按 Ctrl+V 粘贴")
                font: Theme.caption
                color: Theme.inkSecondary
                wrapMode: Text.Wrap
            }
            PressStyle {
                objectName: "autofill-open-permissions"
                implicitWidth: openLabel.implicitWidth
                implicitHeight: openLabel.implicitHeight
                onClicked: root.controller.openPermissions()
                Text { id: openLabel; text: qsTr("去开启"); font: Theme.caption; color: Theme.accent }
            }
        }
        NoticeRow {
            objectName: "autofill-secure-notice"
            visible: !!root.controller && root.controller.targetIsSecure
            symbol: "lock.fill"
            text: qsTr("当前是密码输入框，岚朵不会往里填内容")
        }
        NoticeRow {
            objectName: "autofill-owner-notice"
            visible: !!root.controller && root.controller.ownerCheckError !== ""
            symbol: "lock.fill"
            text: root.controller ? root.controller.ownerCheckError : ""
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16; Layout.rightMargin: 16
            implicitHeight: 1
            color: Theme.line
            opacity: 0.5
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "autofill-empty"
                visible: list.count === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: 60
                width: parent.width - 60
                spacing: 8
                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 26; height: 26
                    symbol: "tray"
                    color: Theme.inkTertiary
                }
                Text {
                    objectName: "autofill-empty-text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font: Theme.caption
                    color: Theme.inkSecondary
                    text: !root.controller ? ""
                        : root.controller.loading ? qsTr("正在读取档案…")
                        : root.controller.hasItems ? qsTr("没有匹配的内容")
                        : qsTr("档案里还没有证件或联系方式。先在「档案库」「亲友」里添加。")
                }
            }

            ListView {
                id: list
                objectName: "autofill-list"
                anchors.fill: parent
                anchors.leftMargin: 10; anchors.rightMargin: 10
                topMargin: 8; bottomMargin: 8
                spacing: 2
                clip: true
                model: root.controller ? root.controller.visibleModel : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                // Only the rows in view are made: a keystroke never builds rows off screen.
                cacheBuffer: 0
                // One height for every row, known without laying a row out.
                readonly property real textHeight: bodyMetrics.height + 2 + captionMetrics.height
                readonly property real rowHeight: Math.max(48, Math.ceil(textHeight) + 16)
                FontMetrics { id: bodyMetrics; font: Theme.body }
                FontMetrics { id: captionMetrics; font: Theme.caption }

                // A row is a few plain items at fixed places, of one height for the whole list: a
                // keystroke that changes the rows in view lays out only their texts again.
                delegate: Item {
                    id: row
                    required property string itemId
                    required property string headline
                    required property string subline
                    required property string masked
                    required property string symbol
                    readonly property bool selected: !!root.controller && root.controller.selection === itemId

                    objectName: "autofill-item-" + itemId
                    width: ListView.view.width
                    height: list.rowHeight
                    scale: press.pressed ? 0.95 : 1
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: headline
                    Accessible.onPressAction: activate()
                    Keys.onSpacePressed: activate()

                    function activate() {
                        root.controller.selection = itemId
                        root.controller.fill(itemId)
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                             : press.containsMouse ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.05) : "transparent"
                    }
                    Rectangle {
                        id: badge
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32; height: 32
                        radius: 16
                        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                                            : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.08)
                        SymbolImage {
                            anchors.centerIn: parent
                            width: 15; height: 15
                            symbol: row.symbol
                            color: row.selected ? Theme.accent : Theme.inkSecondary
                        }
                    }
                    Text {
                        x: badge.x + badge.width + 12
                        y: (row.height - list.textHeight) / 2
                        width: maskedText.x - 12 - x
                        text: row.headline
                        textFormat: Text.PlainText
                        font: Theme.body
                        color: Theme.ink
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        x: badge.x + badge.width + 12
                        y: (row.height - list.textHeight) / 2 + bodyMetrics.height + 2
                        width: maskedText.x - 12 - x
                        text: row.subline
                        textFormat: Text.PlainText
                        font: Theme.caption
                        color: Theme.inkTertiary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        id: maskedText
                        objectName: "autofill-masked"
                        x: returnMark.x - (row.selected ? 12 : 0) - width
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 180)
                        text: row.masked
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        font.family: "monospace"
                        color: Theme.inkSecondary
                        elide: Text.ElideRight
                    }
                    SymbolImage {
                        id: returnMark
                        objectName: "autofill-return"
                        visible: row.selected
                        x: row.width - 10 - (visible ? width : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11
                        symbol: "return"
                        color: Theme.inkTertiary
                    }
                    MouseArea {
                        id: press
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.activate()
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 22
            color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.03)
            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 20; anchors.rightMargin: 20
                spacing: 14
                KeyHint { glyph: "↩"; meaning: qsTr("验证后填入") }
                KeyHint { glyph: "↑↓"; meaning: qsTr("选择") }
                KeyHint { glyph: "Esc"; meaning: qsTr("关闭") }
                Item { Layout.fillWidth: true }
                BusyIndicator {
                    objectName: "autofill-working"
                    visible: !!root.controller && root.controller.working
                    running: visible
                    Layout.preferredWidth: 16; Layout.preferredHeight: 16
                }
                Text {
                    text: qsTr("完整号码只在这台电脑上使用，不会发给 AI")
                    font: Theme.small
                    color: Theme.inkTertiary
                }
            }
        }
    }
}
