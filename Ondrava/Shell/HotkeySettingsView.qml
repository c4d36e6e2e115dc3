import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Shell

// The hotkey sheet: every feature by group with its switch, combination recorder, reset and
// error line, and the note that keys work only while the program runs.
Rectangle {
    id: root
    objectName: "hotkey-settings-view"

    required property HotkeySettingsModel model
    signal done()

    implicitWidth: 620
    implicitHeight: 640
    color: Theme.canvas

    Component.onDestruction: root.model.stopRecording()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.topMargin: 20; Layout.bottomMargin: 12
            Text { text: qsTr("快捷键"); font: Theme.title; color: Theme.ink }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "hotkeys-reset-all"
                text: qsTr("全部恢复默认")
                font: Theme.caption; color: Theme.inkSecondary
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.model.resetAll()
                TapHandler { onTapped: root.model.resetAll() }
            }
            Text {
                objectName: "hotkeys-done"
                Layout.leftMargin: 12
                text: qsTr("完成")
                font: Theme.bodyMedium; color: Theme.accent
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.done()
                TapHandler { onTapped: root.done() }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            Column {
                width: parent.width
                spacing: 0

                Repeater {
                    model: root.model.sections
                    delegate: Column {
                        id: section
                        required property var modelData
                        width: parent.width
                        SectionTitle { width: parent.width; text: section.modelData.title }
                        GlassGroup {
                            x: 16
                            width: parent.width - 32
                            Repeater {
                                model: section.modelData.features
                                delegate: Column {
                                    id: entry
                                    required property var modelData
                                    required property int index
                                    width: parent ? parent.width : 0
                                    Hairline { inset: 56; visible: entry.index > 0; width: parent.width }
                                    HotkeyRow { width: parent.width; feature: entry.modelData; model: root.model }
                                }
                            }
                        }
                    }
                }

                Column {
                    width: parent.width
                    topPadding: 16; bottomPadding: 24; leftPadding: 20; rightPadding: 20
                    spacing: 8
                    Text {
                        width: parent.width - 40
                        wrapMode: Text.Wrap
                        text: qsTr("快捷键只在岚朵运行时有效：关掉主窗口后岚朵仍在后台运行，退出后就不再响应。按下录制按钮后输入新的组合，按 ⌫ 清除，按 Esc 取消。")
                        font: Theme.caption; color: Theme.inkTertiary
                    }
                    Text {
                        objectName: "hotkeys-login-item"
                        visible: !root.model.loginItem
                        text: qsTr("开启「登录时启动」，开机后快捷键就能用")
                        font: Theme.caption; color: Theme.accent
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: root.model.enableLoginItem()
                        TapHandler { onTapped: root.model.enableLoginItem() }
                    }
                }
            }
        }
    }

    component HotkeyRow: Column {
        id: row
        property var feature
        property HotkeySettingsModel model
        readonly property bool recording: model.recording === feature.id
        objectName: "hotkey-row-" + feature.id
        spacing: 6
        topPadding: 12; bottomPadding: 12; leftPadding: 20; rightPadding: 20

        RowLayout {
            width: row.width - 40
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 28; Layout.preferredHeight: 28
                radius: 8
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                SymbolImage { anchors.centerIn: parent; width: 15; height: 15; symbol: row.feature.icon; color: Theme.accent }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: row.feature.title; font: Theme.body; color: Theme.ink; elide: Text.ElideRight }
                Text {
                    Layout.fillWidth: true
                    text: row.feature.subtitle; font: Theme.caption; color: Theme.inkSecondary
                    elide: Text.ElideRight; maximumLineCount: 1
                }
            }
            Text {
                objectName: "hotkey-reset-" + row.feature.id
                visible: row.feature.customized
                text: qsTr("恢复默认")
                font: Theme.caption; color: Theme.inkSecondary
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("%1：恢复默认").arg(row.feature.title)
                Accessible.onPressAction: row.model.resetToDefault(row.feature.id)
                TapHandler { onTapped: row.model.resetToDefault(row.feature.id) }
            }
            Rectangle {
                id: recorder
                objectName: "hotkey-recorder-" + row.feature.id
                enabled: row.feature.enabled
                opacity: enabled ? 1 : 0.4
                focus: row.recording
                implicitWidth: Math.max(84, label.implicitWidth + 20)
                implicitHeight: label.implicitHeight + 12
                radius: 8
                color: row.recording ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                                     : Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.06)
                border.width: 1
                border.color: row.recording ? Theme.accent : "transparent"
                onFocusChanged: if (!focus && row.recording) row.model.stopRecording()
                function toggleRecording() {
                    if (row.recording) {
                        row.model.stopRecording()
                    } else {
                        row.model.startRecording(row.feature.id)
                        recorder.forceActiveFocus()
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("%1的快捷键").arg(row.feature.title)
                Accessible.description: label.text
                Accessible.onPressAction: if (enabled) toggleRecording()
                Text {
                    id: label
                    objectName: "hotkey-combo-" + row.feature.id
                    anchors.centerIn: parent
                    text: row.recording ? qsTr("按下新组合…") : row.feature.combo !== "" ? row.feature.combo : qsTr("未设置")
                    font.pixelSize: 13; font.weight: Font.Medium
                    color: row.recording ? Theme.accent : row.feature.combo === "" ? Theme.inkTertiary : Theme.ink
                }
                TapHandler { onTapped: recorder.toggleRecording() }
                // While recording every key is the recorder's, Escape and the sheet's keys included.
                Keys.onShortcutOverride: event => event.accepted = row.recording
                Keys.onPressed: event => {
                    if (!row.recording)
                        return
                    event.accepted = true
                    row.model.recordKey(event.key, event.modifiers, 0)
                }
            }
            Switch {
                objectName: "hotkey-toggle-" + row.feature.id
                checked: row.feature.enabled
                Accessible.name: qsTr("启用%1").arg(row.feature.title)
                onToggled: row.model.setEnabled(row.feature.id, checked)
            }
        }
        Text {
            objectName: "hotkey-error-" + row.feature.id
            visible: row.feature.error !== ""
            leftPadding: 40
            width: row.width - 40
            wrapMode: Text.Wrap
            text: row.feature.error
            font: Theme.caption; color: Theme.danger
        }
    }
}
