import QtQuick
import QtQuick.Controls
import QtQml.Models
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// A new asset from a template or the chat's draft, or a stored one; secrets are sealed on save.
DetailScreen {
    id: root

    required property VaultScreens screens
    required property double assetId
    property Navigator navigator: null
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
            font: Theme.bodyMedium
            enabled: !root.model.done
            onClicked: root.model.save()
        }
    }

    // A new asset goes on to its page; an edited one back to where it was opened from.
    Connections {
        target: root.model
        function onClosed(savedId) {
            if (!root.navigator)
                return root.dismiss()
            root.navigator.goBack()
            if (root.assetId === 0)
                root.navigator.goTo("assetDetail", savedId, "")
        }
    }

    Column {
        width: root.columnWidth
        spacing: 10
        topPadding: 8
        bottomPadding: 24

        Text {
            objectName: "asset-editor-error"
            visible: root.model.error.length > 0
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: root.model.error
            font: Theme.caption
            color: Theme.danger
        }
        SectionTitle { visible: root.assetId === 0; width: parent.width; text: qsTr("服务模板") }
        Grid {
            visible: root.assetId === 0
            x: 20
            columns: 3
            spacing: 8
            readonly property real cell: (root.columnWidth - 40 - 16) / 3
            Repeater {
                model: root.model.services
                Rectangle {
                    required property var modelData
                    readonly property bool chosen: root.model.serviceId === modelData.id
                    objectName: "asset-template-" + modelData.id
                    width: parent.cell
                    height: 42
                    radius: 14
                    color: chosen ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15) : Theme.glassFill
                    border.width: 1.5
                    border.color: chosen ? Theme.accent : "transparent"
                    Row {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        AssetTile { size: 24; text: modelData.name; service: modelData.id; tint: modelData.color }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.parent.width - 46
                            elide: Text.ElideRight
                            text: modelData.name
                            font: Theme.caption
                            color: Theme.ink
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.pickService(modelData.id)
                    }
                }
            }
        }
        SectionTitle { width: parent.width; text: qsTr("基本信息") }
        Column {
            x: 20
            width: parent.width - 40
            spacing: 10
            Field {
                objectName: "asset-title"
                width: parent.width
                label: qsTr("名称")
                placeholder: qsTr("例如：Outlook 主邮箱")
                text: root.model.title
                onTextChanged: if (text !== root.model.title) root.model.title = text
            }
            Row {
                width: parent.width
                spacing: 10
                // The selects follow the model (a template cell changes both) as well as the user's choice.
                SelectField {
                    id: kindSelect
                    objectName: "asset-kind"
                    width: (parent.width - 10) / 2
                    label: qsTr("分类")
                    options: root.model.kindLabels.map((title, i) => ({ value: i, title: title }))
                    onSelectionChanged: if (selection !== undefined && selection !== root.model.kind) root.model.kind = selection
                    Binding { target: kindSelect; property: "selection"; value: root.model.kind }
                }
                SelectField {
                    id: serviceSelect
                    objectName: "asset-service"
                    width: (parent.width - 10) / 2
                    label: qsTr("服务")
                    options: [{ value: "", title: qsTr("自定义") }].concat(root.model.services.map(s => ({ value: s.id, title: s.name })))
                    onSelectionChanged: if (selection !== undefined && selection !== root.model.serviceId) root.model.chooseService(selection)
                    Binding { target: serviceSelect; property: "selection"; value: root.model.serviceId }
                }
            }
        }
        SectionTitle {
            width: parent.width
            text: qsTr("字段")
            action: qsTr("添加字段")
            onTriggered: root.model.addField()
        }
        GlassGroup {
            x: 20
            width: parent.width - 40
            Text {
                visible: root.model.fields.length === 0
                padding: 16
                text: qsTr("还没有字段")
                font: Theme.body
                color: Theme.inkFaint
            }
            Repeater {
                model: root.model.fields
                Column {
                    id: fieldRow
                    required property var modelData
                    required property int index
                    readonly property var info: root.model.rowInfo(fieldRow.index, valueInput.text)
                    width: parent.width
                    Hairline { visible: fieldRow.index > 0; width: parent.width; inset: 16 }
                    Column {
                        x: 16
                        width: parent.width - 32
                        topPadding: 10
                        bottomPadding: 10
                        spacing: 4
                        Row {
                            width: parent.width
                            spacing: 8
                            TextField {
                                objectName: "asset-label-" + fieldRow.index
                                width: parent.width - typeButton.width - 52
                                background: null
                                padding: 0
                                placeholderText: qsTr("名称")
                                text: fieldRow.modelData.label
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: Theme.inkSecondary
                                onTextChanged: root.model.setFieldLabel(fieldRow.index, text)
                            }
                            Row {
                                id: typeButton
                                objectName: "asset-type-" + fieldRow.index
                                spacing: 2
                                anchors.verticalCenter: parent.verticalCenter
                                Text { text: fieldRow.modelData.typeLabel; font: Theme.caption; color: Theme.inkSecondary }
                                SymbolImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10; height: 10
                                    symbol: "chevron.up.chevron.down"
                                    color: Theme.inkSecondary
                                }
                                TapHandler { onTapped: typeMenu.popup() }
                                Menu {
                                    id: typeMenu
                                    objectName: "asset-type-menu-" + fieldRow.index
                                    Instantiator {
                                        model: fieldRow.info.typeOptions
                                        delegate: MenuItem {
                                            required property var modelData
                                            text: modelData.label
                                            onTriggered: root.model.setFieldType(fieldRow.index, modelData.type)
                                        }
                                        onObjectAdded: (index, object) => typeMenu.insertItem(index, object)
                                        onObjectRemoved: (index, object) => typeMenu.removeItem(object)
                                    }
                                }
                            }
                            IconButton {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "minus.circle"
                                size: 15
                                tint: Theme.inkFaint
                                label: qsTr("删除")
                                onClicked: root.model.removeField(fieldRow.index)
                            }
                        }
                        Row {
                            width: parent.width
                            spacing: 8
                            TextField {
                                id: valueInput
                                objectName: fieldRow.modelData.secret ? "asset-secret-" + fieldRow.modelData.label : "asset-field-" + fieldRow.index
                                width: parent.width - (fieldRow.modelData.password ? 32 : 0)
                                background: null
                                padding: 0
                                echoMode: fieldRow.modelData.secret ? TextInput.Password : TextInput.Normal
                                placeholderText: fieldRow.modelData.placeholder
                                text: fieldRow.modelData.value
                                font.family: fieldRow.modelData.secret ? Theme.monospaceFamily : Theme.body.family
                                font.pixelSize: 15
                                color: Theme.ink
                                onTextChanged: root.model.setFieldValue(fieldRow.index, text)
                            }
                            IconButton {
                                visible: fieldRow.modelData.password
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "wand.and.stars"
                                size: 15
                                tint: Theme.accent
                                label: qsTr("生成强密码")
                                onClicked: { root.generatorRow = fieldRow.index; root.generatorShown = true }
                            }
                        }
                        Row {
                            objectName: "asset-mail-linked"
                            visible: fieldRow.info.linked !== undefined
                            spacing: 4
                            SymbolImage { width: 13; height: 13; symbol: "link"; color: Theme.accent }
                            Text { text: fieldRow.info.linked ?? ""; font: Theme.caption; color: Theme.accent }
                        }
                        Flickable {
                            visible: (fieldRow.info.mailboxes ?? []).length > 0
                            width: parent.width
                            height: mailChips.height
                            contentWidth: mailChips.width
                            flickableDirection: Flickable.HorizontalFlick
                            clip: true
                            Row {
                                id: mailChips
                                topPadding: 2
                                bottomPadding: 2
                                spacing: 6
                                Repeater {
                                    model: fieldRow.info.mailboxes ?? []
                                    Chip {
                                        required property string modelData
                                        objectName: "asset-mail-" + modelData
                                        text: modelData
                                        icon: ({ symbol: "link", tint: "blue" })
                                        onClicked: root.model.linkMailbox(fieldRow.index, modelData)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        Text {
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: qsTr("密码、2FA 密钥、API Key、机密文本用主密码加密，岚朵读不到。")
            font: Theme.caption
            color: Theme.inkFaint
        }
        SectionTitle { width: parent.width; text: qsTr("其他") }
        Column {
            x: 20
            width: parent.width - 40
            spacing: 10
            Field {
                width: parent.width
                label: qsTr("标签")
                placeholder: qsTr("逗号分隔")
                text: root.model.tags
                onTextChanged: if (text !== root.model.tags) root.model.tags = text
            }
            Field {
                width: parent.width
                label: qsTr("备注")
                placeholder: qsTr("岚朵可以读取备注，不要写密码")
                multiline: true
                text: root.model.notes
                onTextChanged: if (text !== root.model.notes) root.model.notes = text
            }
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
        width: Math.min(root.width - 40, 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.model.linkQuestion.length > 0
        title: qsTr("关联已录入的邮箱？")
        Label { width: parent.width; wrapMode: Text.Wrap; text: root.model.linkQuestion }
        footer: DialogButtonBox {
            Button {
                text: qsTr("关联")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("暂不")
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
