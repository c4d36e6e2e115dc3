import QtQuick
import Ondrava.Family
import Ondrava.Shell

// Joining a family needs a signed-in account where the family home's gate is present.
Loader {
    id: page
    required property FamilyScreens services
    // The family home's sign-in gate; absent where the window has no family home.
    required property FamilyHomeScreens homeServices
    required property Navigator navigator
    sourceComponent: homeServices ? gatedFamilyJoin : familyJoinScreen

    Component {
        id: gatedFamilyJoin
        FamilySignInGate { services: page.homeServices; content: familyJoinScreen; onDismiss: page.navigator.goBack() }
    }
    Component {
        id: familyJoinScreen
        JoinFamilyScreen { services: page.services; onDismiss: page.navigator.goBack() }
    }
}
