import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Family

// One member of the family with the number of their devices; others can be removed.
Item {
    id: root

    // {uid, title, subtitle, tile, isSelf, devices}
    required property var member
    property bool highlighted: false
    signal removeRequested(string uid)

    objectName: "member-" + member.uid
    width: parent ? parent.width : implicitWidth
    implicitHeight: row.implicitHeight

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 14
        color: Theme.accentSoft
        visible: root.highlighted
    }
    ListRow {
        id: row
        width: root.width
        title: root.member.title
        subtitle: root.member.subtitle
        tile: root.member.tile
        trailingContent: root.member.isSelf ? meTag : more
    }
    Component {
        id: meTag
        MeTag {}
    }
    Component {
        id: more
        Item {
            objectName: "member-more"
            implicitWidth: 44
            implicitHeight: 44
            Accessible.name: qsTr("更多")
            IconButton {
                anchors.centerIn: parent
                icon: "ellipsis"
                label: qsTr("更多")
                tint: Theme.inkSecondary
                size: 17
                onClicked: root.popupMenu()
            }
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: !root.member.isSelf
        onTapped: root.popupMenu()
    }

    // The menu is made when first asked for, so a list of members opens without one per row.
    function popupMenu() {
        if (!lazy.menu)
            lazy.menu = menuComponent.createObject(root)
        lazy.menu.popup()
    }
    QtObject {
        id: lazy
        property Menu menu: null
    }
    Component {
        id: menuComponent
        Menu {
            MenuItem {
                objectName: "member-remove"
                text: qsTr("移出")
                onTriggered: root.removeRequested(root.member.uid)
            }
        }
    }
}
