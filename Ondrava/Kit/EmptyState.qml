import QtQuick
import Ondrava.Kit

// What a list shows when it has nothing: a line of text and an optional button.
Item {
    id: root

    property string text
    property var action: undefined
    signal triggered()

    width: parent ? parent.width : implicitWidth
    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight

    // Made before it first shows, for a list that may show it at any key (a search's), which
    // would make it in the midst of typing. Its texts are laid out once it shows all the same.
    property bool madeEarly: false
    property bool hasShown: false
    onVisibleChanged: if (visible) hasShown = true
    Component.onCompleted: if (visible) hasShown = true

    // Made the first time it shows, and kept: a list with rows hides its empty state, which
    // otherwise laid out its texts and played its entrance all the same.
    Loader {
        id: body
        width: root.width
        active: root.hasShown || root.madeEarly
        sourceComponent: Appear {
            index: 0
            width: body.width
            implicitWidth: column.implicitWidth + 40
            implicitHeight: column.implicitHeight + 80

            Column {
                id: column
                x: 20; y: 40
                width: parent.width - 40
                spacing: 16
                Text {
                    width: parent.width
                    text: root.hasShown ? root.text : ""
                    font: Theme.body
                    color: Theme.inkTertiary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                // Made only with an action: most empty states have none.
                Loader {
                    active: typeof root.action === "string"
                    visible: active
                    anchors.horizontalCenter: parent.horizontalCenter
                    sourceComponent: PillButton {
                        text: root.action
                        primary: false
                        onClicked: root.triggered()
                    }
                }
            }
        }
    }
}
