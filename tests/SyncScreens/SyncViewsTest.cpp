/*
 * Loads the sync module's QML views in offscreen windows over fake services, then checks what they
 * show, which engine calls a press leads to, and that no warning was raised. The tests share one
 * pattern: the state is written into the fakes first, a scene is built on them, it settles, and
 * items are looked up by objectName. State changed while a scene is up has to be announced through
 * the fake's own signal. The scene sits in an inner block while the warning collector lives
 * outside it, so warnings raised while the scene is torn down are counted too.
 */
#include "AccessiblePress.h"
#include "SyncScreensFakes.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "SyncSectionModel.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The root declares services as a required property, so it must be handed over at creation. A body
// placed directly under the root reads it as parent.services; one level deeper, as inside a
// Column, it has to be parent.parent.services.
QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Sync\nItem {\nrequired property var services\n" + body + "\n}\n";
}

// Wraps the body in the common root and passes the fakes' services in as the initial property that
// root requires. The services are held by plain pointer, so they must outlive the scene; here they
// belong to the fixture, while scenes are locals of a test.
struct SyncScene : OffscreenScene
{
    // The default size has room for the largest view loaded below, 520 wide or 900 high, so
    // nothing is cut off by the window.
    SyncScene(const QByteArray &body, SyncScreens *services, QSize size = QSize(560, 1400))
        : OffscreenScene(scene(body), QUrl(QStringLiteral("qrc:/sync-screens-test/Scene.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(services)}}, size)
    {
    }
};

} // namespace

// Members are built in the order written: the language is in force before the fakes are made, and
// the defaults exist before the fakes take their address. Destruction runs the other way round, so
// the fakes never outlive the defaults they point to.
class SyncViewsTest : public OndravaTest
{
protected:
    // The expected texts in these tests are Chinese, whatever language the machine is set to.
    LanguageOverride chinese{QStringLiteral("zh")};
    AppDefaults defaults{env.defaultsFile()};
    FakeScreens screens{&defaults};

    // Fills the fake engine with a circle of varied devices: one named and seen a minute ago, one
    // without a name and 40 days old, and one whose removal is under way and has met an error.
    // Nothing is announced here, so it has to be called before the scene is built.
    void fillCircle()
    {
        // Times are offsets from the fakes' own now, so the ages shown follow from these numbers.
        screens.engine.last = screens.now.addSecs(-90);
        screens.engine.pending = 3;
        screens.engine.peerList = {peer(QStringLiteral("p1"), screens.now.addSecs(-60), QStringLiteral("客厅的电脑"), QStringLiteral("OptiPlex")),
                                   peer(QStringLiteral("p2"), screens.now.addDays(-40), QString(), {}, QStringLiteral("android"), false),
                                   peer(QStringLiteral("p3"), screens.now.addSecs(-600), QStringLiteral("iPad"), {}, QStringLiteral("ios"))};
        screens.engine.removing = {QStringLiteral("p3")};
        screens.engine.errors = {{QStringLiteral("p3"), QStringLiteral("网络错误")}};
        screens.engine.snapshot.records = {{QStringLiteral("亲友"), 12}, {QStringLiteral("证件"), 3}};
        screens.engine.snapshot.outbox = {{QStringLiteral("记账"), 2}};
        // The device p4 is listed as admitted by p1 but is not among the peers above.
        screens.engine.admitted = {{QStringLiteral("p1"), {peer(QStringLiteral("p4"), screens.now, QStringLiteral("陌生的电脑"))}}};
    }
};

// Every view of the module loads offscreen, light and dark, in the states it has, without a warning.
TEST_F(SyncViewsTest, EveryViewLoadsWithoutWarnings)
{
    fillCircle();
    // A view with several faces has one entry for each: the removal sheet appears a second time
    // with model.choose(true) run on completion, which moves it on to its question without a
    // press.
    const QList<QPair<QString, QByteArray>> views = {
        {u"SyncSection on"_qs, "SyncSection { objectName: \"view\"; width: 520; services: parent.services }"},
        {u"RenameDeviceSheet"_qs, "RenameDeviceSheet { objectName: \"view\"; width: 420; height: 400; services: parent.services }"},
        {u"DeviceRemovalSheet"_qs, "DeviceRemovalSheet { objectName: \"view\"; width: 440; height: 500; services: parent.services; deviceId: \"p1\" }"},
        {u"DeviceRemovalSheet confirm"_qs, "DeviceRemovalSheet { objectName: \"view\"; width: 440; height: 500; services: parent.services; deviceId: \"p1\";"
                                          " Component.onCompleted: model.choose(true) }"},
        {u"SyncDetailSheet status"_qs, "SyncDetailSheet { objectName: \"view\"; width: 480; height: 900; services: parent.services }"},
        {u"SyncDetailSheet outbox"_qs, "SyncDetailSheet { objectName: \"view\"; width: 480; height: 600; services: parent.services; kind: \"outbox\" }"},
        {u"SyncKeyNotices"_qs, "SyncKeyNotices { objectName: \"view\"; width: 480; services: parent.services }"},
        {u"SyncNoticeCard"_qs, "SyncNoticeCard { objectName: \"view\"; width: 300; text: \"一句很长的话，一句很长的话，一句很长的话\"; action: \"知道了\"; inset: true }"},
        {u"SyncIllustration"_qs, "SyncIllustration { objectName: \"view\"; width: 520 }"},
        {u"SyncAccountBlock signed out"_qs, "SyncAccountBlock { objectName: \"view\"; width: 520; services: parent.services; showSection: true }"},
        {u"SyncAccountBlock signed in"_qs, "SyncAccountBlock { objectName: \"view\"; width: 520; services: parent.services; signedIn: true }"},
        {u"DeviceListGroup"_qs, "DeviceListGroup { objectName: \"view\"; width: 480; joinHint: \"x\" }"},
    };
    for (const auto &[name, body] : views) {
        // Twelve entries in two themes make 24 scenes, each with its own collector, so a warning
        // is blamed on the view and theme named in the trace.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? u" dark"_qs : u" light"_qs)).toStdString());
            WarningCollector warnings;
            {
                // The theme is written in both passes, false as well as true, so neither pass
                // depends on the value Theme happens to have.
                SyncScene s("Component.onCompleted: Theme.dark = " + QByteArray(dark ? "true" : "false") + "\n" + body,
                            screens.services.get());
                // A failed ASSERT leaves the whole test, so one view that cannot load also ends
                // the run for the entries after it.
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.find(u"view"_qs));
                s.settle(60);
            }
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
    // The circle filled in above stays; on top of it the engine is turned off and all three alarms
    // are raised at once, to show that the notices can stand together and none displaces another.
    screens.engine.enabled = false;
    screens.engine.isCutOff = true;
    screens.engine.trust = QStringLiteral("收到一份签名对不上的修改，已经丢弃：有人在冒用『笔记本』。");
    screens.engine.lostKeys = true;
    WarningCollector warnings;
    {
        // Both views sit in a Column, so the root with the services is two parents up.
        SyncScene s("Column { width: 520; SyncSection { services: parent.parent.services }"
                    " SyncKeyNotices { services: parent.parent.services } }",
                    screens.services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(60);
        EXPECT_TRUE(s.shown(u"sync-starting"_qs));
        EXPECT_TRUE(s.shown(u"cut-off"_qs));
        EXPECT_TRUE(s.shown(u"trust"_qs));
        EXPECT_TRUE(s.shown(u"keys-lost"_qs));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

namespace {

// What a screen reader is offered of a window: the name of every accessible object in it.
QStringList screenReaderNames(QQuickWindow *window)
{
    QStringList names;
    // Accessibility is switched on for the walk and then put back as it was, so later tests in the
    // same process are not affected.
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    // The lambda calls itself, which needs a named std::function captured by reference. The depth
    // limit ends the recursion even if the tree should lead back into itself.
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || depth > 40)
            return;
        // A node without a name is left out of the list, but its children are still visited, so an
        // unnamed container does not hide the sentences inside it.
        if (const QString name = node->text(QAccessible::Name); !name.isEmpty())
            names << name;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    QAccessible::setActive(wasActive);
    return names;
}

} // namespace

// The notices' sentences, the alarm about the server above all, are read to a screen reader,
// not only their buttons.
TEST_F(SyncViewsTest, TheNoticesSentencesReachAScreenReader)
{
    // Two notices are raised together, so that reading out one does not stand in for the other.
    screens.engine.isCutOff = true;
    screens.engine.trust = QStringLiteral("同步服务器把『乙笔记本』早先的修改又发了一遍，已经忽略：可能有人动过服务器上的数据。");
    WarningCollector warnings;
    {
        SyncScene s("SyncKeyNotices { objectName: \"view\"; width: 480; services: parent.services }", screens.services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(30);
        // The walk starts from the window, so it takes in whatever the scene exposes and not just
        // the view's own node.
        const QStringList names = screenReaderNames(s.find(u"view"_qs)->window());
        // The list is searched for the entire string: the sentence has to be the full name of some
        // object, and being part of a longer name would not count.
        EXPECT_TRUE(names.contains(screens.engine.trust)) << names.join(u'|').toStdString();
        EXPECT_TRUE(names.contains(QStringLiteral("这台设备已被移出同步，请重新登录。"))) << names.join(u'|').toStdString();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Removing with "移除并清除它上面的数据": the question before the owner check says it erases.
TEST_F(SyncViewsTest, ARemovalThatErasesSaysSoBeforeItIsConfirmed)
{
    fillCircle();
    WarningCollector warnings;
    {
        SyncScene s("DeviceRemovalSheet { objectName: \"view\"; width: 440; height: 600; services: parent.services;"
                    " deviceId: \"p1\" }",
                    screens.services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(30);
        // The button is a QML item without a C++ type here, so its press is invoked by name. The
        // confirm check after settling is what shows that the press had its effect.
        QMetaObject::invokeMethod(s.find(u"remove-wipe"_qs), "press");
        s.settle(30);
        ASSERT_TRUE(s.shown(u"confirm"_qs));
        EXPECT_TRUE(s.shown(u"remove-wipe-line"_qs));
        EXPECT_EQ(s.find(u"confirm"_qs)->property("text").toString(), u"移除并清除"_qs);
        // Just the start of the title is compared, up to the opening quote, which leaves the way
        // the device is named out of this test.
        EXPECT_TRUE(s.find(u"view"_qs)->property("title").toString().startsWith(u"移除并清除『"_qs));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A notice's action runs for a screen reader's press as for a click.
TEST_F(SyncViewsTest, ANoticesActionRunsOnAnAccessiblePress)
{
    WarningCollector warnings;
    {
        // The counter is declared on the card inside the scene itself. Expecting exactly 1 catches
        // a press that does nothing as well as one that triggers twice.
        SyncScene s("SyncNoticeCard { objectName: \"view\"; width: 300; text: \"设备已移除\"; action: \"知道了\";"
                    " property int taken: 0; onTriggered: taken++ }",
                    screens.services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(30);
        EXPECT_TRUE(pressAccessibly(s.find(u"sync-notice-action"_qs)));
        EXPECT_EQ(s.find(u"view"_qs)->property("taken").toInt(), 1);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The on face: status rows, the devices with rename, remove and a removal under way; the
// rows open their sheets; "关闭同步" only while signed out.
TEST_F(SyncViewsTest, SectionShowsTheCircleAndOpensItsSheets)
{
    fillCircle();
    WarningCollector warnings;
    {
        SyncScene s("SyncSection { objectName: \"view\"; width: 520; services: parent.services }", screens.services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(60);
        // The test has pressed nothing yet, so this call comes from the section being loaded.
        EXPECT_TRUE(screens.engine.calls.contains(u"syncNow"_qs));
        EXPECT_TRUE(s.shown(u"sync-status-row"_qs));
        EXPECT_FALSE(s.shown(u"sync-starting"_qs));
        EXPECT_TRUE(s.shown(u"device-self"_qs));
        EXPECT_TRUE(s.shown(u"device-p1"_qs));
        EXPECT_TRUE(s.shown(u"device-p2"_qs));
        // The marker is searched for inside the row, since other rows hold an item of the same
        // name. In p1's row it exists too, but hidden.
        QQuickItem *removing = s.find(u"device-p3"_qs)->findChild<QQuickItem *>(u"device-removing"_qs);
        ASSERT_TRUE(removing);
        EXPECT_TRUE(removing->isVisible());
        EXPECT_FALSE(s.find(u"device-p1"_qs)->findChild<QQuickItem *>(u"device-removing"_qs)->isVisible());
        EXPECT_FALSE(s.shown(u"devices-empty"_qs));
        EXPECT_TRUE(s.shown(u"sync-turn-off"_qs));
        EXPECT_FALSE(s.shown(u"sync-join-hint"_qs));

        // A screenshot of the section with this device and three others: every row draws
        // something. Kept beside the test binary for a look.
        const QImage shot = s.window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        for (const QString &name : {u"device-self"_qs, u"device-p1"_qs, u"device-p2"_qs, u"device-p3"_qs}) {
            QQuickItem *row = s.find(name);
            // The row's rectangle is mapped to scene coordinates because the shot covers the whole
            // window. It is then used as image pixels, which relies on a scale of one pixel per
            // unit.
            const QRect r = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).toRect();
            // A collapsed row must fail here, before its crop is judged: QImage::copy given a null
            // rectangle returns the whole image, which would have plenty of colours.
            ASSERT_GT(r.height(), 10) << name.toStdString();
            // Every second pixel in both directions is sampled, about a quarter of the row. A row
            // that draws nothing gives a single background colour; text with smoothed edges gives
            // well over eight.
            QSet<QRgb> colours;
            const QImage part = shot.copy(r);
            for (int y = 0; y < part.height(); y += 2)
                for (int x = 0; x < part.width(); x += 2)
                    colours.insert(part.pixel(x, y));
            EXPECT_GT(colours.size(), 8) << name.toStdString();
        }
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        shot.save(shots + QStringLiteral("/sync-section-three-devices.png"));

        QQuickItem *view = s.find(u"view"_qs);
        // The property is set directly, in place of a click on a row; its value reappears in the
        // objectName of the sheet it opens.
        view->setProperty("detailKind", u"outbox"_qs);
        s.settle(60);
        ASSERT_TRUE(s.find(u"detail-outbox"_qs));
        view->setProperty("detailKind", QString());
        // A screen reader's press on a device's 移除 opens its removal as a click does.
        EXPECT_TRUE(pressAccessibly(s.find(u"device-p1"_qs)->findChild<QQuickItem *>(u"remove-device"_qs)));
        s.settle(60);
        // removingId carries the id of the device being removed while the sheet is up. It is empty
        // again once the removal is through, which is waited for further down.
        EXPECT_EQ(view->property("removingId").toString(), u"p1"_qs);
        ASSERT_TRUE(s.shown(u"remove-keep"_qs));
        QMetaObject::invokeMethod(s.find(u"remove-keep"_qs), "press");
        s.settle(30);
        ASSERT_TRUE(s.shown(u"confirm"_qs));
        EXPECT_FALSE(s.shown(u"remove-wipe-line"_qs)) << "only removed: nothing is erased";
        EXPECT_EQ(s.find(u"confirm"_qs)->property("text").toString(), u"移除"_qs);
        QMetaObject::invokeMethod(s.find(u"confirm"_qs), "press");
        // The removal finishes some time after the press has returned, so the end is polled for
        // and not expected at once.
        ASSERT_EVENTUALLY(view->property("removingId").toString().isEmpty());
        EXPECT_TRUE(screens.engine.calls.contains(u"remove p1 0"_qs));

        // Setting the field alone tells the views nothing; changed() is what makes the loaded
        // section look again. The same goes for announce() on the engine below.
        screens.account.signedIn = QStringLiteral("me@example.com");
        screens.account.changed();
        s.settle(30);
        EXPECT_FALSE(s.shown(u"sync-turn-off"_qs));
        EXPECT_TRUE(s.shown(u"sync-join-hint"_qs));

        screens.engine.syncing = true;
        screens.engine.announce();
        s.settle(30);
        // While a sync runs, the loading item takes the place of the status row, so exactly one of
        // the two is shown.
        EXPECT_TRUE(s.shown(u"sync-loading"_qs));
        EXPECT_FALSE(s.shown(u"sync-status-row"_qs));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
