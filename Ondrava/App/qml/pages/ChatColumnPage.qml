import QtQuick
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.ComputerUse
import Ondrava.Vault

ChatColumn {
    id: page
    required property QtObject main
    vm: main.chat
    // Cards, dates and event lines are written in the interface language.
    language: KitText.language
    cardSections: main.vaultScreens ? {"account": accountSection} : ({})
    toolCards: main.computerUse ? {"propose_plan": planCard} : ({})
    onCloseRequested: main.navigator.chatPresented = false
    // Routes from the chat open in the detail column under their own sidebar entry; the id is a
    // record number or a text.
    onOpenRoute: (route, id) => page.main.sidebarNavigation.openRoute(route, typeof id === "number" ? id : 0,
                                                                    typeof id === "string" ? id : "")

    Component {
        id: accountSection
        AccountCardSection {
            screens: page.main.vaultScreens
            onOpen: id => page.main.sidebarNavigation.openRoute("assetDetail", id, "")
            onEdit: id => page.main.sidebarNavigation.openRoute("assetEdit", id, "")
        }
    }
    // The plan card of a pending computer-use plan.
    Component {
        id: planCard
        CUPlanCard { labels: page.main.computerUse ? page.main.computerUse.fillLabels() : ({}) }
    }
}
