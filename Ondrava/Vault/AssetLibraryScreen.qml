import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// Every asset, searchable and filtered by kind; the security check sits on top.
DetailScreen {
    id: root

    required property VaultScreens screens
    property var navigator: null
    readonly property AssetLibraryModel model: root.screens.library(root)

    objectName: "asset-library"
    title: qsTr("数字资产")
    actions: Component {
        Row {
            spacing: 8
            IconButton { objectName: "asset-add"; icon: "plus"; label: qsTr("新建资产"); onClicked: root.open("assetEdit", 0) }
            IconButton { objectName: "asset-settings"; icon: "lock.shield"; label: qsTr("数字资产设置"); onClicked: root.open("assetSettings", 0) }
        }
    }

    function open(route, number) {
        if (root.navigator)
            root.navigator.goTo(route, number, "")
    }

    Column {
        width: parent.width
        spacing: 12
        padding: 20

        Field {
            objectName: "asset-search"
            width: parent.width - 40
            placeholder: qsTr("搜索名称、登录名、标签")
            text: root.model.query
            onTextChanged: if (text !== root.model.query) root.model.query = text
        }
        Flow {
            width: parent.width - 40
            spacing: 8
            Chip {
                text: qsTr("全部")
                selected: root.model.kindFilter < 0
                onClicked: root.model.kindFilter = -1
            }
            Repeater {
                model: root.model.kindLabels
                Chip {
                    required property string modelData
                    required property int index
                    text: modelData
                    selected: root.model.kindFilter === index
                    onClicked: root.model.kindFilter = index
                }
            }
            Chip {
                objectName: "asset-favorites"
                text: qsTr("收藏")
                selected: root.model.favoritesOnly
                onClicked: root.model.favoritesOnly = !root.model.favoritesOnly
            }
        }
        ListRow {
            objectName: "asset-security"
            width: parent.width - 40
            title: qsTr("安全体检")
            trailing: root.model.issueCount > 0 ? qsTr("%n 个问题", "", root.model.issueCount) : qsTr("没有问题")
            chevron: true
            tappable: true
            onTap: root.open("assetSecurity", 0)
        }
        ListRow {
            objectName: "asset-graph"
            width: parent.width - 40
            title: qsTr("关系图谱")
            chevron: true
            tappable: true
            onTap: root.open("assetGraph", 0)
        }
        EmptyState {
            visible: root.model.total === 0
            width: parent.width - 40
            text: qsTr("还没有数字资产")
        }
        Repeater {
            model: root.model
            Item {
                id: row
                required property var assetId
                required property string title
                required property string login
                required property string kindLabel
                required property color tint
                required property string letter
                required property int dependents
                width: parent.width - 40
                height: 56
                AssetTile { x: 0; anchors.verticalCenter: parent.verticalCenter; letter: row.letter; tint: row.tint }
                Column {
                    x: 48
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: row.title; font: Theme.bodyMedium; color: Theme.ink }
                    Text {
                        text: row.login.length > 0 ? row.kindLabel + " · " + row.login : row.kindLabel
                        font: Theme.caption
                        color: Theme.inkSecondary
                    }
                }
                MouseArea {
                    objectName: "asset-row-" + row.assetId
                    anchors.fill: parent
                    onClicked: root.open("assetDetail", row.assetId)
                }
            }
        }
    }
}
