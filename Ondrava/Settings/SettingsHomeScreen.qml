import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Sync
import Ondrava.Settings

// The settings home: seven groups of rows, each editing a setting in place, summing up another
// screen or starting a small action, and a footer about the application and its data.
DetailScreen {
    id: screen
    objectName: "settings-home"

    required property SettingsHomeModel model
    required property UserPreferences settings
    // The desktop rows; the group stays with its appearance row where they are absent.
    property SettingsModel desktop: null
    property AssistSettingsModel assist: null
    property PermissionsMonitor monitor: null
    // The sync screens' services; the key notices show once the window hands them in.
    property SyncScreens syncServices: null
    property DownloadsWatcher downloads: null
    // Rows of later features for the desktop group (the computer-use switch).
    property Component extraDesktopRows: null

    title: qsTr("设置")
    scrollId: "settings"
    // The sidebar's entry shows the home at the column's root; a route to it has a way back.
    isColumnRoot: true
    onDismiss: screen.model.back()

    Column {
        width: parent.width

        Loader {
            width: parent.width
            active: screen.syncServices !== null
            visible: active
            sourceComponent: SyncKeyNotices {
                services: screen.syncServices
                onSignInRequested: screen.model.open("account")
            }
        }
        SectionTitle { text: qsTr("通用") }
        GlassGroup {
            AppearanceRow { settings: screen.settings }
            Hairline { inset: 20 }
            ListRow {
                objectName: "language-row"
                title: qsTr("语言")
                subtitle: qsTr("跟随系统语言，在桌面的「区域与语言」中更改")
                trailing: screen.model.languageTrailing
                chevron: true
                tappable: true
                onTap: screen.model.openLanguageSettings()
            }
            Hairline { inset: 20 }
            ListRow {
                id: regionRow
                objectName: "region-row"
                title: qsTr("地区")
                subtitle: qsTr("决定默认提供哪些证件类型")
                // The whole row opens the choices, not only the label at its end.
                tappable: true
                onTap: regionMenu.popup(regionRow, Math.max(0, regionRow.width - regionMenu.width - 20), regionRow.height - 8)
                trailingContent: Component {
                    Row {
                        objectName: "region-menu"
                        topPadding: 8
                        bottomPadding: 8
                        spacing: 4
                        Text {
                            text: screen.model.regionLabel
                            font: Theme.caption
                            color: Theme.inkSecondary
                        }
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11
                            symbol: "chevron.up.chevron.down"
                            color: Theme.inkTertiary
                        }
                    }
                }
                Menu {
                    id: regionMenu
                    objectName: "region-menu-items"
                    Repeater {
                        model: screen.model.regionOptions
                        MenuItem {
                            required property var modelData
                            objectName: "region-" + (modelData.value === "" ? "auto" : modelData.value)
                            text: modelData.label
                            checkable: true
                            checked: screen.model.region === modelData.value
                            onTriggered: screen.model.selectRegion(modelData.value)
                        }
                    }
                }
            }
        }

        SectionTitle { text: qsTr("AI 与对话") }
        GlassGroup {
            ListRow {
                objectName: "settings-model"
                title: qsTr("模型")
                subtitle: screen.model.modelSubtitle
                trailing: screen.model.modelTrailing
                trailingColor: screen.model.modelKeyed ? Theme.inkSecondary : Theme.danger
                chevron: true
                tappable: true
                onTap: screen.model.open("model")
            }
            Hairline { inset: 20 }
            ToggleRow {
                objectName: "settings-auto-speak"
                title: qsTr("自动朗读回复")
                isOn: screen.settings.autoSpeak
                onToggled: on => screen.settings.autoSpeak = on
            }
            Hairline { inset: 20 }
            ListRow {
                objectName: "settings-ask-command"
                title: qsTr("在终端里问岚朵")
                subtitle: screen.model.askCommand
                trailing: qsTr("复制")
                tappable: true
                onTap: screen.model.copyAskCommand()
            }
        }

        SectionTitle { text: qsTr("提醒与通知") }
        GlassGroup {
            ListRow {
                objectName: "settings-push"
                title: qsTr("主动推送")
                subtitle: screen.model.pushSubtitle
                chevron: true
                tappable: true
                onTap: screen.model.open("push")
            }
        }

        SectionTitle { text: qsTr("隐私与安全") }
        GlassGroup {
            ToggleRow {
                id: vaultLockRow
                objectName: "settings-vault-lock"
                title: qsTr("档案库需要验证身份")
                subtitle: qsTr("打开档案库时使用登录密码验证")
                isOn: screen.settings.vaultLock
                // The switch shows the setting, which turns off only once the owner is verified.
                onToggled: on => {
                    vaultLockRow.isOn = Qt.binding(() => screen.settings.vaultLock)
                    screen.model.setVaultLock(on)
                }
            }
            Hairline { inset: 20 }
            ToggleRow {
                objectName: "settings-usage-stats"
                title: qsTr("匿名使用统计")
                subtitle: qsTr("每天最多发送一次匿名计数（随机 ID、平台、版本），不含任何资料或对话内容")
                isOn: screen.settings.usageStats
                onToggled: on => screen.settings.usageStats = on
            }
        }

        SectionTitle { text: qsTr("同步与数据") }
        GlassGroup {
            ListRow {
                objectName: "account-row"
                title: qsTr("岚朵账号")
                subtitle: screen.model.accountSubtitle
                trailing: screen.model.accountAlert ? qsTr("异常") : undefined
                trailingColor: Theme.danger
                chevron: true
                tappable: true
                onTap: screen.model.open("account")
            }
            Hairline { inset: 20 }
            ListRow {
                objectName: "settings-data"
                title: qsTr("数据")
                subtitle: qsTr("导出、导入与清除（与 Android 版互通）")
                chevron: true
                tappable: true
                onTap: screen.model.open("data")
            }
        }

        SectionTitle { text: qsTr("桌面") }
        GlassGroup {
            Loader {
                width: parent.width
                active: screen.desktop !== null && screen.assist !== null && screen.monitor !== null
                visible: active
                sourceComponent: SettingsRows {
                    model: screen.desktop
                    assist: screen.assist
                    monitor: screen.monitor
                    downloads: screen.downloads
                }
            }
            Hairline { inset: 20; visible: screen.extraDesktopRows !== null }
            Loader {
                width: parent.width
                active: screen.extraDesktopRows !== null
                visible: active
                sourceComponent: screen.extraDesktopRows
            }
        }

        SectionTitle { text: qsTr("关于") }
        GlassGroup {
            ListRow {
                objectName: "settings-check-update"
                title: qsTr("检查更新")
                trailing: screen.model.checking ? qsTr("正在检查…") : screen.model.version
                tappable: true
                onTap: screen.model.checkForUpdates()
            }
        }

        Column {
            objectName: "about-line"
            width: parent.width
            topPadding: 28
            bottomPadding: 12
            spacing: 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.model.aboutLine
                font: Theme.caption
                color: Theme.inkTertiary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.model.dataLine
                font: Theme.small
                color: Theme.inkTertiary
            }
        }
    }
}
