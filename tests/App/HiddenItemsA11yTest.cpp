// What assistive technology is told of the real window: every item on the accessibility bus is
// one the window shows; a hidden item (a calendar day's holiday badge, a notice's button that
// is not up) is not there.
#include "AppScreens.h"
#include "AppLanguage.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "Route.h"
#include "SidebarNavigation.h"

#include <QAccessible>
#include <QQuickWindow>

#include <functional>

using namespace Journey;

namespace {

class HiddenItemsA11yTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        ASSERT_NO_FATAL_FAILURE(open(onboarded(inMemoryContainer())));
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        QAccessible::setActive(false);
        MainWindowJourney::TearDown();
    }
    // The hidden items the window's accessible tree holds, by role and name.
    QStringList hiddenOnTheBus() const
    {
        QStringList hidden;
        const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *at, int depth) {
            if (!at || depth > 60)
                return;
            if (at->state().invisible)
                hidden << QStringLiteral("%1 \"%2\" (%3)").arg(int(at->role())).arg(at->text(QAccessible::Name),
                                                             at->object() ? at->object()->metaObject()->className() : "");
            for (int i = 0; i < at->childCount(); ++i)
                walk(at->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(window), 0);
        return hidden;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
};

} // namespace

// Every sidebar screen, every screen a route pushes and the chat column: none offers assistive
// technology an item it does not show.
TEST_F(HiddenItemsA11yTest, EveryScreenOffersOnlyWhatItShows)
{
    SidebarNavigation &sidebar = *app->screens().sidebarNavigation();
    const auto check = [&](const QString &where) {
        // Once the page has come, made its rows (each in a slice of its own) and settled.
        EXPECT_TRUE(madeWhole()) << where.toStdString() << " was still being made";
        QTest::qWait(60);
        const QStringList hidden = hiddenOnTheBus();
        EXPECT_TRUE(hidden.isEmpty()) << where.toStdString() << ": " << hidden.join(u'\n').toStdString();
    };
    for (const QString &entry : sidebarEntries(*app)) {
        sidebar.openItem(entry);
        check(entry);
    }
    QObject *rootView = window->findChild<QObject *>(QStringLiteral("root-view"));
    ASSERT_NE(rootView, nullptr);
    for (const QString &route : rootView->property("routeScreens").toMap().keys()) {
        sidebar.openItem(QStringLiteral("settings"));
        const auto kind = Route::caseNamed(route);
        app->screens().navigator()->goTo(route, 0, kind == Route::Case::modelProvider ? QStringLiteral("new") : QString());
        check(route);
    }
    app->screens().navigator()->setChatPresented(true);
    check(QStringLiteral("chat"));
}
