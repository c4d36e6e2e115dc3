import QtQuick
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Settings

// What arrives as notifications, the two proactive switches, the desktop's permissions and a
// manual check.
DetailScreen {
    id: screen
    objectName: "push-screen"

    required property PushScreenModel model
    required property UserPreferences settings

    title: qsTr("主动推送")
    scrollId: "push"
    onDismiss: screen.model.back()

    Column {
        width: parent.width
        Text {
            x: 20
            width: parent.width - 40
            bottomPadding: 4
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkSecondary
            text: qsTr("证件、生日和提醒会提前排进系统通知，到点准时弹出。简报和关怀需要岚朵先想好内容：每次打开岚朵或定时刷新时生成，排在早上 9 点和晚上 8 点；关怀只在你心情持续低落、预算告急或目标逾期时才会出现，每天最多一次。")
        }
        SectionTitle { text: qsTr("推送内容") }
        ToggleRow {
            objectName: "push-briefing"
            title: qsTr("每日简报")
            subtitle: qsTr("早上 9 点")
            isOn: screen.settings.pushBriefing
            onToggled: on => screen.settings.pushBriefing = on
        }
        Hairline { inset: 20 }
        ToggleRow {
            objectName: "push-care"
            title: qsTr("主动关怀")
            subtitle: qsTr("心情持续低落、预算告急、目标逾期时晚上提醒你")
            isOn: screen.settings.proactiveCare
            onToggled: on => screen.settings.proactiveCare = on
        }
        Hairline { inset: 20 }
        ListRow {
            title: qsTr("证件、生日与提醒")
            subtitle: qsTr("始终开启，可在各卡片中管理")
            trailing: qsTr("开启")
        }
        SectionTitle { text: qsTr("系统权限") }
        ListRow {
            objectName: "push-notifications"
            title: qsTr("通知")
            subtitle: screen.model.notificationsAllowed ? qsTr("已允许") : qsTr("未允许，你将收不到任何推送")
            trailing: screen.model.notificationsAllowed ? qsTr("正常") : qsTr("去开启")
            trailingColor: screen.model.notificationsAllowed ? Theme.inkSecondary : Theme.danger
            tappable: true
            onTap: screen.model.openNotificationSettings()
        }
        Hairline { inset: 20 }
        ListRow {
            objectName: "push-alarms"
            title: qsTr("闹钟")
            subtitle: screen.model.alarmsAllowed ? qsTr("可以替你设置闹钟") : qsTr("通知服务可用后才能替你设闹钟")
            trailing: screen.model.alarmsAllowed ? qsTr("正常") : qsTr("去开启")
            trailingColor: screen.model.alarmsAllowed ? Theme.inkSecondary : Theme.warning
            tappable: true
            onTap: screen.model.requestAlarms()
        }
        Hairline { inset: 20 }
        ListRow {
            objectName: "push-login-item"
            title: qsTr("登录时启动")
            subtitle: qsTr("保持岚朵在后台运行，简报与关怀会更准时")
            trailing: screen.model.startsAtLogin ? qsTr("已开启") : qsTr("去设置")
            trailingColor: screen.model.startsAtLogin ? Theme.inkSecondary : Theme.warning
            tappable: !screen.model.startsAtLogin
            // The switch sits in the desktop group of the settings home.
            onTap: screen.model.back()
        }
        SectionTitle { text: qsTr("现在试试") }
        Column {
            x: 20
            width: parent.width - 40
            spacing: 10
            PillButton {
                objectName: "push-check"
                text: screen.model.running ? qsTr("正在检查…") : qsTr("立即检查一次")
                primary: false
                enabled: !screen.model.running
                onClicked: screen.model.check()
            }
            Text {
                objectName: "push-result"
                visible: screen.model.result !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: screen.model.result
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
    }
}
