// The detail column of a wide window: every screen shown in it, an entry's own or one pushed on
// its stack, holds its header and content to the readable width, centred; and every route the
// window knows leads to a screen of its own.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "SidebarNavigation.h"
#include "UserPreferences.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class DetailColumnJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        open(onboarded(inMemoryContainer()));
        ASSERT_NE(window, nullptr);
        window->resize(1900, 900);
        ASSERT_EVENTUALLY(window->width() == 1900);
        rootView = window->findChild<QObject *>(QStringLiteral("root-view"));
        ASSERT_NE(rootView, nullptr);
    }

    // The screen frames (detail and tab screens) on show, sheets left out: they are not in the column.
    QList<QQuickItem *> shownFrames() const
    {
        QList<QQuickItem *> frames;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (!at->isVisible())
                return;
            if (at->property("columnWidth").isValid() && at->property("readableWidth").isValid() && drawn(at))
                frames << at;
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, window->contentItem());
        return frames;
    }

    // The page's frame is made (pages load when first shown) and holds its content to 760.
    void expectReadable(const QString &what)
    {
        SCOPED_TRACE(what.toStdString());
        ASSERT_EVENTUALLY(!shownFrames().isEmpty(), 3000);
        for (QQuickItem *frame : shownFrames()) {
            EXPECT_GT(frame->width(), 760);
            EXPECT_EQ(frame->property("readableWidth").toReal(), 760);
            EXPECT_EQ(frame->property("columnWidth").toReal(), 760);
        }
    }

    QObject *rootView = nullptr;
};

} // namespace

TEST_F(DetailColumnJourneyTest, EveryEntrysScreenAndEveryPushedScreenHoldsItsContentToTheReadableWidth)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SidebarNavigation &mac = *app->screens().sidebarNavigation();
    Navigator &nav = *app->screens().navigator();
    // The desk tools lay themselves out over the whole column, with no screen frame.
    const QStringList deskTools = {"calendar", "clipboard", "formatter", "markdown", "calculator"};
    QStringList entries = rootView->property("rootScreens").toMap().keys();
    entries << QStringLiteral("home") << QStringLiteral("goals");
    for (const QString &entry : entries) {
        if (deskTools.contains(entry))
            continue;
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-") + entry))) << entry.toStdString();
        ASSERT_EQ(mac.selectionRaw(), entry);
        expectReadable(entry);
    }

    const QStringList routes = rootView->property("routeScreens").toMap().keys();
    ASSERT_GE(routes.size(), 30);
    for (const QString &route : routes) {
        const auto kind = Route::caseNamed(route);
        ASSERT_TRUE(kind) << route.toStdString();
        mac.openItem(QStringLiteral("settings"));
        nav.goTo(route, 0, kind == Route::Case::modelProvider ? QStringLiteral("new") : QString());
        SCOPED_TRACE(route.toStdString());
        // A route of a sidebar entry's own name selects that entry.
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("back-button")) || mac.selectionRaw() == route, 3000);
        expectReadable(route);
    }
}

TEST_F(DetailColumnJourneyTest, TheSyncRouteShowsTheAccountPage)
{
    SidebarNavigation &mac = *app->screens().sidebarNavigation();
    app->screens().navigator()->go(Route::make(Route::Case::sync));
    EXPECT_EQ(mac.currentPath().size(), 1);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("account-sync-block")) != nullptr, 3000);
    EXPECT_TRUE(shown(window, QStringLiteral("back-button")) != nullptr);
}
