import QtQuick
import Ondrava.Kit

// A question with one action under it, as the sync screens ask before turning off or rebuilding.
ClosableSheet {
    id: root

    property string question
    property string actionText
    property bool destructive: true
    signal confirmed()

    sheetWidth: 400
    content: isPresented ? body : null
    onDismissRequested: isPresented = false
    Component {
        id: body
        SheetBody {
            detents: ["medium"]
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: root.question
                font: Theme.body
                color: Theme.ink
            }
            PillButton {
                objectName: "confirm-action"
                text: root.actionText
                primary: true
                danger: root.destructive
                full: true
                onClicked: {
                    root.isPresented = false
                    root.confirmed()
                }
            }
        }
    }
}
