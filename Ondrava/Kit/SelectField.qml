import QtQuick
import Ondrava.Kit
import QtQuick.Controls
import QtQml.Models

// A caption over a glass box that opens a menu of choices. Options are { value, title }.
Column {
    id: root

    property string label
    property var options: []
    property var selection
    readonly property string currentTitle: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === selection)
                return options[i].title
        return qsTr("请选择")
    }

    spacing: 6
    width: parent ? parent.width : implicitWidth

    Text { text: root.label; font: Theme.caption; color: Theme.inkSecondary }
    Item {
        id: box
        objectName: "select-" + root.label
        width: root.width
        height: titleText.implicitHeight + 24
        Accessible.ignored: !visible
        Accessible.role: Accessible.ComboBox
        Accessible.name: root.label

        Glass { anchors.fill: parent; radius: 14 }
        Text {
            id: titleText
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28 - 20
            elide: Text.ElideRight
            text: root.currentTitle
            font: Theme.body
            color: Theme.ink
        }
        SymbolImage {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            symbol: "chevron.up.chevron.down"
            color: Theme.inkSecondary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.popup(box, 0, box.height)
        }
        Menu {
            id: menu
            Instantiator {
                model: root.options
                delegate: MenuItem {
                    required property var modelData
                    text: modelData.title
                    checkable: true
                    checked: modelData.value === root.selection
                    onTriggered: root.selection = modelData.value
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
