import QtQuick
import Ondrava.Kit
import Ondrava.Chat

// The chat as a column beside the main window's content; the main window sizes it.
Rectangle {
    id: root
    required property ChatViewModel vm
    property alias language: screen.language
    property alias cardSections: screen.cardSections
    property alias toolCards: screen.toolCards
    signal closeRequested()
    signal openRoute(string route, var id)

    objectName: "chat-column"
    color: Theme.canvas
    implicitWidth: 420

    ChatScreen {
        id: screen
        anchors.fill: parent
        vm: root.vm
        onCloseRequested: root.closeRequested()
        onOpenRoute: (route, id) => root.openRoute(route, id)
    }
}
