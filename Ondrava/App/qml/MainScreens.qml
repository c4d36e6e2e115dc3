import QtQuick

// The main window's screens, columns and sheets by name. Each is read from its own file in
// pages/ when it is first shown (PageLoader), so that the window loads no screen's types
// before one is shown, and then only that screen's.
QtObject {
    id: screens
    // The main window: the models and services the pages take.
    required property QtObject main

    readonly property Component searchPaletteView: Component { PageLoader { host: screens.main; address: "pages/SearchPalettePage.qml" } }
    readonly property Component welcomeView: Component { PageLoader { host: screens.main; address: "pages/WelcomePage.qml"; asynchronous: true } }
    readonly property Component chatColumnView: Component { PageLoader { host: screens.main; address: "pages/ChatColumnPage.qml" } }
    readonly property Component inboxScreen: Component { PageLoader { host: screens.main; address: "pages/InboxPage.qml" } }
    readonly property Component exploreScreen: Component { PageLoader { host: screens.main; address: "pages/ExplorePage.qml" } }
    readonly property Component meScreen: Component { PageLoader { host: screens.main; address: "pages/MePage.qml" } }
    readonly property Component dataRoute: Component { PageLoader { host: screens.main; address: "pages/DataPage.qml" } }
    readonly property Component calculatorScreen: Component { PageLoader { host: screens.main; address: "pages/CalculatorPage.qml" } }
    readonly property Component repaymentsScreen: Component { PageLoader { host: screens.main; address: "pages/RepaymentsPage.qml" } }
    readonly property Component repaymentsRoute: Component { PageLoader { host: screens.main; address: "pages/RepaymentsPage.qml" } }
    readonly property Component planRoute: Component { PageLoader { host: screens.main; address: "pages/PlanPage.qml" } }
    readonly property Component planEditorRoute: Component { PageLoader { host: screens.main; address: "pages/PlanEditorPage.qml" } }
    readonly property Component calendarScreen: Component { PageLoader { host: screens.main; address: "pages/CalendarPage.qml" } }
    readonly property Component markdownScreen: Component { PageLoader { host: screens.main; address: "pages/MarkdownPage.qml" } }
    readonly property Component clipboardScreen: Component { PageLoader { host: screens.main; address: "pages/ClipboardPage.qml" } }
    readonly property Component formatterScreen: Component { PageLoader { host: screens.main; address: "pages/FormatterPage.qml" } }
    readonly property Component vaultScreen: Component { PageLoader { host: screens.main; address: "pages/VaultPage.qml" } }
    readonly property Component financeScreen: Component { PageLoader { host: screens.main; address: "pages/FinancePage.qml" } }
    readonly property Component moodScreen: Component { PageLoader { host: screens.main; address: "pages/MoodPage.qml" } }
    readonly property Component remindersScreen: Component { PageLoader { host: screens.main; address: "pages/RemindersPage.qml" } }
    readonly property Component healthScreen: Component { PageLoader { host: screens.main; address: "pages/HealthPage.qml" } }
    readonly property Component peopleScreen: Component { PageLoader { host: screens.main; address: "pages/PeoplePage.qml" } }
    readonly property Component dietScreen: Component { PageLoader { host: screens.main; address: "pages/DietPage.qml" } }
    readonly property Component notesScreen: Component { PageLoader { host: screens.main; address: "pages/NotesPage.qml" } }
    readonly property Component goalRoute: Component { PageLoader { host: screens.main; address: "pages/GoalPage.qml"; takesRoute: true } }
    readonly property Component noteRoute: Component { PageLoader { host: screens.main; address: "pages/NotePage.qml"; takesRoute: true } }
    readonly property Component personRoute: Component { PageLoader { host: screens.main; address: "pages/PersonPage.qml"; takesRoute: true } }
    readonly property Component familyNewPersonRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyNewPersonPage.qml" } }
    readonly property Component documentRoute: Component { PageLoader { host: screens.main; address: "pages/DocumentPage.qml"; takesRoute: true } }
    readonly property Component documentForRoute: Component { PageLoader { host: screens.main; address: "pages/DocumentForPage.qml"; takesRoute: true } }
    readonly property Component familyRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyPage.qml" } }
    readonly property Component familyCreateRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyCreatePage.qml" } }
    readonly property Component familyMemberRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyMemberPage.qml"; takesRoute: true } }
    readonly property Component familyJoinRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyJoinPage.qml" } }
    readonly property Component familyClaimRoute: Component { PageLoader { host: screens.main; address: "pages/FamilyClaimPage.qml" } }
    readonly property Component connectorsRoute: Component { PageLoader { host: screens.main; address: "pages/ConnectorsPage.qml" } }
    readonly property Component dataSourcesRoute: Component { PageLoader { host: screens.main; address: "pages/DataSourcesPage.qml" } }
    readonly property Component settingsRoot: Component { PageLoader { host: screens.main; address: "pages/SettingsPage.qml" } }
    readonly property Component settingsRoute: Component { PageLoader { host: screens.main; address: "pages/SettingsPage.qml" } }
    readonly property Component memoriesRoute: Component { PageLoader { host: screens.main; address: "pages/MemoriesPage.qml" } }
    readonly property Component personaRoute: Component { PageLoader { host: screens.main; address: "pages/PersonaPage.qml" } }
    readonly property Component permissionsRoute: Component { PageLoader { host: screens.main; address: "pages/PermissionsPage.qml" } }
    readonly property Component auditRoute: Component { PageLoader { host: screens.main; address: "pages/AuditPage.qml" } }
    readonly property Component profileRoute: Component { PageLoader { host: screens.main; address: "pages/ProfilePage.qml" } }
    readonly property Component pushRoute: Component { PageLoader { host: screens.main; address: "pages/PushPage.qml" } }
    readonly property Component modelRoute: Component { PageLoader { host: screens.main; address: "pages/ModelServicesPage.qml" } }
    readonly property Component providerRoute: Component { PageLoader { host: screens.main; address: "pages/ProviderPage.qml"; takesRoute: true } }
    readonly property Component assetsRoot: Component { PageLoader { host: screens.main; address: "pages/AssetLibraryPage.qml" } }
    readonly property Component assetsRoute: Component { PageLoader { host: screens.main; address: "pages/AssetLibraryPage.qml" } }
    readonly property Component assetDetailRoute: Component { PageLoader { host: screens.main; address: "pages/AssetDetailPage.qml"; takesRoute: true } }
    readonly property Component assetEditRoute: Component { PageLoader { host: screens.main; address: "pages/AssetEditPage.qml"; takesRoute: true } }
    readonly property Component assetGraphRoute: Component { PageLoader { host: screens.main; address: "pages/AssetGraphPage.qml" } }
    readonly property Component assetSecurityRoute: Component { PageLoader { host: screens.main; address: "pages/AssetSecurityPage.qml" } }
    readonly property Component assetSettingsRoute: Component { PageLoader { host: screens.main; address: "pages/AssetSettingsPage.qml" } }
    readonly property Component accountRoute: Component { PageLoader { host: screens.main; address: "pages/AccountPage.qml" } }
}
