// Back in the real window: every screen pushed on the detail column leads one step back, by its
// back arrow and by Ctrl+[, and an entry's own screen shows no back arrow.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class BackJourneyTest : public InMemoryAppTest
{
protected:
    std::unique_ptr<OndravaApplication> start()
    {
        auto container = onboarded(inMemoryContainer());
        if (!container)
            return nullptr;
        return std::make_unique<OndravaApplication>(std::move(container), nullptr);
    }
};

// The page shown in the detail column (the top of the stack, or the entry's own screen) once
// its screen is made.
QObject *shownPage(QQuickWindow *window)
{
    for (QQuickItem *item : window->findChildren<QQuickItem *>()) {
        if (!item->property("takesRoute").isValid() || !item->property("address").isValid() || !item->isVisible())
            continue;
        if (QObject *page = item->property("item").value<QObject *>())
            return page;
    }
    return nullptr;
}

QString pageAddress(QQuickWindow *window)
{
    for (QQuickItem *item : window->findChildren<QQuickItem *>())
        if (item->property("takesRoute").isValid() && item->isVisible() && item->property("item").value<QObject *>())
            return item->property("address").toString();
    return {};
}

} // namespace

TEST_F(BackJourneyTest, NoEntrysOwnScreenShowsABackArrow)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        auto app = start();
        ASSERT_TRUE(app);
        QQuickWindow *window = shownMainWindow(*app);
        ASSERT_NE(window, nullptr);
        QObject *rootView = window->findChild<QObject *>(QStringLiteral("root-view"));
        ASSERT_NE(rootView, nullptr);
        SidebarNavigation &mac = *app->screens().sidebarNavigation();
        QStringList entries = rootView->property("rootScreens").toMap().keys();
        entries << QStringLiteral("home") << QStringLiteral("goals");
        for (const QString &entry : entries) {
            SCOPED_TRACE(entry.toStdString());
            ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-") + entry)));
            ASSERT_EQ(mac.selectionRaw(), entry);
            if (entry != QLatin1String("home") && entry != QLatin1String("goals")) {
                ASSERT_EVENTUALLY(shownPage(window) != nullptr, 2000);
            }
            QTest::qWait(20);
            EXPECT_EQ(shown(window, QStringLiteral("back-button")), nullptr) << pageAddress(window).toStdString();
        }
    }
    EXPECT_TRUE(noWarnings(warnings));
}

TEST_F(BackJourneyTest, EveryPushedScreenStepsBackOnceByItsArrowAndByCtrlBracket)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        auto app = start();
        ASSERT_TRUE(app);
        QQuickWindow *window = activeMainWindow(*app);
        ASSERT_NE(window, nullptr);
        QObject *rootView = window->findChild<QObject *>(QStringLiteral("root-view"));
        ASSERT_NE(rootView, nullptr);
        SidebarNavigation &mac = *app->screens().sidebarNavigation();
        Navigator &nav = *app->screens().navigator();

        // Each route is pushed over the data screen: one step back shows the data screen again,
        // two would leave the settings' own screen.
        const auto pushOverData = [&](const QString &route) {
            mac.openItem(QStringLiteral("settings"));
            nav.goTo(QStringLiteral("data"));
            const auto kind = Route::caseNamed(route);
            nav.goTo(route, 0, kind == Route::Case::modelProvider ? QStringLiteral("new") : QString());
        };
        const auto depth = [&] { return mac.currentPath().size(); };
        const auto dataShown = [&] { return shown(window, QStringLiteral("backup-export")) != nullptr; };

        const QStringList routes = rootView->property("routeScreens").toMap().keys();
        ASSERT_GE(routes.size(), 30);
        for (const QString &route : routes) {
            SCOPED_TRACE(route.toStdString());
            pushOverData(route);
            ASSERT_EQ(depth(), 2);
            ASSERT_EVENTUALLY(shownPage(window) && shown(window, QStringLiteral("back-button")), 2000);
            // A page left while its fields are still made in slices drops half-made controls, and
            // Qt 6.4 never counts their deferred parts as done: the engine then warns at its end of
            // creations in progress that are gone. Each step back here leaves a whole page.
            ASSERT_TRUE(doneMaking(*app));
            ASSERT_TRUE(clickBack(window));
            ASSERT_EVENTUALLY_EQ(depth(), 1, 1000);
            ASSERT_EVENTUALLY(dataShown(), 2000);

            pushOverData(route);
            ASSERT_EQ(depth(), 2);
            ASSERT_EVENTUALLY(shownPage(window) && shown(window, QStringLiteral("back-button")), 2000);
            ASSERT_TRUE(doneMaking(*app));
            ASSERT_TRUE(pressCtrlBracket(window));
            ASSERT_EVENTUALLY_EQ(depth(), 1, 1000);
        }
        // The data screen itself leads back to the settings' own screen.
        ASSERT_EVENTUALLY(dataShown(), 2000);
        ASSERT_TRUE(clickBack(window));
        ASSERT_EVENTUALLY_EQ(depth(), 0, 1000);
        EXPECT_EQ(mac.selectionRaw(), QStringLiteral("settings"));
    }
    EXPECT_TRUE(noWarnings(warnings));
}
