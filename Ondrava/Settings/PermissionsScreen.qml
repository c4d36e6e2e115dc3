import QtQuick
import Ondrava.Kit
import Ondrava.Settings

// Tool by tool: run without asking, ask first, or never use it.
DetailScreen {
    id: screen
    objectName: "permissions-screen"

    required property PermissionsScreenModel model

    title: qsTr("权限中心")
    scrollId: "permissions"
    onDismiss: screen.model.back()

    Column {
        width: parent.width
        Text {
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.inkSecondary
            text: qsTr("自动：直接执行；询问：每次先弹出确认卡片；禁止：它不会使用这项能力。对外动作最终都停在系统界面，由你亲手完成。")
        }
        Repeater {
            model: screen.model.groups
            delegate: Column {
                id: group
                required property var modelData
                width: parent ? parent.width : 0
                SectionTitle { text: group.modelData.heading }
                Repeater {
                    model: group.modelData.rows
                    delegate: Item {
                        id: toolRow
                        required property var modelData
                        objectName: "permission-" + modelData.name
                        width: group.width
                        height: Math.max(toolTitle.implicitHeight, policy.implicitHeight) + 12
                        Text {
                            id: toolTitle
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 40 - policy.width - 8
                            elide: Text.ElideRight
                            text: toolRow.modelData.title
                            font: Theme.body
                            color: Theme.ink
                        }
                        Segmented {
                            id: policy
                            objectName: "permission-" + toolRow.modelData.name + "-policy"
                            x: parent.width - 20 - width
                            anchors.verticalCenter: parent.verticalCenter
                            width: 180
                            options: [
                                { value: "DENY", label: qsTr("禁止") },
                                { value: "ASK", label: qsTr("询问") },
                                { value: "AUTO", label: qsTr("自动") }
                            ]
                            selected: toolRow.modelData.policy
                            onSelect: value => screen.model.setPolicy(toolRow.modelData.name, value)
                        }
                    }
                }
            }
        }
    }
}
