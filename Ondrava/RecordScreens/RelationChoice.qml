import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// "他是你的": the "本人" chip (when offered) and the relation chips of a person form.
Column {
    id: root

    required property PersonScreenModel model

    objectName: "relation-choice"
    spacing: 8
    width: parent ? parent.width : implicitWidth

    Text { text: qsTr("他是你的"); font: Theme.caption; color: Theme.inkSecondary }
    FlowLayout {
        width: root.width
        spacing: 8
        Chip {
            objectName: "relation-self"
            visible: root.model.selfOffered
            text: qsTr("本人")
            selected: root.model.bindSelf || root.model.ownRecord
            enabled: root.model.claimant === "" && !root.model.ownRecord
            opacity: root.model.claimant !== "" ? 0.4 : 1
            onClicked: root.model.toggleSelf()
        }
        Repeater {
            model: root.model.ownRecord ? [] : root.model.relationOptions
            Chip {
                required property var modelData
                objectName: "relation-chip-" + modelData.key
                text: modelData.label
                selected: root.model.relationCategory !== undefined && root.model.relationCategory !== null
                          && root.model.relationCategory === modelData.value
                onClicked: root.model.chooseRelation(modelData.value)
            }
        }
    }
    Text {
        objectName: "self-claimed"
        visible: root.model.selfOffered && root.model.claimant !== ""
        text: qsTr("这是%1的档案").arg(root.model.claimant)
        font: Theme.caption
        color: Theme.inkSecondary
    }
}
