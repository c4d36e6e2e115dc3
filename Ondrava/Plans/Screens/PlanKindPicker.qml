import QtQuick
import Ondrava.Kit

// The "新建" picker: one row per plan kind; a tap starts a new plan of that kind.
PlanSheet {
    id: root

    property var kinds: []
    signal picked(string kind)

    title: qsTr("新建")
    Repeater {
        model: root.kinds
        ListRow {
            required property var modelData
            objectName: "kind-" + modelData.kind
            width: parent ? parent.width : 0
            title: modelData.title
            subtitle: modelData.subtitle
            chevron: true
            tappable: true
            onTap: root.picked(modelData.kind)
        }
    }
}
