import QtQuick
import Ondrava.Kit
import Ondrava.Family

// A member who has no person record of their own in the family yet.
DetailScreen {
    id: screen

    required property FamilyHomeScreens services
    property string uid
    property FamilyMemberModel model: services.member(uid)

    title: model.title

    Column {
        width: parent.width
        spacing: 0
        Item { width: 1; height: 8; visible: screen.model.found }
        GlassGroup {
            objectName: "family-member"
            visible: screen.model.found
            width: parent.width
            ListRow {
                title: screen.model.title
                subtitle: screen.model.subtitle
                tile: IconSystem.forPerson("", "", false)
            }
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 12
            wrapMode: Text.Wrap
            text: qsTr("TA 还没有在家庭里建立自己的档案。TA 在自己的设备上认领或新建「我」之后，这里会显示 TA 的资料。")
            font: Theme.caption
            color: Theme.inkSecondary
        }
    }
}
