import QtQuick
import Ondrava.Family

// Creating a family, behind the sign-in gate.
FamilySignInGate {
    id: createGate
    required property QtObject main
    services: main.familyHomeScreens
    onDismiss: main.navigator.goBack()
    content: Component { CreateFamilyScreen { services: createGate.services; onDismiss: createGate.main.navigator.goBack() } }
}
