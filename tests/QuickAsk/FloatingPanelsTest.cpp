/*
 * Tests the floating windows of the desk tools: the bare panel, the short message at the bottom of
 * the screen, the tool panels with their dimming layer, and the header they share. Placement is
 * checked as plain arithmetic on made-up screen rectangles, behaviour on real windows. Closing
 * takes effect in two steps: the controller reports the panel as not visible at once, while its
 * window stays until the fade-out ends, so the tests check the first directly and wait for the
 * second. Focus hand-backs are read from the list the activation double records.
 */
#include "AssistPanel.h"
#include "Eventually.h"
#include "FloatingPanel.h"
#include "MiniHUD.h"
#include "QmlTestHelpers.h"
#include "TestAppWindows.h"
#include "TestEnvironment.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"
#include "ToolPanels.h"
#include "WindowActivation.h"
#include "TestWindowActivation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Delivers the key straight to the window and returns when it has been handled, so the effect can
// be checked on the next line and the window needs no keyboard focus.
void pressEscape(QWindow *window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}

// Gives an empty string when the item is not found, so a missing item shows up as a failed text
// comparison instead of a null access.
QString textOf(QObject *root, const QString &objectName)
{
    auto *item = root->findChild<QQuickItem *>(objectName);
    return item ? item->property("text").toString() : QString();
}

// A QML file of the test's own, standing for a desk tool's view.
QUrl toolViewFile()
{
    // Static, so the file is written on the first call and stays on disk until the program ends;
    // later calls find it open and just return its address.
    static QTemporaryFile file(QDir::tempPath() + "/ToolViewXXXXXX.qml");
    if (!file.isOpen()) {
        file.open();
        file.write("import QtQuick\nimport Ondrava.QuickAsk\n"
                   "Item { id: v; property bool floating; property string label; signal closeRequested()\n"
                   "  implicitHeight: 300\n"
                   "  ToolHeader { objectName: \"header\"; width: v.width; icon: \"xmark\"; title: v.label;"
                   " closable: v.floating; onCloseRequested: v.closeRequested() } }\n");
        // The engine reads the file by its path, so the buffered text has to reach the disk first.
        file.flush();
    }
    return QUrl::fromLocalFile(file.fileName());
}

// Gives each test its own set of tools, wired to doubles for window activation and for the
// program's main windows.
class ToolPanelsTest : public OndravaTest
{
protected:
    void TearDown() override
    {
        // Closes without a hand-back and then waits for the fade-outs, so no window is still on
        // screen when the members go. A tool that was never shown has no panel, hence the null
        // check in the condition.
        for (ToolPanelController *controller : panels.tools())
            controller->close(false);
        ASSERT_EVENTUALLY(std::none_of(panels.tools().cbegin(), panels.tools().cend(),
                                       [](ToolPanelController *c) { return c->panel() && c->panel()->isVisible(); }));
    }

    TestWindowActivation activation;
    TestAppWindows windows;
    WarningCollector warnings;
    // Declared last and so destroyed first, while the two doubles it points to still exist.
    ToolPanels panels{{&activation, &windows}};
};

} // namespace

TEST(FloatingPanelTest, EscapeRunsTheCancelHandlerWhenThereIsOne)
{
    AssistPanel panel(u"随手问"_qs, u"quickask-panel"_qs);
    EXPECT_EQ(panel.objectName(), "quickask-panel");
    EXPECT_EQ(panel.size(), QSize(640, 200));
    EXPECT_TRUE(panel.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.flags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(panel.isVisible());
    pressEscape(&panel); // no handler: nothing happens, nothing breaks
    int cancels = 0;
    panel.onCancel = [&] { ++cancels; };
    pressEscape(&panel);
    EXPECT_EQ(cancels, 1);
    ASSERT_NE(screenUnderMouse(), nullptr);
}

TEST(MiniHUDTest, SitsCentredNinetyAboveTheBottom)
{
    // Centred across: (1440 − 200) / 2 = 620. Down: the area ends at 30 + 870 = 900, less the gap
    // of 90 and the height of 60 gives 750.
    EXPECT_EQ(MiniHUD::frameFor(QSize(200, 60), QRect(0, 30, 1440, 870)), QRect(620, 750, 200, 60));
    // The offset of a second screen has to be added: 1920 + (1280 − 100) / 2 = 2510, and 800 − 90
    // − 40 = 670.
    EXPECT_EQ(MiniHUD::frameFor(QSize(100, 40), QRect(1920, 0, 1280, 800)), QRect(2510, 670, 100, 40));
}

TEST(MiniHUDTest, TheNewestMessageDecidesWhenItGoes)
{
    WarningCollector warnings;
    MiniHUD::show(u"已复制，按 Ctrl+V 粘贴"_qs, u"doc.on.clipboard"_qs, 0.2);
    // The same window serves the messages that follow, so the pointer is kept for the whole test.
    QQuickWindow *hud = MiniHUD::panel();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->objectName(), "mini-hud");
    EXPECT_TRUE(hud->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(hud->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(textOf(hud, u"mini-hud-text"_qs), "已复制，按 Ctrl+V 粘贴");
    EXPECT_GT(hud->width(), 100);

    // A second message replaces the first and stays its own full time.
    MiniHUD::show(u"第二条"_qs, u"checkmark"_qs, 1.0);
    // By now the first message's 0.2 s and a 0.25 s fade would have passed, while the second still
    // has about half of its second left. A timer left over from the first would show here.
    QTest::qWait(450);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(textOf(hud, u"mini-hud-text"_qs), "第二条");
    ASSERT_EVENTUALLY(!hud->isVisible());

    // Shown again during its fade-out: the old fade's end step leaves it on screen.
    MiniHUD::show(u"一"_qs, u""_qs, 0.05);
    // The message is due to go after 50 ms, so its fade runs from about 50 to 300 ms, and 120 ms
    // falls within it.
    QTest::qWait(120); // inside the 0.25 s fade-out
    MiniHUD::show(u"二"_qs, u""_qs, 1.0);
    // Runs to about 520 ms after the first message, beyond the end of its fade, but well within
    // the second's full second.
    QTest::qWait(400);
    EXPECT_TRUE(hud->isVisible());
    // Visible is not enough: a fade that was stopped halfway would leave the message half
    // transparent.
    EXPECT_DOUBLE_EQ(hud->contentItem()->opacity(), 1.0);
    ASSERT_EVENTUALLY(!hud->isVisible());

    // A text that needs more than two lines is cut to two.
    MiniHUD::show(QString(400, u'长'), u""_qs, 0.1);
    auto *text = hud->findChild<QQuickItem *>(u"mini-hud-text"_qs);
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->property("lineCount").toInt(), 2);
    EXPECT_TRUE(text->property("truncated").toBool());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    // Lets the message go before the test ends, since the window is reached through a static call
    // and does not belong to this test.
    ASSERT_EVENTUALLY(!hud->isVisible());
}

TEST(ToolPanelControllerTest, ComputesSizeAndPlaceFromTheScreen)
{
    // No doubles are needed, as no panel is shown here and the calls just compute.
    ToolPanels panels;
    ToolPanelController *search = panels.byId(u"search"_qs);
    ASSERT_NE(search, nullptr);
    const QRect large(0, 25, 1440, 875);
    EXPECT_EQ(search->sizeFor(large), QSize(680, 520));
    // On a small area the size gives way: 620 by 380 is 80 less than the width and 120 less than
    // the height.
    EXPECT_EQ(search->sizeFor(QRect(0, 0, 700, 500)), QSize(620, 380));
    // 0.18 × (875 − 520) / 2 ≈ 32 above the centred place.
    const QRect frame = ToolPanelController::frameFor(QSize(680, 520), large, 0.18);
    // Across, the panel is simply centred: (1440 − 680) / 2 = 380.
    EXPECT_EQ(frame.x(), 380);
    // Centred, the top would be at 25 + 177.5 = 202.5; lifted by 0.18 of those 177.5 it comes to
    // about 170.5. The tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(25 + (875 - 520) / 2.0 - frame.y(), 32, 1) << frame.y();

    ToolPanelController *menubar = panels.byId(u"menubar"_qs);
    EXPECT_EQ(menubar->sizeFor(large), QSize(340, 640));
    // The last argument is the share of the free space above the panel that is given up: 1 puts it
    // at the top of the area, 0 leaves it in the middle.
    EXPECT_EQ(ToolPanelController::frameFor(QSize(340, 640), large, 1).top(), 25);
    EXPECT_EQ(ToolPanelController::frameFor(QSize(340, 400), large, 0).center().y(), large.center().y());

    QStringList ids;
    for (ToolPanelController *controller : panels.tools())
        ids << controller->id();
    // Pins the order of the tools as well as their ids.
    EXPECT_EQ(ids.join(u','), "search,clipboard,calendar,formatter,markdown,calculator,menubar");
}

TEST_F(ToolPanelsTest, ShowsOnePanelAtATimeAndHandsTheFocusBack)
{
    ToolPanelController *calendar = panels.byId(u"calendar"_qs);
    ToolPanelController *clipboard = panels.byId(u"clipboard"_qs);
    // The function supplies the view's starting properties. It sets just the label, so the
    // floating flag checked below must come from the panel.
    calendar->setContent({toolViewFile(), [] { return QVariantMap{{"label", "日历视图"}}; }});

    calendar->show();
    ASSERT_NE(calendar->panel(), nullptr);
    EXPECT_EQ(calendar->panel()->objectName(), "tool-panel-calendar");
    EXPECT_TRUE(calendar->isVisible());
    QQuickItem *view = calendar->panel()->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->property("floating").toBool());
    EXPECT_EQ(textOf(view, u"tool-title"_qs), "日历视图");
    const QRect area = screenUnderMouse()->availableGeometry();
    // Compared with the same calculation on the current screen, since the size of the test
    // machine's screen is not known beforehand.
    EXPECT_EQ(calendar->panel()->geometry(), ToolPanelController::frameFor(calendar->sizeFor(area), area, 0));

    // Another tool fades the first out without handing any focus back.
    clipboard->show();
    EXPECT_TRUE(clipboard->isVisible());
    ASSERT_EVENTUALLY(!calendar->panel()->isVisible());
    EXPECT_TRUE(activation.activated.isEmpty());
    // A panel without its view yet says that the program is still starting.
    EXPECT_EQ(textOf(clipboard->panel()->view(), u"tool-panel-starting"_qs), "岚朵还在启动");

    // The hotkey closes a visible panel and re-activates the window in front before it.
    calendar->toggle();
    ASSERT_EVENTUALLY(!clipboard->panel()->isVisible());
    calendar->toggle();
    // A single entry also proves that switching between the two tools added none.
    EXPECT_EQ(activation.activated, QList<quint64>{77});
    ASSERT_EVENTUALLY(!calendar->panel()->isVisible());

    // Not while a main window of this program shows, nor to a window that has gone.
    calendar->show();
    // Set after the panel is shown, so the main window has to be looked up at closing time.
    windows.mainShown = true;
    calendar->close(true);
    ASSERT_EVENTUALLY(!calendar->panel()->isVisible());
    windows.mainShown = false;
    calendar->show();
    activation.gone << 77;
    calendar->close(true);
    // Still the one entry from before: neither of the two closes handed the focus to anything.
    EXPECT_EQ(activation.activated.size(), 1);

    // This program in front keeps the earlier window for the hand-back.
    ASSERT_EVENTUALLY(!calendar->panel()->isVisible());
    activation.gone.clear();
    // A window of this very process. Handing back to 99 would return the focus to the program
    // itself, so the remembered 77 has to survive the opening.
    activation.front = ActiveWindow{99, QCoreApplication::applicationPid()};
    calendar->show();
    calendar->close(true);
    EXPECT_EQ(activation.activated.last(), 77u);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(ToolPanelsTest, EscapeAndTheCloseButtonCloseThePanel)
{
    ToolPanelController *markdown = panels.byId(u"markdown"_qs);
    markdown->setContent({toolViewFile(), {}});
    markdown->show();
    ASSERT_TRUE(markdown->isVisible());

    // The view's own Escape use first (leaving its preview), then the panel's.
    bool previewOpen = true;
    // The return value says whether the view used the key. The first press clears the flag and
    // returns true, so the panel stays; the second returns false and the panel closes.
    panels.setEscapeHandler(u"markdown"_qs, [&] {
        const bool used = previewOpen;
        previewOpen = false;
        return used;
    });
    pressEscape(markdown->panel());
    EXPECT_TRUE(markdown->isVisible());
    pressEscape(markdown->panel());
    EXPECT_FALSE(markdown->isVisible());
    ASSERT_EVENTUALLY(!markdown->panel()->isVisible());

    markdown->show();
    auto *close = markdown->panel()->view()->findChild<QQuickItem *>(u"tool-close"_qs);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    // Emits the signal by name, which leaves out mouse positions and item layout.
    QMetaObject::invokeMethod(close, "clicked");
    EXPECT_FALSE(markdown->isVisible());

    // Shown again during the fade-out: the panel stays.
    markdown->show();
    // Gives the earlier close time to finish its fade; if its last step still hid the window, the
    // checks below would fail.
    QTest::qWait(300);
    EXPECT_TRUE(markdown->panel()->isVisible());
    EXPECT_TRUE(markdown->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(ToolPanelsTest, QuickLookupPanelsCloseOnFocusLossAfterHalfASecond)
{
    ToolPanelController *search = panels.byId(u"search"_qs);
    search->show();
    // A plain window of the test that can take the focus away from the panel.
    QWindow other;
    other.resize(100, 100);
    other.show();

    // Within the first half second the panel stays.
    search->panel()->requestActivate();
    // Activation is answered by the window system later, so each request has to be waited for
    // before the next one makes sense.
    ASSERT_EVENTUALLY(search->panel()->isActive());
    other.requestActivate();
    ASSERT_EVENTUALLY(!search->panel()->isActive());
    EXPECT_TRUE(search->isVisible());

    // Passes the half second counted from the opening, so the same loss of focus now counts.
    QTest::qWait(550);
    search->panel()->requestActivate();
    ASSERT_EVENTUALLY(search->panel()->isActive());
    other.requestActivate();
    ASSERT_EVENTUALLY(!search->isVisible());
    // A close on focus loss hands nothing back.
    EXPECT_TRUE(activation.activated.isEmpty());
}

TEST_F(ToolPanelsTest, ADimmingPanelCoversItsScreenAndClosesOnAClickOrADesktopSwitch)
{
    // The size function halves the area, so 1440 by 870 would give 720 by 435, and the panel
    // leaves the edges of the screen free for the click below.
    ToolPanelController::Spec spec{u"dimmed"_qs, u"启动器"_qs, true, false,
                                   [](const QRect &area) { return area.size() / 2; }, 0, false, true};
    ToolPanelController dimmed(spec, panels);
    dimmed.setContent({toolViewFile(), {}});
    dimmed.show();
    // The layer is a window of its own, named after the panel.
    QWindow *dim = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->objectName() == u"tool-panel-dim-dimmed"_qs)
            dim = window;
    ASSERT_NE(dim, nullptr);
    ASSERT_EVENTUALLY(dim->isVisible());
    // The whole screen, not the available area the panels are placed in, so strips reserved by the
    // desktop are covered too.
    EXPECT_EQ(dim->geometry(), screenUnderMouse()->geometry());
    EXPECT_TRUE(dim->flags() & Qt::WindowDoesNotAcceptFocus);

    // A click anywhere on the layer closes the panel and hands the focus back.
    QTest::qWait(300);
    ASSERT_NE(dim->findChild<QQuickItem *>(u"screen-dim"_qs), nullptr) << warnings.warnings().join(u'\n').toStdString();
    // Near the corner of the layer and so outside the panel in the middle.
    QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dimmed.isVisible());
    EXPECT_EQ(activation.activated, QList<quint64>{77});
    ASSERT_EVENTUALLY(!dim->isVisible() && !dimmed.panel()->isVisible());

    // Another desktop shown closes it; the same one keeps it.
    dimmed.show();
    // Time for the desktop to be looked at with nothing changed, which must not close the panel.
    QTest::qWait(400);
    EXPECT_TRUE(dimmed.isVisible());
    // No call tells the panel about the change; it has to notice the new number by itself, so the
    // test waits.
    activation.desktop = 1;
    ASSERT_EVENTUALLY(!dimmed.isVisible());
    ASSERT_EVENTUALLY(!dim->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST(ToolHeaderTest, LoadsWithoutWarningsInBothAppearances)
{
    // The appearance is written into the QML source, so each round builds a fresh scene with its
    // own warning collector.
    for (const bool dark : {false, true}) {
        WarningCollector warnings;
        OffscreenScene scene(QByteArray("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.QuickAsk\n"
                                        "Item { Component.onCompleted: Theme.dark = ")
                                 + (dark ? "true" : "false")
                                 + "\n ToolHeader { objectName: \"header\"; width: 400; icon: \"xmark\";"
                                   " title: \"计算器\"; closable: false }\n"
                                   " AssistPanelBackground { width: 100; height: 60; y: 60 } }",
                             QUrl(), {}, QSize(420, 160));
        ASSERT_TRUE(scene.errors.isEmpty()) << scene.errors.toStdString();
        scene.settle();
        QQuickItem *close = scene.find(u"tool-close"_qs);
        ASSERT_NE(close, nullptr);
        // The button exists but stays hidden, because the header was told it is not closable.
        EXPECT_FALSE(close->isVisible());
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}
