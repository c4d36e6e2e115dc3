import QtQuick
import Ondrava.Kit
import Ondrava.Account

// Today's use of the cloud model service against the daily allowance; nothing without it.
Text {
    property string line
    visible: line !== ""
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    text: line
    font: Theme.caption
    color: Theme.inkSecondary
}
