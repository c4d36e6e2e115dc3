/*
 * Checks the floating panel, the plan card and the settings row of computer use. The panel is
 * driven by hand-made sessions whose actions the tests add and finish themselves, and is then
 * looked at twice: as a window on the screen and through its QML view. The card and the settings
 * row are loaded in offscreen scenes and read through object names. A warning collector is set up
 * before each scene, so that warnings from loading count as failures too. Changes to the model
 * need a settle of the scene before its items are read.
 */
#include "TestClock.h"
#include "AppLanguage.h"
#include "CUHUDPanel.h"
#include "ComputerUseSettings.h"
#include "ComputerUseTools.h"
#include "FakeUIDriver.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "Eventually.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// What a person sees of the panel: its window on the screen.
QWindow *hudWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("cu-hud-panel"))
            return window;
    }
    return nullptr;
}

// A window that was not created counts as hidden.
bool hudShown()
{
    const QWindow *window = hudWindow();
    return window && window->isVisible();
}

QRect hudGeometry()
{
    const QWindow *window = hudWindow();
    return window ? window->geometry() : QRect();
}

// Only the driver is filled in; the other dependencies keep their defaults, which is enough
// because no test here starts the session's run.
std::shared_ptr<ComputerUseSession> session(const std::shared_ptr<FakeUIDriver> &driver)
{
    CUPlan plan;
    plan.goal = "新建一篇文稿";
    plan.steps = QStringList{"新建"};
    ComputerUseSession::Deps e;
    e.driver = driver;
    return std::make_shared<ComputerUseSession>(plan, 1, e);
}

} // namespace

TEST(ComputerUseViewsTest, PanelFollowsTheSessionAndLoadsWithoutWarnings)
{
    auto driver = std::make_shared<FakeUIDriver>();
    TestClock clock(QDateTime::currentDateTimeUtc());
    // A reference into the clock: assigning to now moves the time the panel sees.
    QDateTime &now = clock.at;
    CUHUDPanel panel(nullptr, clock);
    // A fixed area makes the positions independent of the real screen.
    panel.setArea([] { return std::optional<QRect>(QRect(0, 30, 1920, 1050)); });
    auto s = session(driver);
    // The session stamps its start on the real clock: the panel's clock starts after it.
    now = QDateTime::currentDateTimeUtc();
    panel.show(s);
    // The panel sits at the top right with a margin of 16: x is 1920 - 340 - 16 = 1564, y is 30 +
    // 16 = 46.
    EXPECT_EQ(hudGeometry(), QRect(1920 - 340 - 16, 46, 340, 312));
    EXPECT_EQ(panel.statusLine(), "正在准备…");
    for (int i = 1; i <= 7; ++i)
        s->updateAction(s->addAction(QStringLiteral("步骤%1").arg(i)), ComputerUseSession::Action::State::done);
    // Left unfinished on purpose while a later action is already done.
    const int older = s->addAction("读取界面");
    s->updateAction(s->addAction("点击"), ComputerUseSession::Action::State::done);
    // The action still under way is shown, not the one added last.
    EXPECT_EQ(panel.statusLine(), "读取界面");
    EXPECT_EQ(panel.recentActions().size(), 5);
    // Nine actions exist by now and the last five are kept: 步骤5 to 步骤7, 读取界面 and 点击. The oldest of
    // them comes first.
    EXPECT_EQ(panel.recentActions().first().toMap().value("text"), "步骤5");
    s->updateAction(older, ComputerUseSession::Action::State::done);
    now = now.addSecs(60);
    // Adding actions by hand does not count as a step, so the number stays at 0.
    EXPECT_EQ(panel.stepLine(), "第 0 步 · 1:00");

    WarningCollector warnings;
    OffscreenScene scene(R"(
import QtQuick
import Ondrava.ComputerUse
Item { required property var hud; width: 340; height: 312; CUHUDView { hud: parent.hud } }
)", QUrl("qrc:/hud-test.qml"), {{"hud", QVariant::fromValue<QObject *>(&panel)}}, QSize(340, 312));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    EXPECT_TRUE(scene.find("cu-hud-stop")->isVisible());
    // With nothing under way any more, the last action is the current one.
    EXPECT_EQ(scene.find("cu-hud-current")->property("text"), "点击");
    s->stop(localizedPair("你停止了代办"));
    scene.settle();
    EXPECT_FALSE(scene.find("cu-hud-stop")->isVisible());
    EXPECT_EQ(scene.find("cu-hud-result")->property("text"), "你停止了代办");
    EXPECT_EQ(panel.phaseSymbol(), "stop.circle.fill");
    EXPECT_EQ(panel.statusLine(), "已停止");
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST(ComputerUseViewsTest, PanelHidesLaterMovesAwayAndKeepsOneDelayedHide)
{
    auto driver = std::make_shared<FakeUIDriver>();
    CUHUDPanel panel;
    panel.setArea([] { return std::optional<QRect>(QRect(0, 0, 1000, 800)); });
    // Moving away before any show does nothing.
    QCoro::waitFor(panel.moveAway(QPointF(800, 100)));
    panel.show(session(driver));
    ASSERT_TRUE(hudShown());
    panel.hideLater(0.05);
    // Showing again must cancel the hide asked for above. The wait of 120 ms is longer than its 50
    // ms, so a hide still pending would have happened by then.
    panel.show(session(driver));
    QTest::qWait(120);
    EXPECT_TRUE(hudShown());
    panel.hideLater(10);
    // The second request replaces the first. The panel has to be gone within two seconds, far
    // sooner than the ten of the first.
    panel.hideLater(0.05);
    ASSERT_EVENTUALLY(!hudShown(), 2000);

    panel.show(session(driver));
    const QRect top = hudGeometry();
    // Nine pixels left of the panel is far enough away for it to stay; five pixels, below, is too
    // close.
    QCoro::waitFor(panel.moveAway(QPointF(top.left() - 9, top.top() + 10)));
    EXPECT_EQ(hudGeometry(), top);
    QCoro::waitFor(panel.moveAway(QPointF(top.left() - 5, top.top() + 10)));
    // It moves to the bottom of the same edge: x is 1000 - 340 - 16 = 644, y is 800 - 312 - 16 =
    // 472.
    EXPECT_EQ(hudGeometry(), QRect(644, 800 - 312 - 16, 340, 312));
    const QRect bottom = hudGeometry();
    // From the bottom it goes back to the top, so the two places alternate.
    QCoro::waitFor(panel.moveAway(QPointF(bottom.center())));
    EXPECT_EQ(hudGeometry(), top);
    panel.hideLater(10);
    panel.hide();
    // Hiding at once also drops the delayed hide.
    EXPECT_FALSE(panel.hidePending());
}

TEST(ComputerUseViewsTest, PlanCardShowsThePlanAndAnswersOnce)
{
    // The target line names the host without the path, adds the app in brackets when both are
    // given, and names the app alone without an address. The last row has no steps, so it is not a
    // valid plan and the fallback has to show.
    const struct { QString args; QString target; bool valid; } cases[] = {
        {R"({"goal":"填表","steps":["打开","填写"],"url":"http://example.com/a","fill":["doc:1:number"]})", "打开 example.com", true},
        {R"({"goal":"填表","steps":["打开"],"url":"https://example.com","app":"浏览器"})", "打开 example.com（浏览器）", true},
        {R"({"goal":"填表","steps":"1. 打开\n2. 写","app":"文本编辑"})", "在「文本编辑」里", true},
        {R"({"goal":"填表"})", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.toStdString());
        WarningCollector warnings;
        // The host item appends each answer to its list, so a second answer to one click would
        // show up as a second element.
        OffscreenScene scene(R"(
import QtQuick
import Ondrava.ComputerUse
Item {
    id: host
    required property string args
    property var answers: []
    width: 420; height: 500
    CUPlanCard {
        objectName: "card"
        arguments: host.args
        labels: {"doc:1:number": "身份证 · 号码（尾号002X）"}
        onResolve: approved => host.answers = host.answers.concat([approved])
    }
}
)", QUrl("qrc:/plan-card-test.qml"), {{"args", c.args}}, QSize(420, 500));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        EXPECT_EQ(scene.find("cu-plan-card")->isVisible(), c.valid);
        EXPECT_EQ(scene.find("cu-plan-fallback")->isVisible(), !c.valid);
        if (c.valid) {
            EXPECT_EQ(scene.find("cu-plan-target")->property("text").toString(), c.target);
            EXPECT_EQ(scene.find("cu-plan-target")->isVisible(), !c.target.isEmpty());
            // The signal is raised directly, so the test needs no mouse position.
            QMetaObject::invokeMethod(scene.find("cu-plan-start"), "clicked");
            scene.settle();
            EXPECT_EQ(scene.root->property("answers").toList(), QVariantList{true});
        }
        scene.find("card")->setProperty("busy", true);
        scene.settle();
        // While busy no answer may be given. The card and the fallback have different buttons for
        // refusing, so the name depends on which of them is visible.
        EXPECT_FALSE(scene.find(c.valid ? "cu-plan-cancel" : "chat-refuse")->isEnabled());
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
    }
}

TEST(ComputerUseViewsTest, SettingsRowWritesTheSwitchAndNamesWhatIsMissing)
{
    TestEnvironment environment;
    bool trusted = false;
    int asked = 0;
    // The callback reads trusted by reference, so the test can grant the permission later, and it
    // counts how often the desktop is asked.
    ComputerUseSettings settings({[&] { ++asked; return trusted; }, {}, {}});
    // Made and refreshed (the application became active) without a read: the desktop is not asked.
    settings.refresh();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(settings.enabled());
    // Reading the subtitle is what needs the permission state, and without the permission it ends
    // with what is missing.
    EXPECT_TRUE(settings.subtitle().endsWith("需要先在「桌面权限」里开启辅助功能。"));
    WarningCollector warnings;
    OffscreenScene scene(R"(
import QtQuick
import Ondrava.ComputerUse
Item { required property var model; width: 420; height: 100; ComputerUseSettingsRows { width: 420; model: parent.model } }
)", QUrl("qrc:/cu-settings-test.qml"), {{"model", QVariant::fromValue<QObject *>(&settings)}}, QSize(420, 100));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    settings.setEnabled(false);
    // The switch is read back through the function the tools side offers, not through the model
    // that wrote it.
    EXPECT_FALSE(computerUseEnabled());
    EXPECT_GE(asked, 1);
    trusted = true;
    // The spy has to be in place before refresh, which now sees the permission change from false
    // to true.
    QSignalSpy changed(&settings, &ComputerUseSettings::trustedChanged);
    settings.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings.trusted());
    EXPECT_FALSE(settings.subtitle().contains("桌面权限"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    // The second callback gives a reason why the desktop cannot be used at all. It takes the place
    // of the accessibility hint, although that permission is missing too, and gets a full stop.
    ComputerUseSettings wayland({[] { return false; }, [] { return QStringLiteral("代办需要 X11 桌面会话，Wayland 下无法操作其他 App"); }, {}});
    EXPECT_TRUE(wayland.subtitle().endsWith("代办需要 X11 桌面会话，Wayland 下无法操作其他 App。"));

    // In English the sentences are set apart.
    LanguageOverride english(QStringLiteral("en"));
    ComputerUseSettings untrusted({[] { return false; }, {}, {}});
    EXPECT_TRUE(untrusted.subtitle().contains(u"at any time. Turn on accessibility"_qs)) << untrusted.subtitle().toStdString();
    // This model was made before the language changed, so its subtitle must be put together when
    // it is read.
    EXPECT_TRUE(wayland.subtitle().contains(u"at any time. Tasks need an X11"_qs)) << wayland.subtitle().toStdString();
}
