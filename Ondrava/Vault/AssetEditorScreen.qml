import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Vault

// A new asset from a template or the chat's draft, or a stored one; secrets are sealed on save.
DetailScreen {
    id: root

    required property VaultScreens screens
    required property var assetId
    property var navigator: null
    readonly property AssetEditorModel model: root.screens.editor(root.assetId, root)
    property bool generatorShown: false
    property int generatorRow: -1

    objectName: "asset-editor"
    title: root.model.screenTitle
    actions: Component {
        Button {
            objectName: "asset-save"
            text: qsTr("保存")
            flat: true
            onClicked: root.model.save()
        }
    }

    Connections {
        target: root.model
        function onClosed(assetId) { root.dismiss() }
    }

    Column {
        width: parent.width
        spacing: 10
        padding: 20

        Text {
            objectName: "asset-editor-error"
            visible: root.model.error.length > 0
            text: root.model.error
            font: Theme.caption
            color: Theme.danger
        }
        SectionTitle { text: qsTr("服务模板"); visible: root.assetId === 0 }
        Flow {
            visible: root.assetId === 0
            width: root.columnWidth - 40
            spacing: 8
            Repeater {
                model: root.model.services
                Chip {
                    required property var modelData
                    text: modelData.name
                    selected: root.model.serviceId === modelData.id
                    onClicked: root.model.pickService(modelData.id)
                }
            }
        }
        SectionTitle { text: qsTr("基本信息") }
        Field {
            objectName: "asset-title"
            width: root.columnWidth - 40
            label: qsTr("名称")
            text: root.model.title
            onTextChanged: if (text !== root.model.title) root.model.title = text
        }
        Flow {
            width: root.columnWidth - 40
            spacing: 8
            Repeater {
                model: root.model.kindLabels
                Chip {
                    required property string modelData
                    required property int index
                    text: modelData
                    selected: root.model.kind === index
                    onClicked: root.model.kind = index
                }
            }
        }
        SectionTitle {
            text: qsTr("字段")
            action: qsTr("添加字段")
            onTriggered: root.model.addField()
        }
        Repeater {
            model: root.model.fields
            Column {
                id: fieldRow
                required property var modelData
                required property int index
                width: root.columnWidth - 40
                spacing: 6
                Field {
                    width: parent.width
                    placeholder: qsTr("字段名")
                    text: fieldRow.modelData.label
                    onTextChanged: root.model.setFieldLabel(fieldRow.index, text)
                }
                Field {
                    objectName: "asset-field-" + fieldRow.index
                    width: parent.width
                    secure: fieldRow.modelData.secret
                    placeholder: fieldRow.modelData.stored ? qsTr("已加密保存，留空保持不变") : ""
                    text: fieldRow.modelData.value
                    onTextChanged: root.model.setFieldValue(fieldRow.index, text)
                }
                Row {
                    spacing: 8
                    Chip {
                        visible: fieldRow.modelData.type === 3
                        text: qsTr("生成强密码")
                        onClicked: { root.generatorRow = fieldRow.index; root.generatorShown = true }
                    }
                    Chip {
                        text: qsTr("删除")
                        onClicked: root.model.removeField(fieldRow.index)
                    }
                }
            }
        }
        Text {
            width: root.columnWidth - 40
            wrapMode: Text.Wrap
            text: qsTr("密码、2FA 密钥、API Key、机密文本用主密码加密，岚朵读不到。")
            font: Theme.caption
            color: Theme.inkTertiary
        }
        SectionTitle { text: qsTr("其他") }
        Field {
            width: root.columnWidth - 40
            label: qsTr("标签")
            text: root.model.tags
            onTextChanged: if (text !== root.model.tags) root.model.tags = text
        }
        Field {
            width: root.columnWidth - 40
            label: qsTr("备注")
            multiline: true
            text: root.model.notes
            onTextChanged: if (text !== root.model.notes) root.model.notes = text
        }
    }

    ClosableSheet {
        objectName: "asset-generator-sheet"
        isPresented: root.generatorShown
        sheetWidth: 420
        onDismissRequested: root.generatorShown = false
        content: Component {
            PasswordGeneratorSheet {
                width: 420
                editor: root.model
                onUse: (password) => {
                    root.model.setFieldValue(root.generatorRow, password)
                    root.model.fieldsChanged()
                    root.generatorShown = false
                }
            }
        }
    }

    Dialog {
        objectName: "asset-link-alert"
        anchors.centerIn: parent
        modal: true
        visible: root.model.linkQuestion.length > 0
        title: qsTr("关联已录入的邮箱？")
        Label { text: root.model.linkQuestion }
        footer: DialogButtonBox {
            Button {
                text: qsTr("关联")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("不关联")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: root.model.acceptLinks()
        onRejected: root.model.declineLinks()
    }

    VaultPromptSheet {
        screens: root.screens
        prompt: root.model.prompt
    }
}
