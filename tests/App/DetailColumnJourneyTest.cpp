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
#include "EnglishInterface.h"
#include "RootLayout.h"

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

// Each page of the English interface, opened many times through other pages (by the sidebar and
// by its route, with the chat column shown and not), lays out its column in one place: centred,
// held to the readable width, its title where it was on the first visit.
TEST_F(DetailColumnJourneyTest, EveryPageLaysOutItsColumnTheSameWayOnEveryVisit)
{
    EnglishInterface english;
    window->resize(1280, 820);
    ASSERT_EVENTUALLY(window->width() == 1280);
    Navigator &nav = *app->screens().navigator();
    const QStringList pages = {"health", "finance", "reminders", "repayments", "notes", "settings", "assets"};
    QHash<QString, QRectF> firstSeen; // page and chat state → its title's place
    for (int round = 0; round < 3; ++round)
        for (const bool chat : {false, true})
            for (const QString &entry : pages) {
                SCOPED_TRACE((entry + QStringLiteral(" round %1 chat %2").arg(round).arg(chat)).toStdString());
                nav.setChatPresented(chat);
                ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-home"))));
                if (round == 1)
                    nav.goTo(entry);
                else
                    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-") + entry)));
                ASSERT_EVENTUALLY(!shownFrames().isEmpty() && shown(window, QStringLiteral("screen-title")), 3000);
                QQuickItem *title = shown(window, QStringLiteral("screen-title"));
                ASSERT_TRUE(settled(window, title));
                for (QQuickItem *frame : shownFrames()) {
                    QQuickItem *column = frame->parentItem();
                    ASSERT_NE(column, nullptr);
                    EXPECT_EQ(frame->width(), column->width());
                    EXPECT_EQ(frame->property("columnWidth").toReal(), std::min<qreal>(frame->width(), 760));
                }
                const QRectF place = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
                const QString key = entry + (chat ? QStringLiteral("+chat") : QString());
                if (!firstSeen.contains(key))
                    firstSeen.insert(key, place);
                EXPECT_EQ(place, firstSeen.value(key)) << place.x() << " " << firstSeen.value(key).x();
            }
    // Centred: beside the chat too, the title starts where the readable column does.
    EXPECT_GT(firstSeen.value(QStringLiteral("health")).x(), 200 + (1080 - 760) / 2);
}

// In a window too narrow for the sidebar and the chat side by side, asking for the chat shows
// it in the sidebar's place; the column follows the sidebar's state.
TEST_F(DetailColumnJourneyTest, TheChatAskedForInANarrowWindowShowsInTheSidebarsPlace)
{
    Navigator &nav = *app->screens().navigator();
    RootLayout *layout = app->screens().rootLayout();
    nav.setChatPresented(false);
    window->resize(900, 800);
    ASSERT_EVENTUALLY(window->width() == 900);
    ASSERT_TRUE(layout->sidebarVisible());
    nav.setChatPresented(true);
    ASSERT_EVENTUALLY(!layout->sidebarVisible());
    ASSERT_EVENTUALLY(rootView->property("chatVisible").toBool());
    nav.setChatPresented(false);
    ASSERT_EVENTUALLY(layout->sidebarVisible());
    EXPECT_FALSE(rootView->property("chatVisible").toBool());
}
