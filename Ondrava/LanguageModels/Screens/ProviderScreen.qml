import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// The screen of one model service, the form that adds one ("new") included.
DetailScreen {
    id: root

    property ModelServices services: null
    property string providerId
    property bool confirmKey: false
    property bool confirmRemove: false
    property Component cloudNote: null

    title: vm.title
    onDismiss: if (services) services.back()

    ProviderScreenModel {
        id: vm
        services: root.services
        providerId: root.providerId
        Component.onCompleted: appear()
    }
    Component.onDestruction: vm.leave()

    Column {
        x: 20
        width: parent.width - 40
        topPadding: 8
        spacing: 14

        Field {
            id: nameField
            visible: vm.isCustom
            label: qsTr("名称")
            text: vm.name
            placeholder: qsTr("如：我的 OpenAI 兼容服务")
            onTextChanged: if (text !== vm.name) vm.name = text
        }
        Column {
            visible: vm.isCustom
            width: parent.width
            spacing: 4
            Field {
                id: baseField
                label: "Base URL"
                text: vm.base
                placeholder: "https://api.example.com/v1"
                onTextChanged: if (text !== vm.base) vm.base = text
            }
            Text {
                objectName: "base-error"
                visible: vm.showBaseError
                text: qsTr("地址需以 http:// 或 https:// 开头")
                font.pixelSize: 13
                color: Theme.danger
            }
        }
        Connections {
            target: vm
            function onFormChanged() {
                if (nameField.text !== vm.name)
                    nameField.text = vm.name
                if (baseField.text !== vm.base)
                    baseField.text = vm.base
            }
        }
        ProviderSetupFields {
            objectName: "setup-fields"
            cloudNote: root.cloudNote
            visible: vm.effectiveProvider !== null && vm.effectiveProvider !== undefined
            provider: vm.effectiveProvider || ({})
            hasKey: vm.hasKey
            model: vm.model
            key: vm.key
            keyLabel: "API Key"
            reserveChoices: vm.isCustom
            extraModels: vm.storedFetched
            services: root.services
            onModelEdited: (value) => vm.model = value
            onKeyEdited: (value) => vm.key = value
        }
        Row {
            spacing: 10
            PillButton {
                objectName: "provider-save"
                text: qsTr("保存")
                enabled: vm.canSave && !vm.testing
                onClicked: vm.saveTapped()
            }
            PillButton {
                objectName: "provider-test"
                visible: !vm.isNew
                text: vm.testing ? qsTr("测试中…") : qsTr("测试连接")
                primary: false
                enabled: vm.canSave && !vm.testing
                onClicked: vm.test()
            }
        }
        Text {
            objectName: "provider-result"
            visible: vm.hasResult
            width: parent.width
            text: vm.resultText
            font.pixelSize: 13
            color: vm.resultOk ? Theme.accent : Theme.danger
            wrapMode: Text.Wrap
        }
        Repeater {
            model: vm.notes
            Text {
                required property string modelData
                width: parent ? parent.width : 0
                text: modelData
                font.pixelSize: 13
                color: Theme.inkSecondary
                wrapMode: Text.Wrap
            }
        }
        Text {
            objectName: "provider-capabilities"
            visible: vm.hasFoundRow && !vm.isNew
            text: vm.capabilityLine
            font.pixelSize: 13
            color: Theme.inkSecondary
        }
        PillButton {
            objectName: "provider-activate"
            visible: vm.showActivate
            enabled: vm.canActivate
            text: qsTr("设为当前")
            onClicked: vm.activate()
        }
        Text {
            objectName: "provider-activate-hint"
            visible: vm.activateHint !== ""
            width: parent.width
            text: vm.activateHint
            font.pixelSize: 13
            color: Theme.inkSecondary
            wrapMode: Text.Wrap
        }
        PillButton {
            objectName: "provider-delete-key"
            visible: vm.showDeleteKey
            text: qsTr("删除 Key")
            primary: false
            danger: true
            onClicked: root.confirmKey = true
        }
        PillButton {
            objectName: "provider-remove"
            visible: vm.showRemove
            text: qsTr("删除这个服务")
            primary: false
            danger: true
            onClicked: root.confirmRemove = true
        }
    }

    ClosableSheet {
        isPresented: root.confirmKey
        sheetWidth: 400
        onDismissRequested: root.confirmKey = false
        content: root.confirmKey ? keyConfirmation : null
    }
    ClosableSheet {
        isPresented: root.confirmRemove
        sheetWidth: 400
        onDismissRequested: root.confirmRemove = false
        content: root.confirmRemove ? removeConfirmation : null
    }
    Component {
        id: keyConfirmation
        SheetBody {
            title: qsTr("删除 Key")
            detents: ["medium"]
            Text {
                width: parent ? parent.width : 0
                text: vm.deleteKeyMessage
                font.pixelSize: 15
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 10
                PillButton {
                    objectName: "confirm-delete-key"
                    text: qsTr("删除 Key")
                    danger: true
                    onClicked: {
                        root.confirmKey = false
                        vm.deleteKey()
                    }
                }
                PillButton {
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.confirmKey = false
                }
            }
        }
    }
    Component {
        id: removeConfirmation
        SheetBody {
            title: qsTr("删除这个服务")
            detents: ["medium"]
            Text {
                width: parent ? parent.width : 0
                text: qsTr("这个服务和它的 Key 会从本机删除。")
                font.pixelSize: 15
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 10
                PillButton {
                    objectName: "confirm-remove"
                    text: qsTr("删除这个服务")
                    danger: true
                    onClicked: {
                        root.confirmRemove = false
                        vm.removeService()
                    }
                }
                PillButton {
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.confirmRemove = false
                }
            }
        }
    }
}
