import QtQuick
import Ondrava.Kit

// The confirmation before a record is deleted: its title and the destructive "删除".
ClosableSheet {
    id: root

    property string title
    property string deleteText: qsTr("删除")
    signal confirmed()

    sheetWidth: 360
    content: isPresented ? body : null
    Component {
        id: body
        SheetBody {
            title: root.title
            detents: ["medium"]
            Row {
                spacing: 10
                PillButton {
                    objectName: "confirm-delete"
                    text: root.deleteText
                    danger: true
                    onClicked: root.confirmed()
                }
                PillButton {
                    objectName: "cancel-delete"
                    text: qsTr("取消")
                    primary: false
                    onClicked: root.dismissRequested()
                }
            }
        }
    }
}
