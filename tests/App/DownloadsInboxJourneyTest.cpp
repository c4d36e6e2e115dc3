// With no notification service, a statement offered from the Downloads folder waits in the
// inbox of the real window; tapping it files it: the statement's import sheet opens.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "DownloadsWatcher.h"
#include "InMemoryAppTest.h"
#include "InboxItem.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "RecordingDesktop.h"
#include "TestClock.h"
#include "Reminder.h"
#include "ReminderScheduler.h"
#include "SidebarNavigation.h"
#include "UserPreferences.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QUrl>

using namespace Journey;

namespace {

class DownloadsInboxJourneyTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(DownloadsInboxJourneyTest, AStatementOfferedWithoutNoticesIsFiledFromTheInbox)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        // No notifier handed in: the container's stand-in has no notification service.
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);

        const QString bill = env.path(QStringLiteral("微信支付账单.csv"));
        QFile file(bill);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("交易时间,交易对方,商品,收/支,金额(元)\n2026-12-01 12:00:00,食堂,午饭,支出,¥23.50\n");
        file.close();
        app.container().downloads().post(QUrl::fromLocalFile(bill), FileKind::statement);
        const auto offers = app.container().store().all<InboxItem>();
        ASSERT_EQ(offers.size(), 1);

        app.screens().sidebarNavigation()->openItem(QStringLiteral("inbox"));
        QQuickItem *row = nullptr;
        const QString name = QStringLiteral("inbox-item-%1").arg(offers.first()->id());
        ASSERT_EVENTUALLY((row = shown(window, name)) != nullptr, 5000);
        ASSERT_TRUE(click(window, row));
        QQuickItem *import = nullptr;
        ASSERT_EVENTUALLY((import = shown(window, QStringLiteral("statement-import"))) != nullptr, 10000);
        EXPECT_TRUE(app.container().store().all<InboxItem>().constFirst()->dismissed());
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A store brought in with many moments already passed: its first pass files every one in the
// inbox, the desktop shows three and one summary, and the summary opens the inbox.
TEST_F(DownloadsInboxJourneyTest, ManyMomentsPassedShowThreeNoticesAndASummaryThatOpensTheInbox)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        AppContainer::Deps environment;
        auto desktop = std::make_shared<RecordingDesktop>();
        environment.notifier = desktop;
        // Past 09:00, when the day's untimed moments fall due.
        const Day today = Day::fromLocal(QDateTime::currentDateTime());
        const QDateTime now = today.localDate(10 * 60);
        environment.clock = std::make_shared<TestClock>(now);
        auto container = onboarded(inMemoryContainer(environment));
        ASSERT_TRUE(container);
        DataStore &store = container->store();
        for (int id = 1; id <= 12; ++id)
            store.context().insert(std::make_shared<Reminder>(id, QStringLiteral("提醒%1").arg(id), QString(),
                                                              today.dayNumber(), u"NONE"_qs, false, std::nullopt, now));
        ASSERT_TRUE(store.save());
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        QCoro::waitFor(app.container().scheduler().reschedule(now));
        ASSERT_EVENTUALLY(app.container().store().all<InboxItem>().size() >= 12);

        ASSERT_EQ(desktop->shown.size(), 4u);
        EXPECT_EQ(desktop->shown.back().title, QStringLiteral("另有 9 条提醒，已放入消息"));
        SidebarNavigation &navigation = *app.screens().sidebarNavigation();
        EXPECT_NE(navigation.selection(), SidebarItem::inbox);
        desktop->events.invoked(quint32(desktop->shown.size()), QStringLiteral("default"));
        ASSERT_EVENTUALLY(navigation.selection() == SidebarItem::inbox);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
