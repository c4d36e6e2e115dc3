import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// The settings screen of the model services: the active service, every service grouped and
// searchable, the capability fallbacks and the consent to share data.
DetailScreen {
    id: root

    property ModelServices services: null
    property bool visionSheet: false
    property bool searchSheet: false

    title: qsTr("模型")
    onDismiss: if (services) services.back()

    ModelServicesScreenModel {
        id: vm
        services: root.services
    }

    Text {
        x: 20
        width: parent.width - 40
        topPadding: 8
        text: qsTr("选择岚朵使用的模型服务。每家的 Key 分开保存在系统钥匙串，只在本机。")
        font.pixelSize: 13
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
    }

    // With no service set up yet, no catalogue service is named as if the user had chosen it.
    Item {
        visible: vm.noService
        width: parent.width
        height: none.height + 12
        Block {
            id: none
            objectName: "no-service"
            x: 20; y: 12
            width: parent.width - 40
            filled: true
            Column {
                width: parent.width
                spacing: 8
                Text {
                    width: parent.width
                    text: qsTr("还没有可用的模型服务")
                    font: Theme.title
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: qsTr("在下面选一家服务填上 API Key，或添加一个 OpenAI 兼容的服务，就能开始对话。")
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }
                PillButton {
                    objectName: "no-service-add"
                    text: qsTr("添加自定义服务")
                    onClicked: vm.open("new")
                }
            }
        }
    }

    Item {
        visible: vm.hasCurrent && !vm.noService
        width: parent.width
        height: card.height + 12
        Block {
            id: card
            objectName: "current-service"
            x: 20; y: 12
            width: parent.width - 40
            filled: true
            Column {
                width: parent.width
                spacing: 4
                Text { text: qsTr("当前使用"); font: Theme.small; color: Theme.inkTertiary }
                Text {
                    objectName: "current-name"
                    width: parent.width
                    text: vm.currentName
                    font: Theme.title
                    color: Theme.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "current-model"
                    width: parent.width
                    text: vm.currentModel
                    font.pixelSize: 15
                    color: Theme.inkSecondary
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: vm.currentCapabilities
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                }
            }
        }
    }

    SectionTitle { text: qsTr("模型服务") }

    Item {
        visible: vm.showSearch
        width: parent.width
        height: search.implicitHeight + 4
        ProviderSearchBox {
            id: search
            x: 20
            width: parent.width - 40
            query: vm.query
            onQueryChanged: vm.query = query
            placeholder: qsTr("搜索，如 GPT、Gemini、DeepSeek")
        }
    }

    Text {
        objectName: "provider-empty"
        visible: vm.emptyText !== ""
        x: 20
        width: parent.width - 40
        topPadding: 12
        bottomPadding: 12
        text: vm.emptyText
        font.pixelSize: 13
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
    }

    Repeater {
        model: vm.sections
        Column {
            id: section
            required property var modelData
            width: parent ? parent.width : 0
            Text {
                x: 20
                topPadding: 10
                bottomPadding: 4
                text: section.modelData.title
                font: Theme.small
                color: Theme.inkTertiary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            GlassGroup {
                Repeater {
                    model: section.modelData.rows
                    Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        Hairline { visible: entry.index > 0; inset: 20 }
                        ListRow {
                            objectName: "provider-row-" + entry.modelData.id
                            title: entry.modelData.title
                            subtitle: entry.modelData.subtitle
                            trailing: entry.modelData.trailing
                            trailingColor: entry.modelData.trailingAccent ? Theme.accent : undefined
                            chevron: true
                            tappable: true
                            onTap: vm.open(entry.modelData.id)
                        }
                    }
                }
            }
        }
    }

    Item { width: 1; height: 12 }
    GlassGroup {
        ListRow {
            objectName: "provider-add"
            icon: "plus"
            title: qsTr("添加自定义服务")
            chevron: true
            tappable: true
            onTap: vm.open("new")
        }
    }

    SectionTitle { text: qsTr("能力补位") }
    GlassGroup {
        ListRow {
            objectName: "vision-fallback"
            title: qsTr("看图补位")
            subtitle: vm.visionSubtitle
            chevron: true
            tappable: true
            onTap: root.visionSheet = true
        }
        Hairline { inset: 20 }
        ListRow {
            objectName: "search-fallback"
            title: qsTr("联网补位")
            subtitle: vm.searchSubtitle
            chevron: true
            tappable: true
            onTap: root.searchSheet = true
        }
    }

    Item { width: 1; height: 24 }
    Hairline { inset: 20 }

    Item {
        width: parent.width
        height: consent.height + 12
        Row {
            id: consent
            x: 20; y: 12
            width: parent.width - 40
            spacing: 8
            Column {
                width: parent.width - (revoke.visible ? revoke.width + parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text { text: qsTr("AI 数据共享"); font: Theme.bodyMedium; color: Theme.ink }
                Text {
                    objectName: "consent-status"
                    width: parent.width
                    text: vm.consentText
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }
            }
            PillButton {
                id: revoke
                objectName: "consent-revoke"
                visible: vm.aiConsent
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("撤回")
                danger: true
                primary: false
                onClicked: vm.revoke()
            }
        }
    }

    ClosableSheet {
        isPresented: root.visionSheet
        sheetWidth: 460
        onDismissRequested: root.visionSheet = false
        content: root.visionSheet ? visionContent : null
    }
    ClosableSheet {
        isPresented: root.searchSheet
        sheetWidth: 460
        onDismissRequested: root.searchSheet = false
        content: root.searchSheet ? searchContent : null
    }
    Component {
        id: visionContent
        VisionFallbackSheet {
            objectName: "vision-sheet"
            services: root.services
            onDone: root.visionSheet = false
        }
    }
    Component {
        id: searchContent
        SearchFallbackSheet {
            objectName: "search-sheet"
            services: root.services
            onDone: root.searchSheet = false
        }
    }
}
