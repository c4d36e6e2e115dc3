import QtQuick
import Ondrava.Kit

// A rounded glass panel that groups rows; it spans the width it is given less 16 a side.
Item {
    id: root

    default property alias content: column.data

    implicitHeight: column.implicitHeight + 8
    implicitWidth: column.implicitWidth + 32
    width: parent ? parent.width : implicitWidth

    Glass {
        x: 16
        width: root.width - 32
        height: root.height
        radius: 22
    }
    Column {
        id: column
        x: 16
        y: 4
        width: root.width - 32
        spacing: 0
    }
}
