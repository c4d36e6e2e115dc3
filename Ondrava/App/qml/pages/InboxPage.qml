import QtQuick
import Ondrava.Shell

InboxScreen {
    required property QtObject main
    model: main.inboxModel
}
