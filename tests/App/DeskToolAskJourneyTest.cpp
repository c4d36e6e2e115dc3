// A desk tool hands its work to the assistant while the chat column is closed: the column
// opens on the question and the answer arrives in it.
#include "ToolPanels.h"
#include "AppScreens.h"
#include "CalculatorModel.h"
#include "ClipboardStore.h"
#include "FakeLLMServer.h"
#include "FormatterModel.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"
#include "UserPreferences.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace Journey;

namespace {

class DeskToolAskJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        ASSERT_TRUE(server.start());
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("这是"), QStringLiteral("岚朵的回答")}));
        ASSERT_NO_FATAL_FAILURE(open(onboarded(containerOver(server))));
        ASSERT_FALSE(app->screens().navigator()->chatPresented());
    }
    void TearDown() override
    {
        for (const char *id : {"calculator", "formatter", "clipboard"})
            if (ToolPanelController *panel = app ? app->container().toolPanels().byId(QString::fromLatin1(id)) : nullptr)
                panel->close(false);
        MainWindowJourney::TearDown();
    }

    // The item of that name drawn in `in` (a window's content or a panel's view).
    static QQuickItem *waitShown(QQuickItem *in, const QString &name)
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] {
            found = shownBelow(in, [&](QQuickItem *at) { return at->objectName() == name; });
            return found != nullptr;
        }, 5000);
        return found;
    }
    // The panel shown, its view laid out over it.
    static void shownPanel(ToolPanelController *panel)
    {
        panel->show();
        ASSERT_EVENTUALLY(panel->isVisible() && panel->panel()->view()
                              && panel->panel()->view()->width() == panel->panel()->width(),
                          3000);
    }
    // Whether the main window's chat column shows a text holding `text`.
    bool chatShows(const QString &text) const
    {
        QQuickItem *column = shown(window, QStringLiteral("chat-column"));
        if (!column)
            return false;
        bool found = false;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (found || !at->isVisible())
                return;
            if (at->property("text").toString().contains(text)) {
                found = true;
                return;
            }
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, column);
        return found;
    }
    void expectAnswered(const QString &question)
    {
        ASSERT_EVENTUALLY(app->screens().navigator()->chatPresented(), 5000);
        ASSERT_EVENTUALLY(chatShows(question), 10000);
        ASSERT_EVENTUALLY(chatShows(QStringLiteral("岚朵的回答")), 10000);
        EXPECT_EQ(server.pending(), 0);
    }

    FakeLLMServer server;
};

} // namespace

// 问岚朵 of the calculator screen in the main window.
TEST_F(DeskToolAskJourneyTest, TheCalculatorsQuestionIsAnswered)
{
    app->container().calculator().setInput(QStringLiteral("6*7"));
    app->screens().sidebarNavigation()->openItem(QStringLiteral("calculator"));
    ASSERT_TRUE(click(window, waitShown(window->contentItem(), QStringLiteral("calc-ask"))));
    expectAnswered(QStringLiteral("6*7"));
}

// 让岚朵解释 of the formatter screen in the main window.
TEST_F(DeskToolAskJourneyTest, TheFormattersQuestionIsAnswered)
{
    app->container().formatter().setInput(QStringLiteral(R"({"city": "杭州"})"));
    app->screens().sidebarNavigation()->openItem(QStringLiteral("formatter"));
    ASSERT_TRUE(click(window, waitShown(window->contentItem(), QStringLiteral("formatter-explain"))));
    expectAnswered(QStringLiteral("杭州"));
}

// 让岚朵解释 of the floating formatter, on a screen too small for its whole toolbar on one line.
TEST_F(DeskToolAskJourneyTest, TheFloatingFormattersQuestionIsAnswered)
{
    app->container().formatter().setInput(QStringLiteral(R"({"city": "杭州"})"));
    ToolPanelController *panel = app->container().toolPanels().byId(QStringLiteral("formatter"));
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(shownPanel(panel));
    ASSERT_LE(panel->panel()->width(), 800);
    for (const char *name : {"formatter-copy", "formatter-replace", "formatter-explain"}) {
        SCOPED_TRACE(name);
        QQuickItem *button = waitShown(panel->panel()->view(), QString::fromLatin1(name));
        ASSERT_TRUE(button);
        const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(panel->panel()->size())).contains(box));
    }
    ASSERT_TRUE(click(panel->panel(), waitShown(panel->panel()->view(), QStringLiteral("formatter-explain"))));
    expectAnswered(QStringLiteral("杭州"));
}

// 发给岚朵 of the clipboard popup.
TEST_F(DeskToolAskJourneyTest, TheClipboardEntryIsAnswered)
{
    ClipItem item;
    item.id = QStringLiteral("c1");
    item.text = QStringLiteral("明天下午三点开会");
    item.date = QDateTime::currentDateTime();
    app->container().clipboardHistory().setItems({item});
    ToolPanelController *panel = app->container().toolPanels().byId(QStringLiteral("clipboard"));
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(shownPanel(panel));
    QQuickItem *row = waitShown(panel->panel()->view(), QStringLiteral("clip-row"));
    ASSERT_TRUE(click(panel->panel(), row));
    QQuickItem *ask = waitShown(panel->panel()->view(), QStringLiteral("clipboard-ask"));
    ASSERT_TRUE(click(panel->panel(), ask));
    expectAnswered(QStringLiteral("明天下午三点开会"));
}
