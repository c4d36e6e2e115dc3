import QtQuick
import Ondrava.Kit
import QtQuick.Controls

// A tooltip over its parent while the pointer rests there.
Item {
    property string text
    anchors.fill: parent
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && text !== ""
    ToolTip.text: text
    ToolTip.delay: 600
}
