import QtQuick
import Ondrava.Kit
import Ondrava.Family

// Creating or joining a family needs a signed-in cloud account: without one, the no-family
// screen asks the user to sign in.
Item {
    id: root

    required property FamilyHomeScreens services
    property Component content: null
    // The back arrow of the sign-in screen; the content's own screen says its own.
    signal dismiss()

    Loader {
        objectName: "family-gate"
        anchors.fill: parent
        sourceComponent: root.services.signedIn ? root.content : none
    }
    Component {
        id: none
        NoFamilyScreen { services: root.services; onDismiss: root.dismiss() }
    }
}
