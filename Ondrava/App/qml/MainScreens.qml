import QtQuick

// The main window's screens, one row each: the sidebar entries it is the root screen of, the
// routes that push it, the file it is read from when it is first shown (PageLoader, so that the
// window loads no screen's types before one is shown, and then only that screen's) and what the
// page is handed, by the names of its own properties. A row whose services the window was made
// without is left out. A new screen is its page in its own module and a row here.
QtObject {
    id: table
    // The main window: the models and services the rows hand on.
    required property QtObject main

    component Screen: QtObject {
        id: row
        property var entries: []
        property var routes: []
        property bool available: true
        required property string address
        property var properties: ({})
        property bool takesRoute: false
        readonly property Component page: Component {
            PageLoader { address: row.address; properties: row.properties; takesRoute: row.takesRoute }
        }
    }

    readonly property list<QtObject> rows: [
        Screen {
            entries: ["inbox"]
            address: "qrc:/Ondrava/Shell/InboxScreen.qml"
            properties: ({"model": main.inboxModel})
        },
        Screen {
            entries: ["explore"]
            address: "qrc:/Ondrava/Shell/ExploreScreen.qml"
            properties: ({"model": main.exploreModel})
        },
        Screen {
            entries: ["me"]
            address: "qrc:/Ondrava/Sync/MePage.qml"
            properties: ({"model": main.meModel})
        },
        Screen {
            entries: ["markdown"]
            available: main.markdownModel !== null
            address: "qrc:/Ondrava/Utilities/MarkdownToolView.qml"
            properties: ({"model": main.markdownModel})
        },
        Screen {
            entries: ["calculator"]
            available: main.calculatorModel !== null
            address: "qrc:/Ondrava/Utilities/CalculatorView.qml"
            properties: ({"model": main.calculatorModel})
        },
        Screen {
            entries: ["clipboard"]
            available: main.clipboardStore !== null
            address: "qrc:/Ondrava/Utilities/ClipboardView.qml"
            properties: ({"store": main.clipboardStore})
        },
        Screen {
            entries: ["formatter"]
            available: main.formatterModel !== null
            address: "qrc:/Ondrava/Utilities/FormatterView.qml"
            properties: ({"model": main.formatterModel})
        },
        Screen {
            entries: ["calendar"]
            available: main.calendarServices !== null
            address: "qrc:/Ondrava/Connectors/CalendarToolView.qml"
            properties: ({"services": main.calendarServices})
        },

        // The model services (the home screen's model setup) and a service's page.
        Screen {
            routes: ["model"]
            address: "qrc:/Ondrava/ModelScreens/ModelServicesScreen.qml"
            properties: ({"services": main.modelServices})
        },
        Screen {
            routes: ["modelProvider"]
            address: "qrc:/Ondrava/Account/ProviderPage.qml"
            takesRoute: true
            properties: ({"services": main.modelServices, "account": main.cloudAccount,
                          "settings": main.serviceSettings, "navigator": main.navigator})
        },

        // The repayment plans.
        Screen {
            entries: ["repayments"]
            routes: ["repayments"]
            available: main.planServices !== null
            address: "qrc:/Ondrava/Plans/RepaymentsPage.qml"
            properties: ({"services": main.planServices, "navigator": main.navigator})
        },
        Screen {
            routes: ["plan"]
            available: main.planServices !== null
            address: "qrc:/Ondrava/Plans/PlanDetailScreen.qml"
            properties: ({"services": main.planServices})
        },
        Screen {
            routes: ["planNew", "planEdit"]
            available: main.planServices !== null
            address: "qrc:/Ondrava/Plans/PlanEditorScreen.qml"
            properties: ({"services": main.planServices})
        },

        // The password and asset vault.
        Screen {
            entries: ["assets"]
            routes: ["assets"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetLibraryPage.qml"
            properties: ({"screens": main.vaultScreens, "records": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["assetDetail"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetDetailPage.qml"
            takesRoute: true
            properties: ({"screens": main.vaultScreens, "records": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["assetEdit"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetEditPage.qml"
            takesRoute: true
            properties: ({"screens": main.vaultScreens, "records": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["assetSecurity"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetSecurityPage.qml"
            properties: ({"screens": main.vaultScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["assetGraph"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetGraphPage.qml"
            properties: ({"screens": main.vaultScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["assetSettings"]
            available: main.vaultScreens !== null
            address: "qrc:/Ondrava/Vault/AssetSettingsPage.qml"
            properties: ({"screens": main.vaultScreens, "navigator": main.navigator})
        },

        // The record screens: sidebar entries and routes of the same name, and the records' own pages.
        Screen {
            entries: ["vault"]
            routes: ["vault"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/VaultPage.qml"
            properties: ({"screens": main.recordScreens})
        },
        Screen {
            entries: ["people"]
            routes: ["people"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/PeoplePage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["reminders"]
            routes: ["reminders"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/RemindersPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["finance"]
            routes: ["finance"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/FinancePage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["mood"]
            routes: ["mood"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/MoodPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["health"]
            routes: ["health"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/HealthPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["diet"]
            routes: ["diet"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/DietPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            entries: ["notes"]
            routes: ["notes"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/NotesPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["note"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/NotePage.qml"
            takesRoute: true
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["goal"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/GoalPage.qml"
            takesRoute: true
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["person"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/Family/PersonPage.qml"
            takesRoute: true
            properties: ({"screens": main.recordScreens, "familyServices": main.familyHomeScreens,
                          "navigator": main.navigator})
        },
        Screen {
            routes: ["familyNewPerson"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/FamilyNewPersonPage.qml"
            properties: ({"screens": main.recordScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["doc"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/DocumentPage.qml"
            takesRoute: true
            properties: ({"screens": main.recordScreens})
        },
        Screen {
            routes: ["docFor"]
            available: main.recordScreens !== null
            address: "qrc:/Ondrava/RecordScreens/DocumentForPage.qml"
            takesRoute: true
            properties: ({"screens": main.recordScreens})
        },

        // The family.
        Screen {
            routes: ["family"]
            available: main.familyHomeScreens !== null
            address: "qrc:/Ondrava/Family/FamilyPage.qml"
            properties: ({"services": main.familyHomeScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["familyCreate"]
            available: main.familyHomeScreens !== null
            address: "qrc:/Ondrava/Family/FamilyCreatePage.qml"
            properties: ({"services": main.familyHomeScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["familyMember"]
            available: main.familyHomeScreens !== null
            address: "qrc:/Ondrava/Family/FamilyMemberPage.qml"
            takesRoute: true
            properties: ({"services": main.familyHomeScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["familyJoin"]
            available: main.familyScreens !== null
            address: "qrc:/Ondrava/Family/FamilyJoinPage.qml"
            properties: ({"services": main.familyScreens, "homeServices": main.familyHomeScreens,
                          "navigator": main.navigator})
        },
        Screen {
            routes: ["familyClaim"]
            available: main.familyScreens !== null
            address: "qrc:/Ondrava/Family/FamilyClaimPage.qml"
            properties: ({"services": main.familyScreens, "syncServices": main.syncScreens,
                          "navigator": main.navigator})
        },

        // The account; the sync settings live on its page.
        Screen {
            routes: ["account", "sync"]
            available: main.cloudAccount !== null
            address: "qrc:/Ondrava/Account/AccountPage.qml"
            properties: ({"account": main.cloudAccount, "syncServices": main.syncScreens, "navigator": main.navigator})
        },

        // The me tab's data, connectors and data sources.
        Screen {
            routes: ["data"]
            available: main.dataScreen !== null
            address: "qrc:/Ondrava/Backup/DataPage.qml"
            properties: ({"model": main.dataScreen, "navigator": main.navigator})
        },
        Screen {
            routes: ["connectors"]
            available: main.connectorScreens !== null
            address: "qrc:/Ondrava/Connectors/ConnectorsPage.qml"
            properties: ({"screens": main.connectorScreens, "navigator": main.navigator})
        },
        Screen {
            routes: ["dataSources"]
            available: main.connectorScreens !== null
            address: "qrc:/Ondrava/Connectors/DataSourcesPage.qml"
            properties: ({"screens": main.connectorScreens, "navigator": main.navigator})
        },

        // The settings home (a sidebar entry and the route of the same name) and its pages.
        Screen {
            entries: ["settings"]
            routes: ["settings"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/SettingsPage.qml"
            properties: ({"screens": main.settingsScreens, "computerUse": main.computerUse,
                          "settings": main.preferences, "desktop": main.desktopSettings,
                          "assist": main.assistSettings, "monitor": main.permissionsMonitor,
                          "downloads": main.downloadsWatcher, "syncServices": main.syncScreens})
        },
        Screen {
            routes: ["memories"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/MemoriesPage.qml"
            properties: ({"screens": main.settingsScreens})
        },
        Screen {
            routes: ["persona"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/PersonaPage.qml"
            properties: ({"screens": main.settingsScreens})
        },
        Screen {
            routes: ["permissions"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/PermissionsPage.qml"
            properties: ({"screens": main.settingsScreens})
        },
        Screen {
            routes: ["audit"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/AuditPage.qml"
            properties: ({"screens": main.settingsScreens})
        },
        Screen {
            routes: ["push"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/PushPage.qml"
            properties: ({"screens": main.settingsScreens, "settings": main.preferences})
        },
        Screen {
            routes: ["profile"]
            available: main.settingsScreens !== null
            address: "qrc:/Ondrava/Settings/ProfilePage.qml"
            properties: ({"screens": main.settingsScreens})
        }
    ]

    // Root screens of the sidebar entries by raw value, and route screens by route name.
    readonly property var rootScreens: pagesBy("entries")
    readonly property var routeScreens: pagesBy("routes")
    function pagesBy(names) {
        const map = {}
        for (let i = 0; i < rows.length; ++i) {
            const row = rows[i]
            if (row.available) {
                for (const name of row[names])
                    map[name] = row.page
            }
        }
        return map
    }

    // The window's sheets and its chat column.
    readonly property Component searchPaletteView: Component {
        PageLoader {
            address: "qrc:/Ondrava/Launcher/SearchPalettePage.qml"
            properties: ({"model": main.globalSearch, "sidebarNavigation": main.sidebarNavigation})
        }
    }
    readonly property Component welcomeView: Component {
        PageLoader {
            address: "qrc:/Ondrava/Settings/WelcomePage.qml"
            asynchronous: true
            properties: ({"screens": main.settingsScreens, "account": main.cloudAccount})
        }
    }
    readonly property Component chatColumnView: Component {
        PageLoader {
            address: "pages/ChatColumnPage.qml"
            properties: ({"vm": main.chat, "navigator": main.navigator, "sidebarNavigation": main.sidebarNavigation,
                          "vaultScreens": main.vaultScreens, "computerUse": main.computerUse})
        }
    }
}
