import QtQuick
import Ondrava.Plans

// The sidebar entry (a column root) and the route of the same name.
RepaymentsScreen {
    required property QtObject main
    services: main.planServices
    onDismiss: main.navigator.goBack()
}
