import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// One asset: its fields (secrets revealed through the vault), relations, impact and warnings.
DetailScreen {
    id: root

    required property VaultScreens screens
    required property var assetId
    property var navigator: null
    readonly property AssetDetailModel model: root.screens.detail(root.assetId, root)

    property bool relationShown: false
    property bool quotaShown: false

    objectName: "asset-detail"
    title: root.model.title
    actions: Component {
        Row {
            spacing: 8
            IconButton {
                objectName: "asset-favorite"
                icon: "star.fill"
                tint: root.model.favorite ? Theme.warning : Theme.inkTertiary
                label: qsTr("收藏")
                onClicked: root.model.toggleFavorite()
            }
            IconButton {
                objectName: "asset-edit"
                icon: "key"
                label: qsTr("编辑")
                onClicked: if (root.navigator) root.navigator.goTo("assetEdit", root.assetId, "")
            }
            IconButton {
                objectName: "asset-delete"
                icon: "trash"
                tint: Theme.danger
                label: qsTr("删除")
                onClicked: if (root.model.deleteAsset()) root.dismiss()
            }
        }
    }

    Column {
        width: parent.width
        spacing: 8
        padding: 20

        Row {
            spacing: 12
            AssetTile { letter: root.model.letter; tint: root.model.tint }
            Column {
                Text { text: root.model.title; font: Theme.headline; color: Theme.ink }
                Text { text: root.model.kindLabel; font: Theme.caption; color: Theme.inkSecondary }
            }
        }
        Repeater {
            model: root.model.warnings
            Text {
                required property string modelData
                text: "⚠ " + modelData
                font: Theme.caption
                color: Theme.warning
            }
        }
        SectionTitle { text: qsTr("字段"); visible: root.model.fields.count > 0 }
        Repeater {
            model: root.model.fields
            AssetFieldRow {
                width: root.columnWidth - 40
                fields: root.model.fields
            }
        }
        SectionTitle {
            text: qsTr("订阅")
            action: qsTr("订阅与额度")
            onTriggered: root.quotaShown = true
        }
        Text {
            visible: root.model.quotaText.length > 0
            text: root.model.quotaText
            font: Theme.body
            color: Theme.ink
        }
        SectionTitle {
            text: qsTr("关系")
            action: qsTr("添加关系")
            onTriggered: root.relationShown = true
        }
        Repeater {
            model: root.model.relations
            ListRow {
                required property var modelData
                width: root.columnWidth - 40
                title: modelData.other
                subtitle: modelData.label
                trailing: qsTr("移除")
                tappable: true
                onTap: root.model.removeRelation(modelData.relationId)
            }
        }
        Text {
            visible: root.model.impactText.length > 0
            width: root.columnWidth - 40
            wrapMode: Text.Wrap
            text: root.model.impactText
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            visible: root.model.notes.length > 0
            width: root.columnWidth - 40
            wrapMode: Text.Wrap
            text: root.model.notes
            font: Theme.body
            color: Theme.ink
        }
    }

    ClosableSheet {
        objectName: "asset-relation-sheet"
        isPresented: root.relationShown
        sheetWidth: 460
        onDismissRequested: root.relationShown = false
        content: Component {
            RelationSheet { width: 460; model: root.model; onDone: root.relationShown = false }
        }
    }
    ClosableSheet {
        objectName: "asset-quota-sheet"
        isPresented: root.quotaShown
        sheetWidth: 460
        onDismissRequested: root.quotaShown = false
        content: Component {
            QuotaSheet { width: 460; model: root.model; onDone: root.quotaShown = false }
        }
    }

    VaultPromptSheet {
        screens: root.screens
        prompt: root.model.prompt
    }
}
