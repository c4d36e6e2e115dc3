import QtQuick
import Ondrava.Kit
import Ondrava.Settings

// The assistant's name, how it addresses the user, its personality and avatar colour; written
// only on "保存".
DetailScreen {
    id: screen
    objectName: "persona-screen"

    required property PersonaScreenModel model

    title: qsTr("性格与昵称")
    scrollId: "persona"
    onDismiss: screen.model.back()

    Column {
        x: 20
        width: parent.width - 40
        topPadding: 8
        spacing: 18

        Row {
            spacing: 16
            Avatar {
                objectName: "persona-avatar"
                name: screen.model.name
                index: screen.model.avatar
                size: 64
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Repeater {
                    model: Theme.avatarColors.length
                    Rectangle {
                        required property int index
                        objectName: "persona-swatch-" + index
                        width: 28; height: 28
                        radius: 14
                        color: Theme.avatarColors[index]
                        border.width: 2
                        border.color: screen.model.avatar === index ? Theme.ink : Theme.canvas
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: screen.model.avatar = parent.index
                        }
                    }
                }
            }
        }
        Field {
            objectName: "persona-name"
            label: qsTr("它的名字")
            text: screen.model.name
            placeholder: screen.model.defaultName
            onTextChanged: screen.model.name = text
        }
        Field {
            objectName: "persona-user"
            label: qsTr("它怎么叫你（昵称）")
            text: screen.model.user
            placeholder: qsTr("如：阿明；真实姓名在「个人」里填")
            onTextChanged: screen.model.user = text
        }
        Text {
            text: qsTr("性格")
            font: Theme.caption
            color: Theme.inkSecondary
        }
        ChipRow {
            objectName: "persona-presets"
            options: screen.model.presets
            selected: screen.model.personality
            onSelect: value => screen.model.personality = value
        }
        Field {
            objectName: "persona-personality"
            label: qsTr("也可以自己描述")
            text: screen.model.personality
            multiline: true
            onTextChanged: screen.model.personality = text
        }
        PillButton {
            objectName: "persona-save"
            width: parent.width
            full: true
            text: qsTr("保存")
            onClicked: screen.model.save()
        }
    }
}
