/*
 * Drives the screen models of a running application against records put into its store, and checks
 * what the sidebar, home, finance and repayments then report. A test inserts through the store's
 * context or its conversations, saves, and reads the models, mostly with no wait in between, so
 * those values have to be current as soon as the save returns. One test also shows the window, to
 * compare the sidebar with the screens declared in QML.
 */
#include "AppCommands.h"
#include "AppLanguage.h"
#include "AppScreens.h"
#include "AppContainer.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "FinanceScreenModel.h"
#include "HomeScreenModel.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "PlanFigures.h"
#include "PlanRecord.h"
#include "RecordNumbers.h"
#include "RecordScreens.h"
#include "RepaymentsScreenModel.h"
#include "Records.h"
#include "InMemoryAppTest.h"
#include "Eventually.h"

#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

class MainWindowShellTest : public InMemoryAppTest
{
protected:
    // GoogleTest makes a new fixture object for each test, so every test has its own application
    // and starts without another's records.
    std::unique_ptr<OndravaApplication> app = std::make_unique<OndravaApplication>(inMemoryContainer(), nullptr);

    DataStore &store() { return app->container().store(); }
    AppScreens &screens() { return app->screens(); }
};

// The items differ only in id, read and dismissed. The second argument is built from the id (3
// gives k3), so items with different ids do not share it.
std::shared_ptr<InboxItem> inboxItem(qint64 id, bool read, bool dismissed)
{
    return std::make_shared<InboxItem>(id, QStringLiteral("k%1").arg(id), QStringLiteral("care"), QStringLiteral("关心"),
                                       QString(), 0, QString(), read, dismissed, QDateTime::currentDateTime());
}

} // namespace

TEST_F(MainWindowShellTest, InboxBadgeCountsUnreadItemsAndWaitingApprovals)
{
    EXPECT_EQ(screens().sidebarModel()->inboxBadge(), 0);
    auto &c = store().context();
    c.insert(inboxItem(1, false, false));
    c.insert(inboxItem(2, false, false));
    c.insert(inboxItem(3, true, false));
    c.insert(inboxItem(4, false, true));
    const auto conversation = store().conversations().createConversation();
    ASSERT_TRUE(conversation);
    StoredMessage waiting;
    waiting.conversationId = *conversation;
    waiting.role = QStringLiteral("tool");
    waiting.toolStatus = QStringLiteral("pending");
    waiting.createdAt = QDateTime::currentDateTime();
    // Copied once the other fields are set, so the two messages differ in toolStatus alone and
    // only that can decide which one counts.
    StoredMessage decided = waiting;
    decided.toolStatus = QStringLiteral("approved");
    store().conversations().append(waiting);
    store().conversations().append(decided);
    store().save();
    // Items 1 and 2 plus the pending message make 3. Item 3 is read, item 4 is unread but
    // dismissed, and the approved message no longer waits.
    EXPECT_EQ(screens().sidebarModel()->inboxBadge(), 3);
}

TEST_F(MainWindowShellTest, AnUpcomingRowOpensItsRecordAsANewConversationInTheChat)
{
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    const QDateTime now = QDateTime::currentDateTime();
    // The day number 20 days from today is what brings the document into the home's upcoming rows.
    store().context().insert(std::make_shared<Document>(5, "passport", "护照", "E1234567", "", std::nullopt,
                                                        today.adding(20).dayNumber(), "", std::nullopt, now, now,
                                                        std::nullopt));
    store().save();
    HomeScreenModel &home = *screens().homeModel();
    // Exactly one row, so index 0 below can only be this document.
    ASSERT_EVENTUALLY_EQ(home.upcoming().size(), 1);
    home.openUpcoming(0);
    Navigator &nav = *screens().navigator();
    EXPECT_TRUE(nav.chatPresented());
    const auto conversation = app->chatViewModel().conversationId();
    ASSERT_TRUE(conversation);
    const auto rows = store().messages(*conversation);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].role, QStringLiteral("intent"));
    // Only the start is compared: the note that the user opened it from the home, then the
    // document's title. Whatever follows is left open.
    EXPECT_TRUE(rows[0].content.startsWith(QStringLiteral("[用户从首页点开] 护照")));
    EXPECT_EQ(rows[1].role, QStringLiteral("card"));
    // The sidebar stays where it was.
    EXPECT_EQ(screens().sidebarNavigation()->selection(), SidebarItem::home);
}

TEST_F(MainWindowShellTest, TheSidebarOffersOnlyEntriesWhoseScreensTheWindowHas)
{
    QQuickWindow *window = shownMainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto *view = window->findChild<QQuickItem *>(QStringLiteral("root-view"));
    ASSERT_NE(view, nullptr);
    // These two are expected whether or not rootScreens lists them; removeDuplicates below drops
    // the repeat if it does.
    QStringList expected{QStringLiteral("home"), QStringLiteral("goals")};
    expected += view->property("rootScreens").toMap().keys();
    QStringList offered = screens().sidebarModel()->offered();
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    expected.removeDuplicates();
    // Equality checks both directions: an entry without a screen fails, and so does a screen
    // without an entry. Both lists are sorted because the order is not tested here.
    EXPECT_EQ(offered, expected);
}

TEST_F(MainWindowShellTest, ExportingTheChatLogCreatesTheFileAndOpensItsFolder)
{
    QList<QUrl> opened;
    // Replaces the opener with a recorder, so no file manager starts and the address can be
    // inspected.
    screens().openUrl = [&](const QUrl &url) { opened << url; };
    ASSERT_TRUE(app->commands().canExportChatLog());
    app->commands().exportChatLog();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    const QFileInfo folder(opened[0].toLocalFile());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath() + QStringLiteral("/hang.log")));
}

// The home's rows and card, the finance line and the list of plans read the plans' figures the
// container works out once, and follow them after a plan is saved.
TEST_F(MainWindowShellTest, TheHomeFinanceAndRepaymentsReadThePlansSharedFigures)
{
    // The expected lines are Chinese, so the override has to stay alive until the end of the test.
    const LanguageOverride chinese(QStringLiteral("zh"));
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    const auto addLoan = [&](const QString &title) {
        // At rate 0, 300000 over 3 months is 100000 a month, shown as ¥1,000.00, so the principal
        // is in hundredths. With today as the first date, an instalment falls in the current month
        // on whatever day the test runs.
        const QString params = QStringLiteral(R"({"principal":300000,"months":3,"rate":"0","firstDate":"%1","autoDebit":false})")
                                   .arg(today.description());
        // The number is asked for at each insertion, after the previous loan was saved, so the
        // second loan gets its own.
        store().context().insert(std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QStringLiteral("loan"), title,
                                                              params, std::nullopt, false));
        ASSERT_TRUE(store().save());
    };
    PlanFigures &figures = app->container().planFigures();
    HomeScreenModel &home = *screens().homeModel();
    // The test owns this model and frees it before the fixture's application goes, whereas the
    // home model is only borrowed.
    std::unique_ptr<FinanceScreenModel> finance(screens().recordScreens()->finance());
    // Both models are read before any plan exists, so a value they kept from this read would fail
    // the checks after the first loan.
    EXPECT_EQ(home.cardSubtitle(QStringLiteral("repayments")), QStringLiteral("还没有还款计划"));
    EXPECT_TRUE(finance->repaymentsLine().isEmpty());

    addLoan(QStringLiteral("房贷"));
    const QString line = figures.monthLine(today, QStringLiteral("zh"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("本月待还 ¥1,000.00"))) << line.toStdString();
    EXPECT_EQ(home.cardSubtitle(QStringLiteral("repayments")), line);
    EXPECT_EQ(finance->repaymentsLine(), line);
    ASSERT_EQ(home.upcoming().size(), 1);
    EXPECT_EQ(home.upcoming().front().title, QStringLiteral("房贷"));

    // Compares addresses, not values: the screens must use the container's own object, as a
    // separate copy with equal figures would not be shared.
    EXPECT_EQ(&screens().planServices()->figures(), &figures);
    RepaymentsScreenModel repayments;
    repayments.setServices(screens().planServices());
    EXPECT_EQ(repayments.monthDue(), QStringLiteral("¥1,000.00"));
    addLoan(QStringLiteral("车贷"));
    // The second loan adds another ¥1,000.00. The same model is read again without setting its
    // services anew, so it must have followed the save.
    EXPECT_EQ(repayments.monthDue(), QStringLiteral("¥2,000.00"));
    EXPECT_EQ(home.upcoming().size(), 2);
    EXPECT_TRUE(finance->repaymentsLine().startsWith(QStringLiteral("本月待还 ¥2,000.00")));
}
