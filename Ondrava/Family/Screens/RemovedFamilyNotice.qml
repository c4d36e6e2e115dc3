import QtQuick
import Ondrava.Kit
import Ondrava.Family
import Ondrava.Sync

// This device was removed from a family; its records stay as a private copy. `triggered`
// acknowledges it.
SyncNoticeCard {
    property string name

    objectName: "family-removed-notice"
    text: qsTr("你已被移出家庭『%1』。家里的档案已作为副本保留在你的档案里。").arg(name)
    action: qsTr("知道了")
    inset: true
}
