import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Connectors

// The connectors of this device: each with its switch, a permission row while its folder cannot
// be used, and the consent sheet before one is switched on.
DetailScreen {
    id: screen

    required property ConnectorsScreenModel model

    title: qsTr("连接器")
    scrollId: "connectors"
    Component.onCompleted: model.refreshStatus()

    Column {
        width: parent.width
        Text {
            x: 20
            width: parent.width - 40
            bottomPadding: 4
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkSecondary
            text: qsTr("把你已经在用的 App 和数据接给岚朵。打开后，岚朵会在需要时读取，帮你查信息、办事。每个都可以单独开关。")
        }
        SectionTitle { text: qsTr("这台设备") }
        GlassGroup {
            Repeater {
                model: screen.model.connectors
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    Hairline { visible: entry.index > 0; width: parent.width; inset: 20 }
                    ListRow {
                        objectName: "connector-" + entry.modelData.id
                        width: parent.width
                        title: entry.modelData.name
                        subtitle: entry.modelData.summary
                        icon: entry.modelData.icon
                        trailingContent: Component {
                            Switch {
                                objectName: "connector-" + entry.modelData.id + "-toggle"
                                // Shows whether the connector works, not whether it is switched on.
                                checked: entry.modelData.enabled
                                palette.highlight: Theme.accent
                                Accessible.name: entry.modelData.name
                                onToggled: {
                                    const on = checked
                                    checked = Qt.binding(() => entry.modelData.enabled)
                                    screen.model.toggle(entry.modelData.id, on)
                                }
                            }
                        }
                    }
                    Hairline { visible: entry.modelData.needsPermission; width: parent.width; inset: 20 }
                    ListRow {
                        objectName: "connector-" + entry.modelData.id + "-permission"
                        visible: entry.modelData.needsPermission
                        width: parent.width
                        title: qsTr("「%1」权限未开启").arg(entry.modelData.name)
                        subtitle: qsTr("选择岚朵可以读取的文件夹：%1").arg(entry.modelData.folder)
                        trailing: qsTr("去开启")
                        trailingColor: Theme.warning
                        tappable: true
                        onTap: screen.model.openPermission(entry.modelData.id)
                    }
                }
            }
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 8
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkTertiary
            text: qsTr("连接器的设置只保存在这台设备上，不会同步到你的其他设备。读到的内容只在对话需要时发给你选择的模型服务，岚朵的服务器不保存。")
        }
    }

    ClosableSheet {
        objectName: "connector-consent"
        isPresented: screen.model.asking !== ""
        sheetWidth: 480
        onDismissRequested: screen.model.decide(false)
        content: screen.model.asking !== "" ? consentSheet : null
        Component {
            id: consentSheet
            ConnectorConsentSheet {
                name: screen.model.askingConnector ? screen.model.askingConnector.name : ""
                notes: screen.model.askingConnector ? screen.model.askingConnector.privacyNotes : []
                onDecide: accept => screen.model.decide(accept)
            }
        }
    }
}
