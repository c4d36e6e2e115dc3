import QtQuick
import Ondrava.RecordScreens
import Ondrava.Family

PersonScreen {
    id: page
    required property QtObject main
    property var route: null
    model: main.recordScreens.person(route ? route.number : 0, false)
    onDismiss: main.navigator.goBack()
    familyMenu: main.familyHomeScreens && route && route.number ? personFamilyMenu : null

    Component {
        id: personFamilyMenu
        PersonFamilyMenu {
            services: page.main.familyHomeScreens
            personId: page.route ? page.route.number : 0
        }
    }
}
