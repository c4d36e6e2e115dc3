import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// Adds a relation from the asset on screen to another one.
Column {
    id: root

    required property AssetDetailModel model
    property int type: 0
    property var target: null
    property string query: ""
    property string note: ""
    signal done()

    objectName: "relation-sheet"
    padding: 20
    // Its title row leaves the corner free for the sheet's close button, so no strip goes above it.
    readonly property bool sheetHasTitleRow: true
    spacing: 10

    Text { text: qsTr("添加关系"); font: Theme.headline; color: Theme.ink }
    Text {
        width: root.width - 40
        wrapMode: Text.Wrap
        font: Theme.body
        color: Theme.inkSecondary
        text: root.type === 7 ? qsTr("「%1」和哪个邮箱是同一个邮箱的不同地址？").arg(root.model.storedTitle)
                              : qsTr("「%1」依赖于哪个账号？").arg(root.model.storedTitle)
    }
    Flow {
        width: root.width - 40
        spacing: 8
        Repeater {
            model: root.model.relationTypeLabels()
            Chip {
                required property string modelData
                required property int index
                text: modelData
                selected: root.type === index
                onClicked: root.type = index
            }
        }
    }
    Text {
        visible: root.type === 7
        width: root.width - 40
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.inkSecondary
        text: qsTr("两个地址收的是同一个邮箱，仍是两个资产，只是互相关联，不算依赖。")
    }
    Field {
        width: root.width - 40
        placeholder: qsTr("搜索名称、账号、标签")
        text: root.query
        onTextChanged: root.query = text
    }
    Repeater {
        model: root.model.relationCandidates(root.query, root.type)
        Item {
            id: candidate
            required property var modelData
            objectName: "relation-target-" + modelData.title
            width: root.width - 40
            height: 48
            AssetTile { anchors.verticalCenter: parent.verticalCenter; text: candidate.modelData.tileText; service: candidate.modelData.serviceId; tint: candidate.modelData.tint; size: 36 }
            Column {
                x: 48
                width: parent.width - 48 - 30
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { width: parent.width; elide: Text.ElideRight; text: candidate.modelData.title; font: Theme.bodyMedium; color: Theme.ink }
                Text {
                    visible: candidate.modelData.login.length > 0
                    width: parent.width
                    elide: Text.ElideRight
                    text: candidate.modelData.login
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
            SymbolImage {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 18; height: 18
                symbol: root.target === candidate.modelData.assetId ? "checkmark.circle.fill" : "circle.fill"
                color: root.target === candidate.modelData.assetId ? Theme.accent : Theme.inkFaint
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.target = candidate.modelData.assetId
            }
        }
    }
    Field {
        width: root.width - 40
        placeholder: qsTr("说明（可选）")
        text: root.note
        onTextChanged: root.note = text
    }
    PillButton {
        objectName: "relation-add"
        width: root.width - 40
        full: true
        enabled: root.target !== null
        text: qsTr("添加")
        onClicked: if (root.model.addRelation(root.target, root.type, root.note)) root.done()
    }
}
