import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// One asset: header, warnings, credentials revealed through the vault, quota, relations and notes.
DetailScreen {
    id: root

    required property VaultScreens screens
    required property double assetId
    property Navigator navigator: null
    readonly property AssetDetailModel model: root.screens.detail(root.assetId, root)

    property bool relationShown: false
    property bool quotaShown: false

    objectName: "asset-detail"
    title: root.model.title
    actions: root.model.found ? toolbar : null

    function open(route, number) {
        if (root.navigator)
            root.navigator.goTo(route, number, "")
    }
    function leave() {
        if (root.navigator)
            root.navigator.goBack()
        else
            root.dismiss()
    }

    Component {
        id: toolbar
        Row {
            spacing: 4
            IconButton {
                objectName: "asset-favorite"
                icon: "star.fill"
                size: 19
                tint: root.model.favorite ? Theme.warning : Theme.ink
                label: qsTr("收藏")
                onClicked: root.model.toggleFavorite()
            }
            IconButton {
                objectName: "asset-edit"
                icon: "pencil"
                size: 19
                label: qsTr("编辑")
                onClicked: root.open("assetEdit", root.assetId)
            }
            IconButton {
                objectName: "asset-delete"
                icon: "trash"
                size: 19
                tint: Theme.danger
                label: qsTr("删除")
                onClicked: deleteDialog.open()
            }
        }
    }

    Column {
        visible: root.model.found
        width: root.columnWidth
        spacing: 12
        topPadding: 8
        bottomPadding: 24

        Row {
            x: 20
            width: parent.width - 40
            spacing: 16
            AssetTile { anchors.verticalCenter: parent.verticalCenter; text: root.model.tileText; service: root.model.serviceId; tint: root.model.tint; size: 64 }
            Column {
                width: parent.width - 80
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                TextEdit {
                    visible: root.model.login.length > 0
                    readOnly: true
                    selectByMouse: true
                    text: root.model.login
                    font: Theme.body
                    color: Theme.inkSecondary
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    Tag { text: root.model.kindLabel; tagColor: Theme.accent }
                    Tag { visible: root.model.serviceName.length > 0; text: root.model.serviceName; tagColor: Theme.inkSecondary }
                    Repeater {
                        model: root.model.tags
                        Tag { required property string modelData; text: "#" + modelData; tagColor: Theme.inkSecondary }
                    }
                }
            }
        }

        WarningBlock {
            objectName: "asset-impact"
            visible: root.model.impact.length > 0
            tone: Theme.warning
            title: root.model.impactTitle
            explanation: qsTr("如果此账号丢失或被盗，以下账号可能被接管或无法找回。")
            assets: root.model.impact
            onOpened: id => root.open("assetDetail", id)
        }
        WarningBlock {
            objectName: "asset-mutual"
            visible: root.model.mutual.length > 0
            tone: Theme.danger
            title: qsTr("存在互相依赖")
            explanation: qsTr("这些账号互为验证方式，同时失守时可能都无法找回。")
            assets: root.model.mutual
            onOpened: id => root.open("assetDetail", id)
        }

        SectionTitle {
            width: parent.width
            text: qsTr("凭据")
            action: qsTr("编辑")
            onTriggered: root.open("assetEdit", root.assetId)
        }
        GlassGroup {
            x: 20
            width: parent.width - 40
            Text {
                visible: root.model.fields.count === 0
                padding: 16
                text: qsTr("还没有字段")
                font: Theme.body
                color: Theme.inkTertiary
            }
            Repeater {
                model: root.model.fields
                Column {
                    required property int index
                    required property string label
                    required property string value
                    required property bool sealed
                    required property string revealed
                    required property bool totp
                    required property string code
                    required property int seconds
                    required property bool canOpen
                    required property bool isUrl
                    width: parent.width
                    Hairline { visible: index > 0; width: parent.width; inset: 16 }
                    AssetFieldRow {
                        width: parent.width
                        fields: root.model.fields
                        index: parent.index; label: parent.label; value: parent.value; sealed: parent.sealed
                        revealed: parent.revealed; totp: parent.totp; code: parent.code; seconds: parent.seconds
                        canOpen: parent.canOpen; isUrl: parent.isUrl
                    }
                }
            }
        }

        SectionTitle {
            visible: root.model.quota.shown === true
            width: parent.width
            text: qsTr("订阅与额度")
            action: root.model.quota.hasQuota ? qsTr("更新") : qsTr("设置")
            onTriggered: root.quotaShown = true
        }
        Block {
            objectName: "asset-quota"
            visible: root.model.quota.shown === true
            x: 20
            width: parent.width - 40
            Text {
                visible: !root.model.quota.hasQuota
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("记录订阅计划、用量与重置时间。")
                font: Theme.body
                color: Theme.inkSecondary
            }
            Row {
                visible: root.model.quota.hasQuota === true
                spacing: 8
                Text { id: planText; text: root.model.quota.plan ?? ""; font.pixelSize: 20; font.weight: Font.DemiBold; color: Theme.ink }
                Text {
                    visible: (root.model.quota.cost ?? "").length > 0
                    anchors.baseline: planText.baseline
                    text: root.model.quota.cost ?? ""
                    font: Theme.body
                    color: Theme.inkSecondary
                }
            }
            Text {
                visible: root.model.quota.usage !== undefined
                topPadding: 8
                text: root.model.quota.usage ?? ""
                font: Theme.body
                color: Theme.inkSecondary
            }
            Item {
                visible: root.model.quota.usage !== undefined
                width: parent.width
                height: 14
                ThinProgress {
                    objectName: "asset-quota-bar"
                    y: 8
                    width: parent.width
                    height: 6
                    fraction: root.model.quota.fraction ?? 0
                    barColor: root.model.quota.level === "red" ? Theme.danger
                              : root.model.quota.level === "amber" ? Theme.warning : Theme.accent
                }
            }
            Text {
                visible: root.model.quota.reset !== undefined
                topPadding: 8
                text: root.model.quota.reset ?? ""
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Text {
                visible: root.model.quota.renew !== undefined
                topPadding: 4
                text: root.model.quota.renew ?? ""
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }

        SectionTitle {
            width: parent.width
            text: qsTr("关系")
            action: qsTr("添加关系")
            onTriggered: root.relationShown = true
        }
        Block {
            visible: !root.model.hasRelations
            x: 20
            width: parent.width - 40
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("记录这个账号依赖哪些账号：验证邮箱、SSO、绑定手机、付款方式；同一个邮箱的不同地址可以关联为别名。")
                font: Theme.body
                color: Theme.inkSecondary
            }
        }
        GlassGroup {
            visible: root.model.relationGroups.length > 0
            x: 20
            width: parent.width - 40
            Repeater {
                model: root.model.relationGroups
                Column {
                    id: group
                    required property var modelData
                    width: parent.width
                    Text {
                        leftPadding: 16
                        topPadding: 10
                        text: group.modelData.title
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.inkTertiary
                    }
                    Repeater {
                        model: group.modelData.rows
                        Item {
                            id: relationRow
                            required property var modelData
                            width: group.width
                            height: 48
                            MouseArea {
                                objectName: "asset-relation-" + relationRow.modelData.relationId
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.open("assetDetail", relationRow.modelData.otherId)
                            }
                            AssetTile {
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                text: relationRow.modelData.tileText
                                service: relationRow.modelData.serviceId
                                tint: relationRow.modelData.tint
                                size: 36
                            }
                            Column {
                                x: 64
                                width: parent.width - 64 - tag.width - remove.width - 36
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text { width: parent.width; elide: Text.ElideRight; text: relationRow.modelData.title; font: Theme.bodyMedium; color: Theme.ink }
                                Text {
                                    visible: relationRow.modelData.subtitle.length > 0
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: relationRow.modelData.subtitle
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                            }
                            Tag {
                                id: tag
                                anchors.right: remove.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: relationRow.modelData.label
                                tagColor: relationRow.modelData.color
                            }
                            IconButton {
                                id: remove
                                objectName: "asset-relation-remove-" + relationRow.modelData.relationId
                                anchors.right: parent.right
                                anchors.rightMargin: 4
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "xmark"
                                size: 13
                                tint: Theme.inkTertiary
                                label: qsTr("删除")
                                onClicked: root.model.removeRelation(relationRow.modelData.relationId)
                            }
                        }
                    }
                }
            }
        }

        SectionTitle { visible: root.model.notes.length > 0; width: parent.width; text: qsTr("备注") }
        Block {
            visible: root.model.notes.length > 0
            x: 20
            width: parent.width - 40
            Text { width: parent.width; wrapMode: Text.Wrap; text: root.model.notes; font: Theme.body; color: Theme.ink }
        }
        PillButton {
            objectName: "asset-ask"
            x: 20
            width: parent.width - 40
            full: true
            primary: false
            text: qsTr("问问岚朵")
            onClicked: if (root.navigator) root.navigator.showChat(root.model.askQuestion, false)
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "asset-delete-dialog"
        anchors.centerIn: parent
        modal: true
        title: root.model.deleteQuestion
        Label { text: qsTr("此操作无法撤销。") }
        footer: DialogButtonBox {
            Button {
                objectName: "asset-delete-confirm"
                text: qsTr("删除")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    deleteDialog.close()
                    root.model.deleteAsset()
                    root.leave()
                }
            }
            Button {
                text: qsTr("取消")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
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
