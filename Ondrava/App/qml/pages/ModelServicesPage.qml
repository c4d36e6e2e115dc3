import QtQuick
import Ondrava.ModelScreens

// The model services as a route of the main window (the home screen's model setup).
ModelServicesScreen {
    required property QtObject main
    services: main.modelServices
}
