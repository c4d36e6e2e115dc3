import QtQuick
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// The security check of the whole vault: five kinds of finding, each row opening its asset.
DetailScreen {
    id: root

    required property VaultScreens screens
    property Navigator navigator: null
    readonly property SecurityCheckModel model: root.screens.security(root)

    objectName: "asset-security-check"
    title: qsTr("安全体检")

    Column {
        width: root.columnWidth
        spacing: 10
        topPadding: 8
        bottomPadding: 24

        EmptyState {
            objectName: "security-empty"
            visible: root.model.issueCount === 0
            width: parent.width
            text: qsTr("没有发现问题")
        }
        Repeater {
            model: root.model.sections
            Column {
                id: section
                required property var modelData
                width: root.columnWidth
                spacing: 6
                SectionTitle { width: parent.width; text: section.modelData.title }
                GlassGroup {
                    x: 20
                    width: parent.width - 40
                    Repeater {
                        model: section.modelData.rows
                        Column {
                            required property var modelData
                            required property int index
                            width: parent.width
                            Hairline { visible: index > 0; width: parent.width; inset: 16 }
                            ListRow {
                                width: parent.width
                                title: modelData.title
                                chevron: true
                                tappable: true
                                onTap: if (root.navigator) root.navigator.goTo("assetDetail", modelData.assetId, "")
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "security-unrated"
            visible: root.model.unratedText.length > 0
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: root.model.unratedText
            font: Theme.caption
            color: Theme.inkSecondary
        }
        PillButton {
            objectName: "security-ask"
            visible: root.model.issueCount > 0
            x: 20
            width: parent.width - 40
            full: true
            primary: false
            text: qsTr("问问岚朵")
            onClicked: if (root.navigator) root.navigator.showChat(root.model.askText, false)
        }
    }
}
