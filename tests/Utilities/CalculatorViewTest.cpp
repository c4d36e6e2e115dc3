/*
 * Loads the calculator's QML view in an offscreen window over a real CalculatorModel, then clicks,
 * presses keys and measures items. Items are found by object name, and checks go both ways: input
 * on screen must reach the model, and model changes must show on screen. Several tests also
 * collect warnings and require none. The scene needs time to settle after a change before its
 * geometry or text is read.
 */
#include "CalculatorModel.h"

#include "QmlTestHelpers.h"
#include "TestAppWindows.h"
#include "TestEnvironment.h"
#include "UtilityScene.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shares a compile check that runs before each test and a helper that clicks an item by its name.
class CalculatorViewTest : public OndravaTest
{
protected:
    // Compiles the view on an engine of its own. A QML error then stops the test here with the
    // compiler's message, before the body tries to build a scene.
    void SetUp() override
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-test.qml"));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    }

    // Sends a real mouse click to the middle of the item, so an item that is covered or out of
    // place fails as it would for a user. The ASSERT leaves only this helper; the calling test
    // goes on and shows the effect in its next checks.
    void click(OffscreenScene &scene, const QString &name)
    {
        QQuickItem *item = scene.find(name);
        ASSERT_TRUE(item) << name.toStdString();
        // Mouse events take window coordinates, while the item's size is in its own, so the centre
        // is mapped first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {}, centre.toPoint());
        scene.settle(10);
    }
};

TEST_F(CalculatorViewTest, LoadsInBothPlacesAndBothSchemesWithoutWarnings)
{
    for (const bool panel : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("panel=%1 dark=%2").arg(panel).arg(dark).toStdString());
            CalculatorModel model;
            // The model gets a tape entry, the scientific keys and an unfinished expression before
            // the scene exists, so the parts that show them are built during loading, when
            // warnings are most likely.
            model.setInput("12*(3+4)/5");
            model.commit();
            model.setScientific(true);
            model.setInput("1+");
            // Created before the scene in order to catch warnings from loading as well.
            WarningCollector warnings;
            OffscreenScene scene(utilityScene("CalculatorView", "model", panel), QUrl("qrc:/calculator-test.qml"),
                                 {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", dark}}, QSize(1000, 700));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            // The close button belongs to the panel alone; on the full screen it may be absent or
            // hidden.
            EXPECT_EQ(scene.find("tool-close") != nullptr && scene.find("tool-close")->isVisible(), panel);
            EXPECT_TRUE(scene.find("calc-key-sin"));
            // Switches a live view from an error to a result, so the bindings for both states are
            // evaluated under the collector.
            model.setInput("2^10");
            scene.settle();
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
    }
}

// One long session, where each part starts from the state the previous one left: empty view,
// typing, commit, copying, an error, clearing the tape and the scientific keys.
TEST_F(CalculatorViewTest, KeypadResultStepsAndTape)
{
    CalculatorModel model;
    WarningCollector warnings;
    OffscreenScene scene(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-test.qml"),
                         {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1000, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();

    // With no input there is nothing to copy or ask about, so both buttons are disabled, and the
    // scientific keys do not exist until they are switched on.
    EXPECT_TRUE(scene.find("calc-placeholder")->isVisible());
    EXPECT_FALSE(scene.find("calc-copy")->isEnabled());
    EXPECT_FALSE(scene.find("calc-ask")->isEnabled());
    EXPECT_FALSE(scene.find("calc-key-sin"));
    EXPECT_TRUE(scene.find("calc-tape-empty")->isVisible());

    // The 23 basic keys, "0" and "=" two columns wide.
    const QQuickItem *seven = scene.find("calc-key-7");
    const QQuickItem *zero = scene.find("calc-key-0");
    ASSERT_TRUE(seven && zero && scene.find("calc-key-="));
    // A key two columns wide also covers the gap between the columns, which is the 6 added here.
    EXPECT_DOUBLE_EQ(zero->width(), seven->width() * 2 + 6);

    // The × and ÷ keys enter their own signs, but the − key enters an ASCII hyphen, as the
    // expected input shows. 12 × 7 ÷ 5 is 16.8, less 1 is 15.8.
    for (const char *key : {"1", "2", "×", "(", "3", "+", "4", ")", "÷", "5", "−", "1"})
        click(scene, QStringLiteral("calc-key-") + QString::fromUtf8(key));
    EXPECT_EQ(model.input(), "12×(3+4)÷5-1");
    EXPECT_EQ(scene.find("calc-result")->property("text").toString(), "= 15.8");
    EXPECT_TRUE(scene.find("calc-steps")->isVisible());

    click(scene, "calc-key-=");
    EXPECT_EQ(model.input(), "15.8");
    EXPECT_EQ(model.historyCount(), 1);
    EXPECT_FALSE(scene.find("calc-tape-empty")->isVisible());
    EXPECT_TRUE(scene.find("calc-history-row"));

    // Ctrl+C in the field copies the result without grouping commas.
    model.setGrouping(true);
    model.setInput("1000+234");
    // Emptied first, so the text found afterwards can only come from this key press.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(scene.window.get(), Qt::Key_C, Qt::ControlModifier);
    scene.settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1234");
    // The copy button reports the copy in its own title, even though the shortcut was used and not
    // the button.
    EXPECT_EQ(scene.find("calc-copy")->property("title").toString(), "已复制");
    // Ctrl+Shift+C is not the calculator's.
    QGuiApplication::clipboard()->clear();
    // The clipboard was emptied again, and it has to stay empty with Shift held.
    QTest::keyClick(scene.window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");

    // An incomplete expression shows a quiet error.
    model.setInput("3+");
    scene.settle();
    EXPECT_TRUE(scene.find("calc-error")->isVisible());
    EXPECT_EQ(scene.find("calc-error")->property("text").toString(), "算式不完整");

    // Two presses clear the tape.
    click(scene, "calc-clear-history");
    // The first press only changes the label to a confirmation; the entry is still there until the
    // second.
    EXPECT_EQ(scene.find("calc-clear-history")->property("text").toString(), "确认清除");
    EXPECT_EQ(model.historyCount(), 1);
    click(scene, "calc-clear-history");
    EXPECT_EQ(model.historyCount(), 0);
    // With no entries left, the button goes too.
    EXPECT_FALSE(scene.find("calc-clear-history")->isVisible());

    click(scene, "calc-scientific");
    EXPECT_TRUE(model.scientific());
    ASSERT_TRUE(scene.find("calc-key-sin"));
    // The field still holds "3+" from the error check, so it is cleared before the sin key is
    // tried.
    click(scene, "calc-key-C");
    click(scene, "calc-key-sin");
    EXPECT_EQ(model.input(), "sin(");
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Each word of the angle switch fits its half of the switch, in Chinese and in English.
TEST_F(CalculatorViewTest, TheAngleSwitchWordsFitTheirSegments)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "zh");
        QTranslator translator;
        if (english) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/Utilities_en.qm")));
            // Installed before the scene is built, because the view's texts are looked up while it
            // loads.
            QCoreApplication::installTranslator(&translator);
        }
        CalculatorModel model;
        OffscreenScene scene(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-test.qml"),
                             {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1000, 700));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        QQuickItem *angle = scene.find("calc-angle");
        ASSERT_TRUE(angle);
        int words = 0;
        // A std::function, since the lambda has to call itself to reach texts at any depth.
        const std::function<void(QQuickItem *)> check = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->inherits("QQuickText")) {
                    ++words;
                    // implicitWidth is what the text needs uncut, so it shows an overflow even
                    // where the drawn text is shortened.
                    EXPECT_LE(child->implicitWidth(), item->width()) << child->property("text").toString().toStdString();
                }
                check(child);
            }
        };
        check(angle);
        // Guards the walk itself: had it found no texts, the width checks would all have passed
        // unseen.
        EXPECT_EQ(words, 2);
        if (english)
            QCoreApplication::removeTranslator(&translator);
    }
}

// Beside the chat the screen's column can be as narrow as 420, with the window's three toolbar
// buttons over its top right: the header's controls keep clear of the title and of them, and
// the title shows whole, in both languages; where there is room they stay beside the title.
TEST_F(CalculatorViewTest, TheHeaderFitsTheNarrowestColumnBesideTheWindowsToolbar)
{
    // 132 + 12 + 12 + 8 = 164, which at a width of 420 leaves 256 beside the toolbar.
    const qreal toolbar = 3 * 44 + 2 * 6 + 12 + 8;
    const QStringList controls{"calc-angle", "calc-grouping", "calc-scientific", "calc-copy", "calc-ask"};
    for (const bool english : {false, true}) {
        QTranslator translator;
        if (english) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/Utilities_en.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        for (const int width : {420, 1000}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(english ? "en" : "zh").arg(width).toStdString());
            CalculatorModel model;
            WarningCollector warnings;
            OffscreenScene scene(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-test.qml"),
                                 {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(width, 700));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            // Tells the view how much of its right edge is taken; the layout has to settle again
            // before anything is measured.
            scene.find("view")->setProperty("trailingInset", toolbar);
            scene.settle();
            QQuickItem *title = scene.find("tool-title");
            ASSERT_TRUE(title);
            EXPECT_EQ(title->property("text").toString(), english ? QStringLiteral("Calculator") : QStringLiteral("计算器"));
            // A title narrower than its implicit width would be cut short.
            EXPECT_GE(title->width(), title->implicitWidth());
            // All boxes are taken in scene coordinates, since items with different parents cannot
            // be compared in their own.
            const QRectF titleBox = title->mapRectToScene(title->boundingRect());
            // At a width of 420 this covers x from 256 to 420 and the top 54 pixels.
            const QRectF toolbarBox(width - toolbar, 0, toolbar, 54);
            qreal lowest = 0;
            for (const QString &name : controls) {
                QQuickItem *control = scene.find(name);
                ASSERT_TRUE(control) << name.toStdString();
                const QRectF box = control->mapRectToScene(control->boundingRect());
                EXPECT_FALSE(box.intersects(titleBox)) << name.toStdString();
                EXPECT_FALSE(box.intersects(toolbarBox)) << name.toStdString();
                EXPECT_GE(box.left(), 0) << name.toStdString();
                EXPECT_LE(box.right(), width) << name.toStdString();
                // Remembers the bottom edge of the lowest control, which stands for the whole row
                // in the checks after the loop.
                lowest = std::max(lowest, box.bottom());
            }
            // Wide, they share the title's line; narrow, the keypad's field starts below them.
            if (width == 1000) {
                // A small allowance, as controls on the title's line may be a little taller than
                // its text; a second row would go past it.
                EXPECT_LT(lowest, titleBox.bottom() + 12);
            }
            QQuickItem *field = scene.find("calc-input");
            ASSERT_TRUE(field);
            // Checked at both widths, so the field makes room when the controls move down.
            EXPECT_GE(field->mapRectToScene(field->boundingRect()).top(), lowest);
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
        if (english)
            QCoreApplication::removeTranslator(&translator);
    }
}

TEST_F(CalculatorViewTest, AskingFromThePanelClosesItFirst)
{
    TestAppWindows windows;
    // No history file is given, and `windows` is declared first so that it outlives the model that
    // refers to it.
    CalculatorModel model(std::nullopt, windows);
    OffscreenScene scene(utilityScene("CalculatorView", "model", true), QUrl("qrc:/calculator-test.qml"),
                         {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", true}}, QSize(1000, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    model.setInput("1+1");
    scene.settle();
    click(scene, "calc-ask");
    // A count and not a flag, so closing twice would fail as well.
    EXPECT_EQ(scene.root->property("closed").toInt(), 1);
    EXPECT_EQ(windows.shown, 1);
    // Exactly one chat is opened, and with the model's own prompt for the current input.
    EXPECT_EQ(windows.chats, QStringList{model.askPrompt()});
}

} // namespace
