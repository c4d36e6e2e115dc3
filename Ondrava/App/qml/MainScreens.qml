import QtQuick
import Ondrava.AppShell

// The main window's screens, one row each: the sidebar entries it is the root screen of, the
// routes that push it, the file it is read from when it is first shown (PageLoader, so that the
// window loads no screen's types before one is shown, and then only that screen's) and what the
// page is handed, by the names of its own properties. A new screen is its page in its own module
// and a row here.
QtObject {
    id: table
    // The window's view models and services, which the rows hand on.
    required property AppScreens screens

    component Screen: QtObject {
        id: row
        property var entries: []
        property var routes: []
        required property string address
        property var properties: ({})
        property bool takesRoute: false
        property var prepare: null
        readonly property Component page: Component {
            PageLoader { address: row.address; properties: row.properties; takesRoute: row.takesRoute; prepare: row.prepare }
        }
    }

    readonly property list<QtObject> rows: [
        Screen {
            entries: ["inbox"]
            address: "qrc:/Ondrava/Shell/InboxScreen.qml"
            properties: ({"model": screens.inboxModel})
        },
        Screen {
            entries: ["explore"]
            address: "qrc:/Ondrava/Shell/ExploreScreen.qml"
            properties: ({"model": screens.exploreModel})
        },
        Screen {
            entries: ["me"]
            address: "qrc:/Ondrava/Sync/MePage.qml"
            properties: ({"model": screens.meModel})
        },
        Screen {
            entries: ["markdown"]
            address: "qrc:/Ondrava/Utilities/MarkdownToolView.qml"
            properties: ({"model": screens.markdownModel})
        },
        Screen {
            entries: ["calculator"]
            address: "qrc:/Ondrava/Utilities/CalculatorView.qml"
            properties: ({"model": screens.calculatorModel})
        },
        Screen {
            entries: ["clipboard"]
            address: "qrc:/Ondrava/Utilities/ClipboardView.qml"
            properties: ({"store": screens.clipboardStore})
        },
        Screen {
            entries: ["formatter"]
            address: "qrc:/Ondrava/Utilities/FormatterView.qml"
            properties: ({"model": screens.formatterModel})
        },
        Screen {
            entries: ["calendar"]
            address: "qrc:/Ondrava/Connectors/CalendarToolView.qml"
            properties: ({"services": screens.calendarServices})
        },

        // The model services (the home screen's model setup) and a service's page.
        Screen {
            routes: ["model"]
            address: "qrc:/Ondrava/ModelScreens/ModelServicesScreen.qml"
            properties: ({"services": screens.modelServices})
        },
        Screen {
            routes: ["modelProvider"]
            address: "qrc:/Ondrava/Account/ProviderPage.qml"
            takesRoute: true
            properties: ({"services": screens.modelServices, "account": screens.cloudAccount,
                          "settings": screens.serviceSettings, "navigator": screens.navigator})
        },

        // The repayment plans.
        Screen {
            entries: ["repayments"]
            routes: ["repayments"]
            address: "qrc:/Ondrava/Plans/RepaymentsPage.qml"
            properties: ({"services": screens.planServices, "navigator": screens.navigator})
        },
        Screen {
            routes: ["plan"]
            address: "qrc:/Ondrava/Plans/PlanDetailScreen.qml"
            properties: ({"services": screens.planServices})
        },
        Screen {
            routes: ["planNew", "planEdit"]
            address: "qrc:/Ondrava/Plans/PlanEditorScreen.qml"
            properties: ({"services": screens.planServices})
        },

        // The password and asset vault.
        Screen {
            entries: ["assets"]
            routes: ["assets"]
            address: "qrc:/Ondrava/Vault/AssetLibraryPage.qml"
            properties: ({"screens": screens.vaultScreens, "records": screens.recordScreens, "navigator": screens.navigator})
            prepare: () => screens.vaultScreens.prepareLibrary()
        },
        Screen {
            routes: ["assetDetail"]
            address: "qrc:/Ondrava/Vault/AssetDetailPage.qml"
            takesRoute: true
            properties: ({"screens": screens.vaultScreens, "records": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["assetEdit"]
            address: "qrc:/Ondrava/Vault/AssetEditPage.qml"
            takesRoute: true
            properties: ({"screens": screens.vaultScreens, "records": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["assetSecurity"]
            address: "qrc:/Ondrava/Vault/AssetSecurityPage.qml"
            properties: ({"screens": screens.vaultScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["assetGraph"]
            address: "qrc:/Ondrava/Vault/AssetGraphPage.qml"
            properties: ({"screens": screens.vaultScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["assetSettings"]
            address: "qrc:/Ondrava/Vault/AssetSettingsPage.qml"
            properties: ({"screens": screens.vaultScreens, "navigator": screens.navigator})
        },

        // The record screens: sidebar entries and routes of the same name, and the records' own pages.
        Screen {
            entries: ["vault"]
            routes: ["vault"]
            address: "qrc:/Ondrava/RecordScreens/VaultPage.qml"
            properties: ({"screens": screens.recordScreens})
        },
        Screen {
            entries: ["people"]
            routes: ["people"]
            address: "qrc:/Ondrava/RecordScreens/PeoplePage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["reminders"]
            routes: ["reminders"]
            address: "qrc:/Ondrava/RecordScreens/RemindersPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["finance"]
            routes: ["finance"]
            address: "qrc:/Ondrava/RecordScreens/FinancePage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["mood"]
            routes: ["mood"]
            address: "qrc:/Ondrava/RecordScreens/MoodPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["health"]
            routes: ["health"]
            address: "qrc:/Ondrava/RecordScreens/HealthPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["diet"]
            routes: ["diet"]
            address: "qrc:/Ondrava/RecordScreens/DietPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            entries: ["notes"]
            routes: ["notes"]
            address: "qrc:/Ondrava/RecordScreens/NotesPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["note"]
            address: "qrc:/Ondrava/RecordScreens/NotePage.qml"
            takesRoute: true
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["goal"]
            address: "qrc:/Ondrava/RecordScreens/GoalPage.qml"
            takesRoute: true
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["person"]
            address: "qrc:/Ondrava/Family/PersonPage.qml"
            takesRoute: true
            properties: ({"screens": screens.recordScreens, "familyServices": screens.familyHomeScreens,
                          "navigator": screens.navigator})
        },
        Screen {
            routes: ["familyNewPerson"]
            address: "qrc:/Ondrava/RecordScreens/FamilyNewPersonPage.qml"
            properties: ({"screens": screens.recordScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["doc"]
            address: "qrc:/Ondrava/RecordScreens/DocumentPage.qml"
            takesRoute: true
            properties: ({"screens": screens.recordScreens})
        },
        Screen {
            routes: ["docFor"]
            address: "qrc:/Ondrava/RecordScreens/DocumentForPage.qml"
            takesRoute: true
            properties: ({"screens": screens.recordScreens})
        },

        // The family.
        Screen {
            routes: ["family"]
            address: "qrc:/Ondrava/Family/FamilyPage.qml"
            properties: ({"services": screens.familyHomeScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["familyCreate"]
            address: "qrc:/Ondrava/Family/FamilyCreatePage.qml"
            properties: ({"services": screens.familyHomeScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["familyMember"]
            address: "qrc:/Ondrava/Family/FamilyMemberPage.qml"
            takesRoute: true
            properties: ({"services": screens.familyHomeScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["familyJoin"]
            address: "qrc:/Ondrava/Family/FamilyJoinPage.qml"
            properties: ({"services": screens.familyScreens, "homeServices": screens.familyHomeScreens,
                          "navigator": screens.navigator})
        },
        Screen {
            routes: ["familyClaim"]
            address: "qrc:/Ondrava/Family/FamilyClaimPage.qml"
            properties: ({"services": screens.familyScreens, "syncServices": screens.syncScreens,
                          "navigator": screens.navigator})
        },

        // The account; the sync settings live on its page.
        Screen {
            routes: ["account", "sync"]
            address: "qrc:/Ondrava/Account/AccountPage.qml"
            properties: ({"account": screens.cloudAccount, "syncServices": screens.syncScreens, "navigator": screens.navigator})
        },

        // The me tab's data, connectors and data sources.
        Screen {
            routes: ["data"]
            address: "qrc:/Ondrava/Backup/DataPage.qml"
            properties: ({"model": screens.dataScreen, "navigator": screens.navigator})
        },
        Screen {
            routes: ["connectors"]
            address: "qrc:/Ondrava/Connectors/ConnectorsPage.qml"
            properties: ({"screens": screens.connectorScreens, "navigator": screens.navigator})
        },
        Screen {
            routes: ["dataSources"]
            address: "qrc:/Ondrava/Connectors/DataSourcesPage.qml"
            properties: ({"screens": screens.connectorScreens, "navigator": screens.navigator})
        },

        // The settings home (a sidebar entry and the route of the same name) and its pages.
        Screen {
            entries: ["settings"]
            routes: ["settings"]
            address: "qrc:/Ondrava/Settings/SettingsPage.qml"
            properties: ({"screens": screens.settingsScreens, "computerUse": screens.computerUse,
                          "settings": screens.preferences, "desktop": screens.desktopSettings,
                          "assist": screens.assistSettings, "monitor": screens.permissionsMonitor,
                          "downloads": screens.downloadsWatcher, "syncServices": screens.syncScreens})
        },
        Screen {
            routes: ["memories"]
            address: "qrc:/Ondrava/Settings/MemoriesPage.qml"
            properties: ({"screens": screens.settingsScreens})
        },
        Screen {
            routes: ["persona"]
            address: "qrc:/Ondrava/Settings/PersonaPage.qml"
            properties: ({"screens": screens.settingsScreens})
        },
        Screen {
            routes: ["permissions"]
            address: "qrc:/Ondrava/Settings/PermissionsPage.qml"
            properties: ({"screens": screens.settingsScreens})
        },
        Screen {
            routes: ["audit"]
            address: "qrc:/Ondrava/Settings/AuditPage.qml"
            properties: ({"screens": screens.settingsScreens})
        },
        Screen {
            routes: ["push"]
            address: "qrc:/Ondrava/Settings/PushPage.qml"
            properties: ({"screens": screens.settingsScreens, "settings": screens.preferences})
        },
        Screen {
            routes: ["profile"]
            address: "qrc:/Ondrava/Settings/ProfilePage.qml"
            properties: ({"screens": screens.settingsScreens})
        }
    ]

    // Root screens of the sidebar entries by raw value, and route screens by route name.
    readonly property var rootScreens: pagesBy("entries")
    readonly property var routeScreens: pagesBy("routes")
    function pagesBy(names) {
        const map = {}
        for (let i = 0; i < rows.length; ++i) {
            const row = rows[i]
            for (const name of row[names])
                map[name] = row.page
        }
        return map
    }

    // The window's sheets and its chat column.
    readonly property Component searchPaletteView: Component {
        PageLoader {
            address: "qrc:/Ondrava/Launcher/SearchPalettePage.qml"
            properties: ({"model": screens.globalSearch, "sidebarNavigation": screens.sidebarNavigation})
        }
    }
    readonly property Component welcomeView: Component {
        PageLoader {
            address: "qrc:/Ondrava/Settings/WelcomePage.qml"
            asynchronous: true
            properties: ({"screens": screens.settingsScreens, "account": screens.cloudAccount})
        }
    }
    readonly property Component chatColumnView: Component {
        PageLoader {
            address: "pages/ChatColumnPage.qml"
            properties: ({"vm": screens.chat, "navigator": screens.navigator, "sidebarNavigation": screens.sidebarNavigation,
                          "vaultScreens": screens.vaultScreens, "computerUse": screens.computerUse})
        }
    }
}
