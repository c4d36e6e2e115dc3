import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The route "family": the joined family while this device is in one, else the no-family screen.
Item {
    id: root

    required property FamilyHomeScreens services
    // The back arrow of the screen shown.
    signal dismiss()

    Loader {
        objectName: "family-home"
        anchors.fill: parent
        sourceComponent: root.services.inFamily ? joined : none
    }
    Component {
        id: joined
        JoinedFamilyScreen { services: root.services; onDismiss: root.dismiss() }
    }
    Component {
        id: none
        NoFamilyScreen { services: root.services; onDismiss: root.dismiss() }
    }
}
