import QtQuick
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// Every asset by kind: search, kind and favourite chips, the key figures and one section per kind.
DetailScreen {
    id: root

    required property VaultScreens screens
    property Navigator navigator: null
    readonly property AssetLibraryModel model: root.screens.library(root)

    objectName: "asset-library"
    title: qsTr("数字资产")
    scrollId: "asset-list"
    // A long list grows as the view nears its end.
    ShowMoreNearEnd { flick: root.detailScrollProxy; model: root.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: root.detailScrollProxy; repeater: rows }
    actions: Component {
        Row {
            spacing: 4
            IconButton { objectName: "asset-graph"; icon: "point.3.connected.trianglepath.dotted"; size: 19; label: qsTr("关系图谱"); onClicked: root.open("assetGraph", 0) }
            IconButton { objectName: "asset-settings"; icon: "key"; size: 19; label: qsTr("主密码"); onClicked: root.open("assetSettings", 0) }
            IconButton { objectName: "asset-add"; icon: "plus"; size: 19; label: qsTr("添加"); onClicked: root.open("assetEdit", 0) }
        }
    }

    function open(route, number) {
        if (root.navigator)
            root.navigator.goTo(route, number, "")
    }

    Column {
        width: root.columnWidth
        spacing: 12
        topPadding: 8
        bottomPadding: 24

        EmptyState {
            objectName: "asset-empty"
            visible: root.model.loaded && root.model.total === 0
            width: parent.width
            text: qsTr("还没有数字资产")
            action: qsTr("添加")
            onTriggered: root.open("assetEdit", 0)
        }
        Field {
            objectName: "asset-search"
            visible: root.model.total > 0
            x: 20
            width: parent.width - 40
            placeholder: qsTr("搜索名称、账号、标签")
            text: root.model.query
            onTextChanged: if (text !== root.model.query) root.model.query = text
        }
        Flickable {
            visible: root.model.total > 0
            width: parent.width
            height: chips.height
            contentWidth: chips.width
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chips
                leftPadding: 16
                rightPadding: 16
                topPadding: 10
                bottomPadding: 10
                spacing: 8
                Repeater {
                    model: root.model.chips
                    Chip {
                        required property var modelData
                        objectName: "asset-chip-" + modelData.kind
                        text: modelData.text
                        selected: modelData.selected
                        onClicked: {
                            if (modelData.kind === -1) {
                                root.model.kindFilter = -1
                                root.model.favoritesOnly = false
                            } else if (modelData.kind === -2) {
                                root.model.favoritesOnly = !root.model.favoritesOnly
                            } else {
                                root.model.kindFilter = modelData.kind
                            }
                        }
                    }
                }
            }
        }
        Row {
            objectName: "asset-figures"
            visible: root.model.total > 0 && root.model.showsFigures
            x: 20
            spacing: 10
            readonly property real cell: (root.columnWidth - 40 - 20) / 3
            Block {
                width: parent.cell
                Metric { value: String(root.model.total); label: qsTr("资产") }
            }
            Block {
                width: parent.cell
                Metric { value: String(root.model.relationCount); label: qsTr("关系") }
            }
            Block {
                objectName: "asset-issues"
                width: parent.cell
                tappable: true
                onTap: root.open("assetSecurity", 0)
                Metric {
                    value: String(root.model.issueCount)
                    label: qsTr("需关注")
                    valueColor: root.model.issueCount > 0 ? Theme.warning : Theme.ink
                }
            }
        }
        EmptyState {
            objectName: "asset-no-match"
            visible: root.model.total > 0 && root.model.shownCount === 0
            width: parent.width
            text: qsTr("没有匹配的结果")
        }
        Column {
            width: parent.width
            Repeater {
                id: rows
                model: root.model
                // The rows on screen are made with the page, the others in the frames after.
                delegate: LazyRow {
                    id: lazyAsset
                    required property double assetId
                    required property string title
                    required property string storedTitle
                    required property string subtitle
                    required property string tileText
                    required property string serviceId
                    required property color tint
                    required property bool favorite
                    required property string badge
                    required property string section
                    required property bool firstInSection
                    // The list starts under the search, chips and figures: fewer rows are on screen at first.
                    eager: lazyAsset.index < 10
                    width: root.columnWidth
                    estimate: 57
                    content: Component {
                        Column {
                            width: lazyAsset.width

                            // A kind's heading is made only over its first row.
                            Loader {
                                width: parent.width
                                active: lazyAsset.firstInSection
                                sourceComponent: SectionTitle { text: lazyAsset.section }
                            }
                            Hairline { visible: !lazyAsset.firstInSection; width: parent.width; inset: 68 }
                            Item {
                                width: parent.width
                                height: 56
                                AssetTile { x: 16; anchors.verticalCenter: parent.verticalCenter; text: lazyAsset.tileText; service: lazyAsset.serviceId; tint: lazyAsset.tint; size: 36 }
                                Column {
                                    x: 64
                                    width: parent.width - 64 - badgeText.width - 48
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 2
                                    Row {
                                        spacing: 4
                                        Text { text: lazyAsset.title; font: Theme.bodyMedium; color: Theme.ink; elide: Text.ElideRight }
                                        SymbolImage {
                                            visible: lazyAsset.favorite
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 11; height: 11
                                            symbol: "star.fill"
                                            color: Theme.warning
                                        }
                                    }
                                    Text { width: parent.width; text: lazyAsset.subtitle; font: Theme.caption; color: Theme.inkSecondary; elide: Text.ElideRight }
                                }
                                Text {
                                    id: badgeText
                                    anchors.right: chevron.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: lazyAsset.badge
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                                SymbolImage {
                                    id: chevron
                                    anchors.right: parent.right
                                    anchors.rightMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 12; height: 12
                                    symbol: "chevron.right"
                                    color: Theme.inkFaint
                                }
                                MouseArea {
                                    objectName: "asset-row-" + lazyAsset.storedTitle
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    Accessible.role: Accessible.Button
                                    Accessible.name: lazyAsset.title
                                    onClicked: root.open("assetDetail", lazyAsset.assetId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
