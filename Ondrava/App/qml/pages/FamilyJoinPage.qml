import QtQuick
import Ondrava.Family

// Joining a family needs a signed-in account where the family home's gate is present.
Loader {
    id: page
    required property QtObject main
    sourceComponent: main.familyHomeScreens ? gatedFamilyJoin : familyJoinScreen

    Component {
        id: gatedFamilyJoin
        FamilySignInGate { services: page.main.familyHomeScreens; content: familyJoinScreen; onDismiss: page.main.navigator.goBack() }
    }
    Component {
        id: familyJoinScreen
        JoinFamilyScreen { services: page.main.familyScreens; onDismiss: page.main.navigator.goBack() }
    }
}
