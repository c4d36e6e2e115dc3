import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Family

// The person screen's family menu: into the family, or back into the private records.
Item {
    id: root

    required property FamilyHomeScreens services
    property int personId: 0
    property PersonFamilyMenuModel model: services.personMenu(personId)
    property bool movingIn: false
    property bool movingOut: false

    objectName: "person-family-menu"
    visible: model.shown
    implicitWidth: visible ? 44 : 0
    implicitHeight: visible ? 44 : 0

    IconButton {
        objectName: "person-family-more"
        anchors.centerIn: parent
        icon: "ellipsis"
        label: qsTr("更多")
        tint: Theme.ink
        size: 19
        onClicked: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            objectName: "person-family-item"
            text: root.model.itemText
            onTriggered: {
                if (root.model.inFamily)
                    root.movingOut = true
                else
                    root.movingIn = true
            }
        }
    }
    ChoiceSheet {
        objectName: "person-move-out-dialog"
        isPresented: root.movingOut
        title: root.model.moveOutTitle
        message: root.model.moveOutMessage
        buttons: [{ text: qsTr("移回私人"), role: "destructive", name: "move-out-confirm" },
                  { text: qsTr("取消"), role: "cancel" }]
        onDismissRequested: root.movingOut = false
        onChosen: root.model.moveOut()
    }
    ClosableSheet {
        objectName: "person-move-in-sheet"
        isPresented: root.movingIn
        sheetWidth: 440
        onDismissRequested: root.movingIn = false
        content: isPresented ? moveIn : null
        Component {
            id: moveIn
            MoveInSheet {
                model: root.model
                syncServices: root.services.syncScreens
                onCloseRequested: root.movingIn = false
            }
        }
    }
}
