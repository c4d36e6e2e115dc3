import QtQuick
import Ondrava.Connectors

CalendarToolView {
    required property QtObject main
    services: main.calendarServices
}
