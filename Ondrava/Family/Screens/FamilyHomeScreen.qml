import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The route "family": the joined family while this device is in one, else the no-family screen.
Item {
    id: root

    required property FamilyHomeScreens services

    Loader {
        objectName: "family-home"
        anchors.fill: parent
        sourceComponent: root.services.inFamily ? joined : none
    }
    Component {
        id: joined
        JoinedFamilyScreen { services: root.services }
    }
    Component {
        id: none
        NoFamilyScreen { services: root.services }
    }
}
