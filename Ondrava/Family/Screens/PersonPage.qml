import QtQuick
import Ondrava.Family
import Ondrava.RecordScreens
import Ondrava.Shell

// A person's record, with the family menu where the window has the family home.
PersonScreen {
    id: page
    required property RecordScreens screens
    required property FamilyHomeScreens familyServices
    required property Navigator navigator
    property var route: null
    model: screens.person(route ? route.number : 0, false)
    onDismiss: navigator.goBack()
    familyMenu: familyServices && route && route.number ? personFamilyMenu : null

    Component {
        id: personFamilyMenu
        PersonFamilyMenu {
            services: page.familyServices
            personId: page.route ? page.route.number : 0
        }
    }
}
