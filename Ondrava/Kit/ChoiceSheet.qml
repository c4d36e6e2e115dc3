import QtQuick
import Ondrava.Kit

// A question in the kit's own sheet: its title always shown, an optional message and a column
// of buttons ({text, role: "destructive", "cancel" or "", name}); any button closes it.
ClosableSheet {
    id: root

    property string title
    property string message
    property var buttons: []
    signal chosen(int index)

    sheetWidth: 400
    content: isPresented ? body : null
    Component {
        id: body
        SheetBody {
            title: root.title
            detents: ["medium"]
            Text {
                visible: root.message !== ""
                width: parent ? parent.width : 0
                wrapMode: Text.Wrap
                text: root.message
                font: Theme.body
                color: Theme.inkSecondary
            }
            Repeater {
                model: root.buttons
                PillButton {
                    required property var modelData
                    required property int index
                    objectName: modelData.name || ""
                    full: true
                    text: modelData.text
                    primary: modelData.role !== "cancel"
                    danger: modelData.role === "destructive"
                    onClicked: {
                        if (modelData.role !== "cancel")
                            root.chosen(index)
                        root.dismissRequested()
                    }
                }
            }
        }
    }
}
