import QtQuick
import Ondrava.Shell

// Creating a family, behind the sign-in gate.
FamilySignInGate {
    id: createGate
    required property Navigator navigator
    onDismiss: navigator.goBack()
    content: Component { CreateFamilyScreen { services: createGate.services; onDismiss: createGate.navigator.goBack() } }
}
