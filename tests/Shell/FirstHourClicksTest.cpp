#include "AccessiblePress.h"
#include "DataStore.h"
#include "Eventually.h"
#include "ExploreScreenModel.h"
#include "HotkeyFeature.h"
#include "HotkeySettingsModel.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "Records.h"
#include "TakingHotkeyRegistrar.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// Controls clicked with the mouse do what they say, and the same controls are there for a
// screen reader.
namespace {

class FirstHourClicksTest : public OndravaTest
{
protected:
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
};

} // namespace

// 探索's "添加" adds the card; it does not open the card's screen, which the rest of the row does.
TEST_F(FirstHourClicksTest, ExploreAddButtonAddsTheCardWithoutOpeningIt)
{
    auto store = DataStore::inMemory();
    NavigatorDeps env;
    env.store = store.get();
    Navigator nav(env);
    QList<Route> opened;
    QObject::connect(&nav, &Navigator::goRequested, [&](const Route &route) { opened.append(route); });
    QStringList routes;
    for (int i = 0; i < Route::caseCount; ++i)
        routes << Route::caseName(Route::Case(i));
    nav.setAvailableRoutes(routes);
    ExploreScreenModel model(store.get(), &nav);

    WarningCollector warnings;
    {
        OffscreenScene scene("import QtQuick\nimport Ondrava.Shell\nItem { required property var model\n"
                             "ExploreScreen { anchors.fill: parent; model: parent.model } }",
                             QUrl(QStringLiteral("qrc:/FirstHourClicksTest.qml")),
                             {{"model", QVariant::fromValue<QObject *>(&model)}}, QSize(760, 1600));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        QQuickItem *add = scene.find(QStringLiteral("explore-card-mood"));
        ASSERT_TRUE(add);
        click(scene.window.get(), add);
        ASSERT_EVENTUALLY(store->first<UserCard>(UserCard::q(UserCard::f_key) == QStringLiteral("mood")) != nullptr);
        EXPECT_TRUE(opened.isEmpty()) << "the button's click stays the button's";

        // The row beside it still opens the card's screen.
        QQuickItem *button = scene.find(QStringLiteral("explore-card-mood"));
        QQuickItem *row = button;
        while (row && !row->property("tappable").isValid())
            row = row->parentItem();
        ASSERT_TRUE(row);
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
        ASSERT_EVENTUALLY(!opened.isEmpty());
        scene.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Every control of the 快捷键 sheet is a named button or switch to a screen reader, and pressing
// the recorder that way starts recording.
TEST_F(FirstHourClicksTest, HotkeySheetControlsAreOnTheAccessibilityBus)
{
    HotkeyState state(std::make_shared<TakingHotkeyRegistrar>());
    for (const HotkeyFeature &feature : HotkeyFeature::all())
        state.setAction(feature.id, [] {});
    HotkeyFeature::resetAll(state);

    WarningCollector warnings;
    {
        OffscreenScene scene("import QtQuick\nimport Ondrava.Shell\nItem { HotkeySettingsRow { objectName: \"row\"; width: 640 } }",
                             QUrl(QStringLiteral("qrc:/FirstHourHotkeys.qml")), {}, QSize(700, 760));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        QQuickItem *row = scene.find(QStringLiteral("row"));
        ASSERT_TRUE(row);
        row->setProperty("hotkeys", QVariant::fromValue<QObject *>(&state));
        row->setProperty("open", true);
        ASSERT_EVENTUALLY(scene.find(QStringLiteral("hotkey-recorder-calculator")));
        auto *model = row->property("model").value<HotkeySettingsModel *>();
        ASSERT_TRUE(model);
        // A changed key shows its own reset.
        model->startRecording(QStringLiteral("calculator"));
        model->recordKey(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
        scene.settle();

        QAccessible::setActive(true);
        struct Expected
        {
            const char *name;
            QAccessible::Role role;
        };
        for (const Expected &e : {Expected{"hotkeys-reset-all", QAccessible::Button}, Expected{"hotkeys-done", QAccessible::Button},
                                  Expected{"hotkey-recorder-calculator", QAccessible::Button},
                                  Expected{"hotkey-reset-calculator", QAccessible::Button},
                                  Expected{"hotkey-toggle-calculator", QAccessible::CheckBox}}) {
            SCOPED_TRACE(e.name);
            QQuickItem *item = scene.find(QString::fromLatin1(e.name));
            ASSERT_TRUE(item);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(accessible);
            EXPECT_EQ(accessible->role(), e.role);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        }
        QAccessible::setActive(false);

        EXPECT_TRUE(pressAccessibly(scene.find(QStringLiteral("hotkey-recorder-calculator"))));
        EXPECT_EQ(model->recording(), QStringLiteral("calculator"));
        model->stopRecording();
        row->setProperty("open", false);
        scene.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();

    for (const HotkeyFeature &feature : HotkeyFeature::all())
        state.setAction(feature.id, {});
    HotkeyFeature::resetAll(state);
}
