/*
 * Seeds an in-memory container with one saved loan plan, starts the application over it and walks
 * the main window through the repayment list, the plan's page and the editor for a new plan. The
 * sidebar drives the first step and the navigator the other two. Each step is confirmed by polling
 * the item tree for a visible named item for up to two seconds.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "PlanRecord.h"
#include "QmlTestHelpers.h"
#include "RecordNumbers.h"
#include "FindItem.h"
#include "InMemoryAppTest.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class PlanScreensWiringTest : public InMemoryAppTest
{
};

} // namespace

// The sidebar's and the home card's "还款" open the list, a plan opens its page (as the chat's
// "查看还款" does through the navigator), and a new plan opens the editor of its kind.
TEST_F(PlanScreensWiringTest, RepaymentsPlanAndEditorOpenInTheWindow)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    // Declared outside the block so that it outlives the window and the application, and warnings
    // raised while they are torn down count too.
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        DataStore &store = container->store();
        // The shared pointer is kept after the insert because the plan's id names its row and
        // selects its page below.
        auto plan = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QStringLiteral("loan"), QStringLiteral("房贷"),
                                                 QStringLiteral(R"({"principal":120000,"months":12,"rate":"0","firstDate":"2024-01-15","v":1})"),
                                                 std::nullopt, false);
        store.context().insert(plan);
        ASSERT_TRUE(store.save());
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        Navigator &nav = *app.screens().navigator();
        EXPECT_TRUE(nav.canShow(Route::Case::repayments));
        EXPECT_TRUE(nav.canShow(Route::Case::plan));

        app.screens().sidebarNavigation()->openItem(QStringLiteral("repayments"));
        const QString row = QStringLiteral("plan-row-%1").arg(plan->id());
        ASSERT_TRUE(QTest::qWaitFor([&] { return findVisibleItem(window->contentItem(), row) != nullptr; }, 2000));

        nav.goTo(QStringLiteral("plan"), plan->id());
        ASSERT_TRUE(QTest::qWaitFor([&] { return findVisibleItem(window->contentItem(), QStringLiteral("plan-header")) != nullptr; }, 2000));

        nav.goTo(QStringLiteral("planNew"), 0, QStringLiteral("card"));
        QQuickItem *title = nullptr;
        // The item's name alone does not tell which screen is up, so the wait also compares the
        // text, which depends on the kind "card".
        ASSERT_TRUE(QTest::qWaitFor([&] {
            title = findVisibleItem(window->contentItem(), QStringLiteral("screen-title"));
            return title && title->property("text").toString() == QStringLiteral("新建信用卡账单");
        }, 2000)) << (title ? title->property("text").toString().toStdString() : std::string());
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
