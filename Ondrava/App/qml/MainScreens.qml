import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Chat
import Ondrava.Connectors
import Ondrava.ModelScreens
import Ondrava.Plans
import Ondrava.Shell
import Ondrava.Utilities
import Ondrava.Vault
import Ondrava.RecordScreens
import Ondrava.Filing
import Ondrava.Launcher
import Ondrava.ComputerUse
import Ondrava.Sync
import Ondrava.Settings
import Ondrava.Backup
import Ondrava.Account
import Ondrava.Family

// The main window's screens, columns and cards that its first frame does not show. The window
// makes this object once that frame is drawn, in the background, or at once when one of them is
// asked for sooner; their types are neither loaded nor created before the window shows.
Item {
    id: holder
    // The main window: the models and services the screens take.
    readonly property var main: Window.window
    visible: false

    property Component searchPaletteView: Component {
        GlobalSearchView {
            implicitWidth: 600
            implicitHeight: 460
            model: holder.main.globalSearch
            onCloseRequested: holder.main.macNavigation.searching = false
        }
    }
    property Component chatColumnView: Component {
        ChatColumn {
            vm: holder.main.chat
            cardSections: holder.main.vaultScreens ? {"account": holder.accountSection} : ({})
            toolCards: holder.main.computerUse ? {"propose_plan": holder.planCard} : ({})
            onCloseRequested: holder.main.navigator.chatPresented = false
            // Routes from the chat open in the detail column; the id is a record number or a text.
            onOpenRoute: (route, id) => holder.main.navigator.goTo(route, typeof id === "number" ? id : 0,
                                                          typeof id === "string" ? id : "")
        }
    }

    // The tab screens; the me tab offers only the routes this window has screens for.
    property Component inboxScreen: Component {
        InboxScreen { model: holder.main.inboxModel }
    }
    property Component exploreScreen: Component {
        ExploreScreen { model: holder.main.exploreModel }
    }
    property Component meScreen: Component {
        MeScreen { model: holder.main.meModel; noticeCard: holder.syncNoticeCard }
    }
    property Component syncNoticeCard: Component {
        SyncNoticeCard {}
    }
    property Component dataRoute: Component {
        DataScreen { model: holder.main.dataScreen }
    }
    property Component calculatorScreen: Component {
        CalculatorView { model: holder.main.calculatorModel }
    }
    property Component repaymentsScreen: Component {
        RepaymentsScreen { services: holder.main.planServices; isColumnRoot: true }
    }
    property Component repaymentsRoute: Component {
        RepaymentsScreen { services: holder.main.planServices }
    }
    property Component planRoute: Component {
        PlanDetailScreen { services: holder.main.planServices }
    }
    property Component planEditorRoute: Component {
        PlanEditorScreen { services: holder.main.planServices }
    }
    property Component calendarScreen: Component {
        CalendarToolView { services: holder.main.calendarServices }
    }
    property Component markdownScreen: Component {
        MarkdownToolView { model: holder.main.markdownModel }
    }
    property Component clipboardScreen: Component {
        ClipboardView { store: holder.main.clipboardStore }
    }
    property Component formatterScreen: Component {
        FormatterView { model: holder.main.formatterModel }
    }
    // The record screens; each page gets a view model of its own.
    property Component vaultScreen: Component {
        VaultScreen { model: holder.main.recordScreens.vault() }
    }
    property Component financeScreen: Component {
        FinanceScreen { model: holder.main.recordScreens.finance() }
    }
    property Component moodScreen: Component {
        MoodScreen { model: holder.main.recordScreens.mood() }
    }
    property Component remindersScreen: Component {
        RemindersScreen { model: holder.main.recordScreens.reminders() }
    }
    property Component healthScreen: Component {
        HealthScreen { model: holder.main.recordScreens.health() }
    }
    property Component peopleScreen: Component {
        PeopleScreen { model: holder.main.recordScreens.people() }
    }
    property Component dietScreen: Component {
        DietScreen { model: holder.main.recordScreens.diet() }
    }
    property Component notesScreen: Component {
        NotesScreen { model: holder.main.recordScreens.notes() }
    }
    property Component goalRoute: Component {
        GoalScreen { screens: holder.main.recordScreens }
    }
    property Component noteRoute: Component {
        NoteEditScreen {
            property var route: null
            model: holder.main.recordScreens.note(route ? route.number : 0)
        }
    }
    property Component personRoute: Component {
        PersonScreen {
            id: personScreen
            property var route: null
            model: holder.main.recordScreens.person(route ? route.number : 0, false)
            familyMenu: holder.main.familyHomeScreens && route && route.number ? personFamilyMenu : null
            Component {
                id: personFamilyMenu
                PersonFamilyMenu {
                    services: holder.main.familyHomeScreens
                    personId: personScreen.route ? personScreen.route.number : 0
                }
            }
        }
    }
    // Family sharing: the home, creating (behind the sign-in gate) and a member without a record.
    property Component familyRoute: Component {
        FamilyHomeScreen { services: holder.main.familyHomeScreens }
    }
    property Component familyCreateRoute: Component {
        FamilySignInGate {
            id: createGate
            services: holder.main.familyHomeScreens
            content: Component { CreateFamilyScreen { services: createGate.services } }
        }
    }
    property Component familyMemberRoute: Component {
        FamilyMemberScreen {
            property var route: null
            services: holder.main.familyHomeScreens
            uid: route ? route.text : ""
        }
    }
    property Component familyNewPersonRoute: Component {
        PersonScreen { model: holder.main.recordScreens.person(0, true) }
    }
    property Component documentRoute: Component {
        DocumentScreen {
            property var route: null
            model: holder.main.recordScreens.document(route ? route.number : 0, 0)
        }
    }
    property Component documentForRoute: Component {
        DocumentScreen {
            property var route: null
            model: holder.main.recordScreens.document(0, route ? route.number : 0)
        }
    }
    property Component connectorsRoute: Component {
        ConnectorsScreen { model: holder.main.connectorScreens.connectorsScreen() }
    }
    property Component dataSourcesRoute: Component {
        DataSourcesScreen { model: holder.main.connectorScreens.dataSourcesScreen() }
    }

    // The computer-use agent: the plan card of a pending plan and the settings row.
    property Component planCard: Component {
        CUPlanCard { labels: holder.main.computerUse ? holder.main.computerUse.fillLabels() : ({}) }
    }
    property Component computerUseRows: Component {
        ComputerUseSettingsRows { model: holder.main.computerUse }
    }


    property Component settingsRoot: Component {
        SettingsHomeScreen {
            model: holder.main.settingsScreens.home()
            settings: holder.main.appSettings
            desktop: holder.main.macSettings
            assist: holder.main.assistSettings
            monitor: holder.main.permissionsMonitor
            downloads: holder.main.downloadsWatcher
            extraDesktopRows: holder.main.computerUse ? holder.computerUseRows : null
            syncServices: holder.main.syncScreens
        }
    }
    property Component settingsRoute: Component {
        SettingsHomeScreen {
            isColumnRoot: false
            model: holder.main.settingsScreens.home()
            settings: holder.main.appSettings
            desktop: holder.main.macSettings
            assist: holder.main.assistSettings
            monitor: holder.main.permissionsMonitor
            downloads: holder.main.downloadsWatcher
            extraDesktopRows: holder.main.computerUse ? holder.computerUseRows : null
            syncServices: holder.main.syncScreens
        }
    }
    property Component memoriesRoute: Component {
        MemoriesScreen { model: holder.main.settingsScreens.memories() }
    }
    property Component personaRoute: Component {
        PersonaScreen { model: holder.main.settingsScreens.persona() }
    }
    property Component permissionsRoute: Component {
        PermissionsScreen { model: holder.main.settingsScreens.permissions() }
    }
    property Component auditRoute: Component {
        AuditScreen { model: holder.main.settingsScreens.audit() }
    }
    property Component profileRoute: Component {
        ProfileScreen { model: holder.main.settingsScreens.profile() }
    }
    property Component pushRoute: Component {
        PushScreen { model: holder.main.settingsScreens.push(); settings: holder.main.appSettings }
    }

    // The model services as routes of the main window (the home screen's model setup).
    property Component modelRoute: Component {
        ModelServicesScreen {
            services: holder.main.modelServices
        }
    }
    // The vault.
    property Component accountSection: Component {
        AccountCardSection {
            screens: holder.main.vaultScreens
            onOpen: id => holder.main.navigator.goTo("assetDetail", id, "")
            onEdit: id => holder.main.navigator.goTo("assetEdit", id, "")
        }
    }
    property Component assetsRoot: Component {
        // The library, detail and editor stay behind the records lock, as the documents do.
        VaultGate {
            id: libraryGate
            property real trailingInset: 0
            gate: holder.main.recordScreens ? holder.main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: holder.main.navigator.goBack()
            AssetLibraryScreen {
                anchors.fill: parent
                trailingInset: libraryGate.trailingInset
                screens: holder.main.vaultScreens; navigator: holder.main.navigator; isColumnRoot: true
            }
        }
    }
    property Component assetsRoute: Component {
        VaultGate {
            id: libraryRouteGate
            property var route: null
            property real trailingInset: 0
            gate: holder.main.recordScreens ? holder.main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: holder.main.navigator.goBack()
            AssetLibraryScreen {
                anchors.fill: parent
                trailingInset: libraryRouteGate.trailingInset
                screens: holder.main.vaultScreens; navigator: holder.main.navigator
            }
        }
    }
    property Component assetDetailRoute: Component {
        VaultGate {
            id: detailGate
            property var route: null
            property real trailingInset: 0
            gate: holder.main.recordScreens ? holder.main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: holder.main.navigator.goBack()
            AssetDetailScreen {
                anchors.fill: parent
                trailingInset: detailGate.trailingInset
                screens: holder.main.vaultScreens; navigator: holder.main.navigator
                assetId: detailGate.route ? detailGate.route.number : 0
            }
        }
    }
    property Component assetEditRoute: Component {
        VaultGate {
            id: editorGate
            property var route: null
            property real trailingInset: 0
            gate: holder.main.recordScreens ? holder.main.recordScreens.gate() : ({ locked: false, problem: "" })
            onDismiss: holder.main.navigator.goBack()
            AssetEditorScreen {
                anchors.fill: parent
                trailingInset: editorGate.trailingInset
                screens: holder.main.vaultScreens; navigator: holder.main.navigator
                assetId: editorGate.route ? editorGate.route.number : 0
            }
        }
    }
    property Component assetGraphRoute: Component {
        AssetGraphScreen { property var route: null; screens: holder.main.vaultScreens; navigator: holder.main.navigator }
    }
    property Component assetSecurityRoute: Component {
        SecurityCheckScreen { property var route: null; screens: holder.main.vaultScreens; navigator: holder.main.navigator }
    }
    property Component assetSettingsRoute: Component {
        AssetSettingsScreen { property var route: null; screens: holder.main.vaultScreens; navigator: holder.main.navigator }
    }
    property Component providerRoute: Component {
        Loader {
            property var route: null
            readonly property string providerId: route ? route.text : ""
            sourceComponent: providerId === "ondrava_cloud" && holder.main.cloudAccount ? holder.cloudProviderPage : providerPage
            Component {
                id: providerPage
                ProviderScreen {
                    services: holder.main.modelServices
                    providerId: parent ? parent.providerId : ""
                    cloudNote: holder.main.cloudAccount ? holder.cloudNoteComponent : null
                }
            }
        }
    }
    // The cloud account: its page, the cloud service's page and the note of its setup fields.
    property Component accountRoute: Component {
        AccountScreen {
            account: holder.main.cloudAccount
            syncBlock: holder.main.syncScreens ? holder.accountSyncBlock : null
            onDismiss: holder.main.navigator.goBack()
        }
    }
    property Component accountSyncBlock: Component {
        SyncAccountBlock {
            services: holder.main.syncScreens
        }
    }
    property Component cloudProviderPage: Component {
        CloudProviderScreen {
            account: holder.main.cloudAccount
            settings: holder.main.appSettings
            navigator: holder.main.navigator
            onDismiss: holder.main.navigator.goBack()
        }
    }
    property Component cloudNoteComponent: Component {
        CloudProviderNote {
            account: holder.main.cloudAccount
        }
    }

    // Joining a family needs a signed-in account where the family home's gate is present.
    property Component familyJoinRoute: Component {
        Loader {
            sourceComponent: holder.main.familyHomeScreens ? holder.gatedFamilyJoin : holder.familyJoinScreen
        }
    }
    property Component gatedFamilyJoin: Component {
        FamilySignInGate { services: holder.main.familyHomeScreens; content: holder.familyJoinScreen }
    }
    property Component familyJoinScreen: Component {
        JoinFamilyScreen { services: holder.main.familyScreens; onDismiss: holder.main.navigator.goBack() }
    }
    property Component familyClaimRoute: Component {
        ClaimSelfScreen {
            services: holder.main.familyScreens
            syncServices: holder.main.syncScreens
            onDismiss: holder.main.navigator.goBack()
        }
    }
}
