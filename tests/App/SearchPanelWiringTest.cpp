/*
 * Runs the application over an in-memory container and calls the globalSearch action directly,
 * without a key press. The panel is then looked up by its id, and the QML view inside it supplies
 * the model that the test queries and activates.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "GlobalSearchModel.h"
#include "HotkeyFeature.h"
#include "AppDelegate.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"

#include <QQuickItem>
#include <QTest>

namespace {

class SearchPanelWiringTest : public InMemoryAppTest
{
};

} // namespace

// The global search hotkey toggles the floating search panel with its view, and a hit opens
// in the main window.
TEST_F(SearchPanelWiringTest, TheHotkeyShowsTheSearchPanelAndTheAskRowOpensTheChat)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasVisibleMainWindow(); }, 2000));

        const auto action = app.container().hotkeyState().action(QStringLiteral("globalSearch"));
        ASSERT_TRUE(action);
        action();
        ToolPanelController *search = ToolPanelController::byId(QStringLiteral("search"));
        ASSERT_TRUE(search->isVisible());
        QQuickItem *view = search->panel()->view();
        ASSERT_NE(view, nullptr);
        auto *model = qobject_cast<GlobalSearchModel *>(view->property("model").value<QObject *>());
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(view->property("floating").toBool());

        model->setQuery(QStringLiteral("护照在哪"));
        // activate() takes no row, so a single result leaves no doubt which one it opens: the ask
        // row, seen by the panel hiding and the chat being presented.
        ASSERT_EQ(model->count(), 1);
        model->activate();
        EXPECT_FALSE(search->isVisible());
        EXPECT_TRUE(app.screens().navigator()->chatPresented());
        QTest::qWait(200);

        // Activating the result has already hidden the panel, so this call shows it again and the
        // next one hides it.
        action();
        EXPECT_TRUE(search->isVisible());
        action();
        EXPECT_FALSE(search->isVisible());
        QTest::qWait(200);
    }
    // Checked once the inner scope has destroyed the application, so warnings raised during
    // teardown count too.
    EXPECT_TRUE(noWarnings(warnings));
}
