import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Ondrava.Kit
import Ondrava.Connectors

// This device's data sources: calendar reading, with its consent before it is first switched
// on and a permission row while the folder cannot be read, and the bill import.
DetailScreen {
    id: screen

    required property DataSourcesScreenModel model

    title: qsTr("数据来源")
    scrollId: "data-sources"
    Component.onCompleted: model.appear()

    Column {
        width: parent.width
        Text {
            x: 20
            width: parent.width - 40
            bottomPadding: 4
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkSecondary
            text: qsTr("打开后，岚朵会在本机读取这些数据，整理成简短的汇总，回答和提醒时就能结合你的作息与身体状况。都是只读，不会改动原来的数据。")
        }
        // No health row: health summaries come from the phone application, which this desktop
        // has no counterpart of, so there is nothing to switch on here.
        SectionTitle { text: qsTr("日历") }
        GlassGroup {
            ListRow {
                objectName: "source-calendar"
                width: parent.width
                title: qsTr("读取日历")
                subtitle: screen.model.calendarSubtitle
                trailingContent: Component {
                    Switch {
                        objectName: "source-calendar-toggle"
                        checked: screen.model.calendarOn
                        palette.highlight: Theme.accent
                        Accessible.name: qsTr("读取日历")
                        onToggled: {
                            const on = checked
                            checked = Qt.binding(() => screen.model.calendarOn)
                            screen.model.toggleCalendar(on)
                        }
                    }
                }
            }
            Hairline { visible: screen.model.showsPermissionRow; width: parent.width; inset: 20 }
            ListRow {
                objectName: "source-calendar-permission"
                visible: screen.model.showsPermissionRow
                width: parent.width
                title: qsTr("日历权限未开启")
                subtitle: qsTr("选择岚朵可以读取的日历文件夹：%1").arg(screen.model.folder)
                trailing: qsTr("去开启")
                trailingColor: Theme.warning
                tappable: true
                onTap: screen.model.openPermission()
            }
        }
        Field {
            objectName: "source-calendar-own-address"
            x: 20
            width: parent.width - 40
            topPadding: 12
            label: qsTr("我的邮箱（日历里的我）")
            placeholder: qsTr("如 me@example.com，多个用逗号分开")
            text: screen.model.ownAddress
            onTextChanged: screen.model.ownAddress = text
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 6
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkTertiary
            text: qsTr("你拒绝了的会议不会交给模型服务。登录账号的邮箱和以邮箱命名的日历会自动认出，其他邮箱填在这里。")
        }
        SectionTitle { visible: screen.model.canImportBill; text: qsTr("账单") }
        GlassGroup {
            visible: screen.model.canImportBill
            ListRow {
                objectName: "source-import-bill"
                width: parent.width
                title: qsTr("导入支付宝 / 微信账单")
                subtitle: qsTr("选择导出的 CSV、XLSX 或压缩包，预览后记进记账")
                chevron: true
                tappable: true
                onTap: billPicker.choose()
            }
        }
        Text {
            visible: screen.model.canImportBill
            x: 20
            width: parent.width - 40
            topPadding: 6
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkTertiary
            text: qsTr("支付宝：我的 → 账单 → 右上角“…” → 开具交易流水证明 → 用于个人对账。微信：我 → 服务 → 钱包 → 账单 → 常见问题 → 下载账单 → 用于个人对账。账单会发到你的邮箱，在邮件里分享给岚朵，或存到“文件”后在这里选择。")
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 8
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkTertiary
            text: qsTr("数据只在这台设备上读取和汇总。对话时，健康数据只把汇总（例如“近 7 天日均步数”）发给你选择的模型服务，不发原始记录；日历则会把日程的标题、时间和地点发给模型服务。健康汇总保存在本机，开启多设备同步时加密同步到你的其他设备；日历不保存、不同步。随时可以关闭。")
        }
    }

    ClosableSheet {
        objectName: "source-calendar-consent"
        isPresented: screen.model.consenting
        sheetWidth: 480
        onDismissRequested: screen.model.decide(false)
        content: screen.model.consenting ? consentSheet : null
        Component {
            id: consentSheet
            ConnectorConsentSheet {
                name: qsTr("日历")
                notes: screen.model.calendarNotes
                onDecide: accept => screen.model.decide(accept)
            }
        }
    }

    FileChooser {
        id: billPicker
        objectName: "bill-file-dialog"
        title: qsTr("选择账单文件")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("账单") + " (*.csv *.zip *.xlsx *.txt)"]
        onChosen: files => {
            if (!screen.model.importBill(files[0]))
                Toaster.show(qsTr("文件读取失败"))
        }
    }
}
