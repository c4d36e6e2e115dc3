import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// The security check of the whole vault, one section per kind of problem.
DetailScreen {
    id: root

    required property VaultScreens screens
    property var navigator: null
    readonly property SecurityCheckModel model: root.screens.security(root)

    objectName: "asset-security-check"
    title: qsTr("安全体检")

    Column {
        width: parent.width
        spacing: 8
        padding: 20

        Text { objectName: "security-summary"; text: root.model.summary; font: Theme.headline; color: Theme.ink }
        Repeater {
            model: root.model.sections
            Column {
                id: section
                required property var modelData
                width: root.columnWidth - 40
                SectionTitle { text: section.modelData.title }
                Repeater {
                    model: section.modelData.items
                    ListRow {
                        required property var modelData
                        width: section.width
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
