import QtQuick
import Ondrava.Plans

PlanEditorScreen {
    required property QtObject main
    services: main.planServices
}
