#include "CalculatorModel.h"
#include "Eventually.h"

#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "UtilityScene.h"

#include <QTest>

#include <gtest/gtest.h>

// After ↩ the field holds the result: a number typed next starts a new calculation, an operator
// goes on from the result. Typed into the view and pressed on its keypad, as a user does.
namespace {

// Types `text` into the window's focused item, one key event per character.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

class CalculatorAfterResultTest : public OndravaTest
{
};

} // namespace

TEST_F(CalculatorAfterResultTest, ANewNumberStartsOverAndAnOperatorGoesOn)
{
    struct Case
    {
        const char *after;     // typed after the result of 12*3
        const char *input;     // what the field then holds
    };
    const Case cases[] = {
        {"5", "5"},       {"7+1", "7+1"},   {"(2", "(2"},       {"+4", "36+4"},   {"*2", "36*2"},
        {"×2", "36×2"},   {"²", "36²"},     {"%", "36%"},       {"-1", "36-1"},   {"sin(30", "sin(30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        CalculatorModel model;
        WarningCollector warnings;
        OffscreenScene scene(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-after.qml"),
                             {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1000, 700));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        scene.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(scene.window.get()));
        QQuickItem *field = scene.find(QStringLiteral("calc-input"));
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        typeText(scene.window.get(), QStringLiteral("12*3"));
        QTest::keyClick(scene.window.get(), Qt::Key_Return);
        scene.settle();
        ASSERT_EQ(model.input(), QStringLiteral("36"));
        ASSERT_EQ(model.historyCount(), 1);

        typeText(scene.window.get(), QString::fromUtf8(c.after));
        scene.settle();
        EXPECT_EQ(model.input(), QString::fromUtf8(c.input));
        EXPECT_EQ(field->property("text").toString(), QString::fromUtf8(c.input));
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
    }
}

TEST_F(CalculatorAfterResultTest, KeypadAfterEqualsAndTheTapeGoesOnFromItsResult)
{
    CalculatorModel model;
    WarningCollector warnings;
    OffscreenScene scene(utilityScene("CalculatorView", "model", false), QUrl("qrc:/calculator-after.qml"),
                         {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1000, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    const auto press = [&](const char *key) {
        QQuickItem *item = scene.find(QStringLiteral("calc-key-") + QString::fromUtf8(key));
        ASSERT_TRUE(item) << key;
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        scene.settle(10);
    };
    for (const char *key : {"2", "+", "3", "="})
        press(key);
    EXPECT_EQ(model.input(), QStringLiteral("5"));
    press("7");
    EXPECT_EQ(model.input(), QStringLiteral("7")) << "a digit after = is a new number";
    press("=");
    press("×");
    press("2");
    EXPECT_EQ(model.input(), QStringLiteral("7×2")) << "an operator after = goes on from the result";

    // A click on the tape's newest row ("= 14"): after a number typed anew the calculation
    // starts from that result instead of running the two numbers together; after an operator
    // the result goes on the end.
    press("=");
    EXPECT_EQ(model.input(), QStringLiteral("14"));
    // The tape's top row, the newest entry.
    const auto clickNewestRow = [&] {
        QQuickItem *row = nullptr;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (at->objectName() == QStringLiteral("calc-history-row") && at->isVisible()
                && (!row || at->mapToScene(QPointF()).y() < row->mapToScene(QPointF()).y()))
                row = at;
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, scene.window->contentItem());
        ASSERT_TRUE(row);
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    };
    for (const char *key : {"5", "6", ".", "5"})
        press(key);
    ASSERT_EQ(model.input(), QStringLiteral("56.5"));
    clickNewestRow();
    ASSERT_EVENTUALLY_EQ(model.input(), QStringLiteral("14"));
    press("+");
    clickNewestRow();
    ASSERT_EVENTUALLY_EQ(model.input(), QStringLiteral("14+14"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
