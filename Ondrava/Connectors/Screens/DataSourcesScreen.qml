import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// This device's data sources: health summaries from the phone and calendar reading, with its
// consent before it is first switched on and a permission row while the folder cannot be read.
DetailScreen {
    id: screen

    required property var model   // DataSourcesScreenModel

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
        SectionTitle { text: qsTr("健康") }
        GlassGroup {
            ListRow {
                objectName: "source-health"
                width: parent.width
                title: qsTr("Apple 健康")
                subtitle: screen.model.healthSubtitle
            }
        }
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
}
