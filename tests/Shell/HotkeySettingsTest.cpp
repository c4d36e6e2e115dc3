/*
 * Tests the hotkey settings at two levels: the model called directly, then the QML row with key
 * events sent to its window. They share one HotkeyState, and its registrar exposes a `held` map
 * from feature id to combination, so what the settings show can be compared with what is
 * registered. The usual path is startRecording, recordKey, then a look at the feature's entry in
 * sections() and at `held`. The fixture resets the features before a test body runs, so tests
 * start from the defaults.
 */
#include "Eventually.h"
#include "HotkeyFeature.h"
#include "HotkeySettingsModel.h"
#include "QmlTestHelpers.h"
#include "TakingHotkeyRegistrar.h"
#include "TestEnvironment.h"

#include <QQmlComponent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HotkeySettingsTest : public OndravaTest
{
protected:
    // Actions go in before resetAll, so each feature already has one when its default is
    // registered. Tests that expect a key to be let go or to come back rely on the defaults being
    // held from here on.
    HotkeySettingsTest()
    {
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            state.setAction(feature.id, [] {});
        HotkeyFeature::resetAll(state);
    }
    // This body runs before the members are destroyed, so `state` can still take the calls that
    // empty the actions.
    ~HotkeySettingsTest() override
    {
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            state.setAction(feature.id, {});
    }

    // Walks the nested lists of sections() and returns the entry as it is at this moment. The map
    // doesn't follow later changes, so call it again after each step on the model. An unknown id
    // gives an empty map, whose values read as false or as empty strings.
    static QVariantMap feature(const HotkeySettingsModel &model, const QString &id)
    {
        for (const QVariant &section : model.sections()) {
            for (const QVariant &entry : section.toMap().value(QStringLiteral("features")).toList()) {
                if (entry.toMap().value(QStringLiteral("id")) == id)
                    return entry.toMap();
            }
        }
        return {};
    }

    std::shared_ptr<TakingHotkeyRegistrar> registrar = std::make_shared<TakingHotkeyRegistrar>();
    // Built from `registrar`, so it has to be declared after it. Models keep working on this
    // object through a pointer; as a fixture member it outlives those created in a test body.
    HotkeyState state{registrar};
};

} // namespace

TEST_F(HotkeySettingsTest, SectionsFollowTheGroupsInTableOrder)
{
    HotkeySettingsModel model;
    model.setState(&state);
    QStringList titles;
    QList<int> counts;
    for (const QVariant &section : model.sections()) {
        titles << section.toMap().value(QStringLiteral("title")).toString();
        counts << int(section.toMap().value(QStringLiteral("features")).toList().size());
    }
    // Both lists are filled in the same loop, so the first title belongs to the first count. 3 + 5
    // + 2 gives the 10 of featureCount().
    EXPECT_EQ(titles, (QStringList{QStringLiteral("常用"), QStringLiteral("工具箱"), QStringLiteral("助理")}));
    EXPECT_EQ(counts, (QList<int>{3, 5, 2}));
    EXPECT_EQ(model.featureCount(), 10);
}

TEST_F(HotkeySettingsTest, RecordingStoresClearsOrKeepsTheCombinationAndShowsConflicts)
{
    HotkeySettingsModel model;
    model.setState(&state);
    const QString calendar = QStringLiteral("calendar");
    const KeyCombo launcherKeys{'l', KeyCombo::alt | KeyCombo::super};

    // While it records, the feature's own key is let go.
    model.startRecording(calendar);
    EXPECT_FALSE(registrar->held.contains(calendar));
    // A key without Ctrl, Alt or Super is refused and recording goes on.
    EXPECT_FALSE(model.recordKey(Qt::Key_L, Qt::ShiftModifier));
    EXPECT_EQ(model.recording(), calendar);
    // The launcher's keys: stored for calendar anyway, with the conflict shown under it.
    EXPECT_TRUE(model.recordKey(Qt::Key_L, Qt::AltModifier | Qt::MetaModifier));
    EXPECT_TRUE(model.recording().isEmpty());
    QVariantMap row = feature(model, calendar);
    EXPECT_EQ(row.value("combo").toString(), launcherKeys.display());
    EXPECT_TRUE(row.value("customized").toBool());
    EXPECT_TRUE(row.value("error").toString().contains(QStringLiteral("应用启动器"))) << row.value("error").toString().toStdString();
    // The launcher still holds Alt+Super+L, so the combination is stored for calendar but not
    // registered.
    EXPECT_FALSE(registrar->held.contains(calendar));

    // Switched off: no error line, the combination kept.
    model.setEnabled(calendar, false);
    row = feature(model, calendar);
    EXPECT_TRUE(row.value("error").toString().isEmpty());
    EXPECT_EQ(row.value("combo").toString(), launcherKeys.display());

    // Reset switches it on again on its default.
    model.resetToDefault(calendar);
    row = feature(model, calendar);
    EXPECT_TRUE(row.value("enabled").toBool());
    EXPECT_FALSE(row.value("customized").toBool());
    EXPECT_TRUE(registrar->held.contains(calendar));

    // Escape registers the previous combination again; Delete clears it.
    const auto before = registrar->held.value(calendar);
    model.startRecording(calendar);
    model.recordKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(registrar->held.value(calendar), before);
    model.startRecording(calendar);
    // Backspace clears as well, even with Ctrl down, and isn't stored as Ctrl+Backspace.
    model.recordKey(Qt::Key_Backspace, Qt::ControlModifier);
    row = feature(model, calendar);
    EXPECT_TRUE(row.value("combo").toString().isEmpty());
    // No combination is a choice of its own and differs from the default, so it counts as
    // customized.
    EXPECT_TRUE(row.value("customized").toBool());
    EXPECT_FALSE(registrar->held.contains(calendar));

    model.resetAll();
    for (const HotkeyFeature &f : HotkeyFeature::all()) {
        EXPECT_FALSE(feature(model, f.id).value("customized").toBool()) << f.id.toStdString();
        EXPECT_TRUE(feature(model, f.id).value("error").toString().isEmpty()) << f.id.toStdString();
    }
}

TEST_F(HotkeySettingsTest, ClosingTheModelWhileRecordingRegistersTheStoredKeyAgain)
{
    {
        // The inner block destroys the model in the middle of a recording. Neither recordKey nor a
        // reset is called, so its destruction alone has to bring the key back.
        HotkeySettingsModel model;
    model.setState(&state);
        model.startRecording(QStringLiteral("markdown"));
        EXPECT_FALSE(registrar->held.contains(QStringLiteral("markdown")));
    }
    EXPECT_TRUE(registrar->held.contains(QStringLiteral("markdown")));
}

TEST_F(HotkeySettingsTest, TheSheetOpensFromItsRowAndItsRecorderTakesTheKeys)
{
    // Created before any QML is loaded, so that warnings from loading count in the check at the
    // end too.
    WarningCollector warnings;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ondrava/Shell/HotkeySettingsRow.qml")));
        // Creating from a component with errors crashes in Qt 6.4.
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    }
    OffscreenScene scene("import QtQuick\nimport Ondrava.Shell\nItem { HotkeySettingsRow { objectName: \"row\"; width: 640 } }",
                         QUrl(QStringLiteral("qrc:/HotkeySettingsTest.qml")), {}, QSize(700, 760));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    QQuickItem *row = scene.find(QStringLiteral("row"));
    ASSERT_TRUE(row);
    row->setProperty("hotkeys", QVariant::fromValue<QObject *>(&state));
    row->setProperty("open", true);
    // The sheet's content needn't be there at once after `open` is set, so the test waits for one
    // recorder before it looks for the rows.
    ASSERT_EVENTUALLY(scene.find(QStringLiteral("hotkey-recorder-calculator")));
    for (const HotkeyFeature &f : HotkeyFeature::all())
        EXPECT_TRUE(scene.find(QStringLiteral("hotkey-row-") + f.id)) << f.id.toStdString();

    auto *model = row->property("model").value<HotkeySettingsModel *>();
    ASSERT_TRUE(model);
    QQuickItem *recorder = scene.find(QStringLiteral("hotkey-recorder-calculator"));
    // Recording is started on the row's own model instead of by a click. The window passes key
    // events to the item with active focus, so the recorder must have it before keyClick.
    model->startRecording(QStringLiteral("calculator"));
    recorder->forceActiveFocus();
    scene.settle();
    EXPECT_EQ(scene.find(QStringLiteral("hotkey-combo-calculator"))->property("text"), QStringLiteral("按下新组合…"));
    QTest::keyClick(scene.window.get(), Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    scene.settle();
    EXPECT_EQ(scene.find(QStringLiteral("hotkey-combo-calculator"))->property("text"), QStringLiteral("Ctrl+Alt+F5"));
    EXPECT_TRUE(scene.find(QStringLiteral("hotkey-reset-calculator"))->isVisible());
    // The row's grabs took the new key.
    EXPECT_EQ(registrar->held.value(QStringLiteral("calculator")).display(), QStringLiteral("Ctrl+Alt+F5"));

    // Closed before the warnings are read, so that those raised while closing are counted as well.
    row->setProperty("open", false);
    scene.settle();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
