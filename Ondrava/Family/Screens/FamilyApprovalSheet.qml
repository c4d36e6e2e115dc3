import QtQuick
import Ondrava.Kit
import Ondrava.Sync
import Ondrava.Family

// A device asks to join the family under the pair code: its name, platform and check code;
// "允许" asks the owner first.
SheetBody {
    id: root

    required property InviteFamilyModel model

    implicitWidth: 440
    title: qsTr("确认加入家庭")
    detents: ["large"]

    PairApprovalView {
        width: parent.width
        name: root.model.askName
        platform: root.model.askPlatform
        sas: root.model.askSas
        working: root.model.working
        title: root.model.askTitle
        message: qsTr("加入后，家里的人和他们的证件都会出现在这台设备上，对方也能修改。只在确认是你的家人时继续。")
        approve: qsTr("允许")
        onApproved: root.model.approve()
        onCancelled: root.model.cancelAsk()
    }
}
