import QtQuick
import Ondrava.Plans

PlanDetailScreen {
    required property QtObject main
    services: main.planServices
}
