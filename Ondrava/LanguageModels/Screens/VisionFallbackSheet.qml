import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// Chooses the service and model that read images when the active service cannot, and checks
// the choice before saving it.
SheetBody {
    id: root

    property ModelServices services: null
    signal done()

    title: qsTr("看图补位")

    VisionFallbackModel {
        id: vm
        services: root.services
        onDone: root.done()
    }

    FallbackServicePicker {
        chinaFirst: root.services ? root.services.chinaFirst() : false
        options: vm.options
        selection: vm.pick
        onChosen: (id) => vm.pick = id
    }
    Field {
        id: modelField
        visible: vm.pick !== ""
        label: qsTr("看图用的模型")
        text: vm.model
        placeholder: vm.modelPlaceholder
        onTextChanged: if (text !== vm.model) vm.model = text
    }
    Connections {
        target: vm
        function onChanged() {
            if (modelField.text !== vm.model)
                modelField.text = vm.model
        }
    }
    PillButton {
        objectName: "vision-check"
        full: true
        text: vm.checking ? qsTr("测试中…") : qsTr("保存并检测")
        enabled: vm.canCheck
        onClicked: vm.check()
    }
    Text {
        objectName: "vision-unsupported"
        visible: vm.unsupported
        text: qsTr("该模型不支持图片")
        font.pixelSize: 13
        color: Theme.danger
    }

    Component.onDestruction: vm.cancel()
}
