import QtQuick
import QtQuick.Controls
import Ondrava.Kit

// The search field of the service and model pickers; `query` belongs to the caller.
Item {
    id: root

    property string query
    property string placeholder
    property bool autoFocus: false
    readonly property bool focused: field.activeFocus
    signal submit()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 240
    implicitHeight: Math.max(field.implicitHeight, 22) + 24

    Glass { anchors.fill: parent; radius: 14 }
    Row {
        id: row
        x: 12
        width: root.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        SymbolImage {
            width: 14; height: 14
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            color: Theme.inkTertiary
        }
        TextField {
            id: field
            objectName: "provider-search"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 22 - (clear.visible ? clear.width + 8 : 0)
            padding: 0
            background: null
            text: root.query
            placeholderText: root.placeholder
            placeholderTextColor: Theme.inkTertiary
            font.pixelSize: 15
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextEdited: root.query = text
            onAccepted: root.submit()
        }
        IconButton {
            id: clear
            visible: root.query !== ""
            // pulled in so that it does not heighten the box
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            icon: "xmark.circle.fill"
            label: qsTr("清空搜索")
            tint: Theme.inkTertiary
            size: 15
            onClicked: root.query = ""
        }
    }

    Component.onCompleted: if (autoFocus) field.forceActiveFocus()
}
