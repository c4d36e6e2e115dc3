import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The small "我" at the end of the user's own row.
Tag {
    objectName: "me-tag"
    text: qsTr("我")
    tagColor: Theme.inkSecondary
}
