#pragma once

#include "AppCommands.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class AppContainer;
class ChatViewModel;
class ExploreScreenModel;
class GoalsScreenModel;
class InboxScreenModel;
class PlanScreenServices;
class CalendarServices;
class DataScreenModel;
class ConnectorScreens;
class FamilyHomeScreens;
class FamilyScreenEngine;
class FilingSheets;
class MeScreenModel;
class RecordScreens;
class SettingsScreens;
class HomeScreenModel;
class SidebarNavigation;
class Navigator;
class RootLayout;
class SidebarModel;
class SyncScreens;
class JustJoined;
class FamilyScreens;

// The main window's navigation and its own screens: one navigator over the chat, the sidebar
// state with its hooks on the navigator, the column rule, and the home and goals models.
// The navigator and the sidebar state are published for code outside the views.
class MainWindowShell : public QObject
{
    Q_OBJECT

public:
    MainWindowShell(AppContainer &container, ChatViewModel *chat, QObject *parent = nullptr);
    ~MainWindowShell() override;

    Navigator &navigator() const { return *m_navigator; }
    CalendarServices *calendarServices() const { return m_calendarServices; }
    SidebarNavigation &sidebarNavigation() const { return *m_sidebarNavigation; }
    SidebarModel &sidebar() const { return *m_sidebar; }
    RootLayout &layout() const { return *m_layout; }
    HomeScreenModel &home() const { return *m_home; }
    GoalsScreenModel &goals() const { return *m_goals; }
    ExploreScreenModel &explore() const { return *m_explore; }
    InboxScreenModel &inbox() const { return *m_inbox; }
    MeScreenModel &me() const { return *m_me; }

    // The main window's properties of the same names.
    QVariantMap windowProperties() const;
    // Fills the menu commands that act on the window; the menu follows the chat column.
    void addCommands(AppCommands::Handlers &handlers, AppCommands *commands);

    // Hands a waiting prompt or voice request to the chat and shows it.
    void handlePendingRequest();
    // Unread inbox items and tool calls waiting for approval.
    int inboxCount() const;

    // Opens the folder of the exported log; the desktop's file manager unless replaced.
    std::function<void(const QUrl &)> openUrl;
    void exportChatLog();

private:
    // One maker per role's screens, in the order the constructor runs them.
    void makeHomeScreens(AppContainer &container);
    void makeRecordScreens(AppContainer &container);
    void makeMeScreen(AppContainer &container);
    void makePlanScreens(AppContainer &container);
    void makeCalendarScreens(AppContainer &container);
    void makeDataScreen(AppContainer &container);
    void makeFilingSheets(AppContainer &container);
    SyncScreens *makeSyncScreens(AppContainer &container);
    FamilyScreenEngine *makeFamilyEngine(AppContainer &container);
    FamilyScreens *makeFamilyScreens(FamilyScreenEngine *engine);
    FamilyHomeScreens *makeFamilyHome(AppContainer &container, FamilyScreenEngine *engine);
    AppContainer &m_container;
    ChatViewModel *m_chat;
    Navigator *m_navigator = nullptr;
    SidebarNavigation *m_sidebarNavigation = nullptr;
    SidebarModel *m_sidebar = nullptr;
    RootLayout *m_layout = nullptr;
    HomeScreenModel *m_home = nullptr;
    GoalsScreenModel *m_goals = nullptr;
    ExploreScreenModel *m_explore = nullptr;
    InboxScreenModel *m_inbox = nullptr;
    MeScreenModel *m_me = nullptr;
    PlanScreenServices *m_planServices = nullptr;
    CalendarServices *m_calendarServices = nullptr;
    ConnectorScreens *m_connectorScreens = nullptr;
    FilingSheets *m_filing = nullptr;
    // Where a finished join of either circle points the newcomer out to its list.
    JustJoined *m_justJoined = nullptr;
    SyncScreens *m_syncScreens = nullptr;
    FamilyScreens *m_familyScreens = nullptr;
    FamilyHomeScreens *m_familyHome = nullptr;
    RecordScreens *m_records = nullptr;
    DataScreenModel *m_dataScreen = nullptr;
    SettingsScreens *m_settingsScreens = nullptr;
};
