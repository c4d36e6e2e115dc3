import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// Chooses the service that searches the web when the active service cannot; every choice
// is saved at once and closes the sheet.
SheetBody {
    id: root

    property ModelServices services: null
    signal done()

    title: qsTr("联网补位")

    SearchFallbackModel {
        id: vm
        services: root.services
        onDone: root.done()
    }

    Text {
        width: parent ? parent.width : implicitWidth
        text: qsTr("当前服务不能联网时，用这一家来搜。")
        font.pixelSize: 13
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
    }
    FallbackServicePicker {
        chinaFirst: root.services ? root.services.chinaFirst() : false
        options: vm.options
        selection: vm.selection
        onChosen: (id) => vm.choose(id)
    }
}
