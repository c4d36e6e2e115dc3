#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "TestSettings.h"
#include "Eventually.h"
#include "FindItem.h"
#include "InMemoryAppTest.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// What a new user meets in the first hour, through the application as the program makes it.
namespace {

// Types `text` into the window's focused item, one key event per character.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

class FirstHourWiringTest : public InMemoryAppTest
{
};

} // namespace

// The search sheet opened again starts empty, so what the user types is a new search.
TEST_F(FirstHourWiringTest, TheSearchSheetReopensEmpty)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = activeMainWindow(app);
        ASSERT_NE(window, nullptr);
        QQuickItem *root = window->contentItem();

        QQuickItem *field = nullptr;
        app.screens().sidebarNavigation()->setSearching(true);
        ASSERT_EVENTUALLY((field = findVisibleItem(root, QStringLiteral("search-field"))) && field->hasActiveFocus());
        typeText(window, QStringLiteral("hz"));
        ASSERT_EVENTUALLY(field->property("text").toString() == QStringLiteral("hz"));
        app.screens().sidebarNavigation()->setSearching(false);
        ASSERT_EVENTUALLY(!field->isVisible());

        app.screens().sidebarNavigation()->setSearching(true);
        ASSERT_EVENTUALLY(field->isVisible() && field->hasActiveFocus());
        EXPECT_EQ(field->property("text").toString(), QString());
        typeText(window, QStringLiteral("mm"));
        ASSERT_EVENTUALLY(field->property("text").toString() == QStringLiteral("mm"));
        app.screens().sidebarNavigation()->setSearching(false);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
