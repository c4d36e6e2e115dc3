import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// The key and model part of a service's form. It edits values its caller owns (through
// `modelEdited` and `keyEdited`) and saves nothing itself.
Column {
    id: root

    property var provider: ({})
    property bool hasKey: false
    property string model
    property string key
    property string keyLabel: "API Key"
    property var extraModels: []
    property ModelServices services: null
    // The ids shown in the model sheet; null while it is closed.
    property var browsing: null
    // Keeps room for a row of model choices even while there is none, so that choices found
    // while an address is typed do not push the fields below them away from the pointer.
    property bool reserveChoices: false
    // What the cloud service shows instead of its key and model (the account's note); the
    // window hands it in, since these screens sit below the account.
    property Component cloudNote: null
    signal modelEdited(string value)
    signal keyEdited(string value)

    spacing: 14
    width: parent ? parent.width : implicitWidth

    Loader {
        objectName: "cloud-note"
        width: root.width
        active: setup.isCloud && root.cloudNote !== null
        visible: active
        sourceComponent: root.cloudNote
    }

    ProviderSetupModel {
        id: setup
        services: root.services
        provider: root.provider || ({})
        hasKey: root.hasKey
        model: root.model
        key: root.key
        extraModels: root.extraModels
    }

    Item {
        id: choiceSlot
        objectName: "model-choices"
        readonly property bool filled: !setup.isCloud && (setup.shortList.length > 0 || setup.fullList.length > 0)
        // The label and one row of chips, measured as they lay out.
        readonly property real reserved: labelProbe.implicitHeight + 8 + chipProbe.implicitHeight + 16
        visible: filled || (root.reserveChoices && !setup.isCloud)
        width: root.width
        height: Math.max(choices.implicitHeight, root.reserveChoices ? reserved : 0)
        Text { id: labelProbe; visible: false; font: Theme.caption; text: qsTr("可选模型") }
        Text { id: chipProbe; visible: false; font: Theme.caption; text: "Ag" }

        Column {
            id: choices
            width: parent.width
            spacing: 14
            OptionChips {
                id: chips
                visible: !setup.isCloud && setup.shortList.length > 0
                label: qsTr("可选模型")
                options: setup.shortList
                onSelectionChanged: if (selection !== undefined && selection !== root.model) root.modelEdited(selection)
            }
            Binding { target: chips; property: "selection"; value: root.model }

            Text {
                visible: !setup.isCloud && setup.fullList.length > 0 && setup.shortList.length === 0
                text: qsTr("可选模型")
                font.pixelSize: 13
                color: Theme.inkSecondary
            }
            MoreModelsRow {
                visible: !setup.isCloud && setup.fullList.length > 0
                width: parent.width
                count: setup.fullList.length
                onAction: root.browsing = setup.fullList
            }
        }
    }
    Field {
        id: modelField
        visible: !setup.isCloud
        label: qsTr("模型名称")
        text: root.model
        placeholder: setup.modelPlaceholder
        onTextChanged: if (text !== root.model) root.modelEdited(text)
    }
    Connections {
        target: root
        function onModelChanged() {
            if (modelField.text !== root.model)
                modelField.text = root.model
        }
    }
    KeyField {
        visible: !setup.isCloud
        label: root.keyLabel
        text: root.key
        placeholder: setup.keyPlaceholder
        onEdited: (value) => root.keyEdited(value)
    }
    Text {
        objectName: "key-console"
        visible: !setup.isCloud && setup.keyURL !== ""
        text: qsTr("去获取 API Key →")
        font.pixelSize: 13
        color: Theme.accent
        Accessible.ignored: !visible
        Accessible.role: Accessible.Link
        Accessible.name: text
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: Qt.openUrlExternally(setup.keyURL)
        }
    }

    ClosableSheet {
        isPresented: root.browsing !== null
        onDismissRequested: root.browsing = null
        content: root.browsing !== null ? pickerSheet : null
    }
    Component {
        id: pickerSheet
        ModelPickerSheet {
            ids: root.browsing || []
            selected: root.model
            labels: setup.labels
            onPicked: (id) => root.modelEdited(id)
            onDismiss: root.browsing = null
        }
    }
}
