import QtQuick
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.ComputerUse
import Ondrava.Shell
import Ondrava.Vault

// The window's chat column, with the cards of the roles above the chat; `vm` goes to the column
// itself.
ChatColumn {
    id: page
    required property Navigator navigator
    required property SidebarNavigation sidebarNavigation
    // The vault's account cards and the computer-use plan card; absent where the window has none.
    required property VaultScreens vaultScreens
    required property ComputerUseSettings computerUse
    // Cards, dates and event lines are written in the interface language.
    language: KitText.language
    cardSections: vaultScreens ? {"account": accountSection} : ({})
    toolCards: computerUse ? {"propose_plan": planCard} : ({})
    onCloseRequested: navigator.chatPresented = false
    // Routes from the chat open in the detail column under their own sidebar entry; the id is a
    // record number or a text.
    onOpenRoute: (route, id) => page.sidebarNavigation.openRoute(route, typeof id === "number" ? id : 0,
                                                               typeof id === "string" ? id : "")

    Component {
        id: accountSection
        AccountCardSection {
            screens: page.vaultScreens
            onOpen: id => page.sidebarNavigation.openRoute("assetDetail", id, "")
            onEdit: id => page.sidebarNavigation.openRoute("assetEdit", id, "")
        }
    }
    // The plan card of a pending computer-use plan.
    Component {
        id: planCard
        CUPlanCard { labels: page.computerUse ? page.computerUse.fillLabels() : ({}) }
    }
}
