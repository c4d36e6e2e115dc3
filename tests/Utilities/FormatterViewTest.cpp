/*
 * Drives FormatterModel first on its own and then behind its QML view in an offscreen scene. In
 * the model tests, setInput schedules a render for later, while changing the mode or indent, or
 * calling render(), acts at once, so some checks wait on the event loop and others read the output
 * directly. The view tests feed the same model to the scene and look items up by name to see how
 * they follow its state. Each test builds its own model, so input, mode and indent never carry
 * over.
 */
#include "FormatterModel.h"

#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "UtilityScene.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FormatterModel, RendersAfterTheLastEditAndAtOnceOnModeChanges)
{
    FormatterModel model;
    QSignalSpy rendered(&model, &FormatterModel::rendered);
    // The edits come 100 ms apart and qWait runs the event loop in between, so a render that one
    // edit did not push back would already be counted by the time the loop ends.
    for (const char *text : {"[", "[1", "[1,", "[1,2", "[1,2]"}) {
        model.setInput(text);
        QTest::qWait(100);
    }
    EXPECT_EQ(rendered.count(), 0);
    ASSERT_EVENTUALLY(rendered.count() == 1, 1000);
    EXPECT_EQ(model.output(), QStringLiteral("[\n  1,\n  2\n]"));

    // A mode change while a render waits renders now, and the waiting one never runs.
    model.setInput("[3]");
    // The count is read with no event loop turn in between, so this render has to finish inside
    // the setter. The 400 ms wait further down then gives the pending one its chance to show up.
    model.setModeRaw("toYAML");
    EXPECT_EQ(rendered.count(), 2);
    EXPECT_EQ(model.output(), QStringLiteral("[3]\n"));
    QTest::qWait(400);
    EXPECT_EQ(rendered.count(), 2);

    // Unchanged values do nothing.
    model.setModeRaw("toYAML");
    // 2 is the indent already in effect, as the two-space output above shows.
    model.setIndent(2);
    model.setInput("[3]");
    QTest::qWait(300);
    EXPECT_EQ(rendered.count(), 2);

    model.setModeRaw("toJSON");
    model.setIndent(4);
    EXPECT_EQ(model.output(), QStringLiteral("[\n    3\n]"));
}

TEST(FormatterModel, BlankInputShowsNothingAndFailuresEmptyTheOutput)
{
    FormatterModel model;
    model.setInput("a: 1");
    model.render();
    EXPECT_EQ(model.kindName(), "YAML");
    EXPECT_EQ(model.output(), "a: 1\n");
    // This failure follows a successful render, so an empty output proves that the earlier "a: 1"
    // result is not left standing beside the error.
    model.setInput("a: [1");
    model.render();
    EXPECT_TRUE(model.hasFailure());
    EXPECT_TRUE(model.output().isEmpty());
    model.setInput(" \n ");
    model.render();
    EXPECT_FALSE(model.hasFailure());
    EXPECT_TRUE(model.output().isEmpty());
    EXPECT_EQ(model.kindName(), "JSON");
}

TEST(FormatterModel, LinesPromptAndSample)
{
    FormatterModel model;
    // A CRLF pair counts as one break, and a break at the end opens one more empty line: two
    // breaks give 3.
    model.setInput("{\r\n}\r\n");
    EXPECT_EQ(model.lineCount(), 3);
    model.setInput("a\nb");
    EXPECT_EQ(model.lineCount(), 2);
    // Keystrokes do not make the view count the lines again; the render that follows does.
    QSignalSpy counted(&model, &FormatterModel::lineCountChanged);
    model.setInput("a\nb\n");
    model.setInput("a\nb\nc");
    EXPECT_EQ(counted.size(), 0);
    model.render();
    EXPECT_EQ(counted.size(), 1);
    EXPECT_EQ(model.lineCount(), 3);
    model.setInput("x: " + QString(7000, QLatin1Char('y')));
    model.render();
    const QString prompt = model.explainPrompt();
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("帮我看看这段 YAML 是什么意思、有没有问题：\n```\nx: ")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\n```")));
    // The prompt carries only the first 6000 characters of the input. "x: " takes three of them,
    // which leaves 5997 of the 7000 letters. The count is case sensitive, so the "YAML" in the
    // heading adds nothing.
    EXPECT_EQ(prompt.count(QLatin1Char('y')), 6000 - 3);

    FormatterModel fresh;
    fresh.viewShown();
    EXPECT_EQ(fresh.input(), FormatterModel::sample("zh"));
    EXPECT_TRUE(fresh.output().contains(QStringLiteral("\"剪贴板历史\"")));
    EXPECT_TRUE(FormatterModel::sample("en").contains("Velmor"));
}

TEST(FormatterModel, LargeInputConvertsOffTheGuiThreadAndStaleResultsAreDropped)
{
    FormatterModel model;
    QString big = QStringLiteral("[");
    for (int i = 0; i < 100000; ++i)
        big += QStringLiteral("{\"n\":%1,\"s\":\"text\"},").arg(i);
    // Each object in the loop ends with a comma, so a last plain element is needed to keep the
    // array valid.
    big += QStringLiteral("0]");
    model.setInput(big);
    QElapsedTimer timer;
    timer.start();
    model.render();
    // Still working right after render() returns means that the conversion was handed off. The
    // small "[1]" below is instead converted before render() returns, since its output is read
    // straight away.
    EXPECT_TRUE(model.working());
    EXPECT_LT(timer.elapsed(), 100);
    // An edit meanwhile makes the first result stale.
    model.setInput("[1]");
    model.render();
    EXPECT_EQ(model.output(), "[\n  1\n]");
    // Leaves time for the large conversion to finish and deliver. Its result must not replace the
    // newer output, and working() must be back to false.
    QTest::qWait(1500);
    EXPECT_EQ(model.output(), "[\n  1\n]");
    EXPECT_FALSE(model.working());
}

TEST(FormatterView, LoadsInBothPlacesAndBothSchemesWithoutWarnings)
{
    for (const bool panel : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("panel=%1 dark=%2").arg(panel).arg(dark).toStdString());
            FormatterModel model;
            // Created before the scene so that warnings raised while the QML loads are collected
            // too. The model comes earlier still, because the scene holds a bare pointer to it and
            // locals are destroyed in reverse order.
            WarningCollector warnings;
            OffscreenScene scene(utilityScene("FormatterView", "model", panel), QUrl("qrc:/formatter-test.qml"),
                                 {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", dark}}, QSize(1100, 700));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            // Shown with an empty input, the view fills in the sample and renders it.
            EXPECT_EQ(model.input(), FormatterModel::sample("zh"));
            EXPECT_FALSE(model.output().isEmpty());
            scene.settle();
            ASSERT_TRUE(scene.find("formatter-ok"));
            EXPECT_EQ(scene.find("formatter-ok")->property("text").toString(), QStringLiteral("合法的 JSON · 1 行"));
            EXPECT_EQ(scene.find("tool-close") != nullptr && scene.find("tool-close")->isVisible(), panel);

            model.setInput("a: [1");
            model.render();
            scene.settle();
            ASSERT_TRUE(scene.find("formatter-error"));
            EXPECT_EQ(scene.find("formatter-error")->property("text").toString(), model.failureText());
            // Copying needs a result, while explaining stays available for input that fails, and
            // below even for blank input.
            EXPECT_FALSE(scene.find("formatter-copy")->isEnabled());
            EXPECT_TRUE(scene.find("formatter-explain")->isEnabled());
            EXPECT_EQ(scene.find("formatter-input-heading")->property("text").toString(), QStringLiteral("输入（YAML）"));

            model.setModeRaw("minify");
            scene.settle();
            EXPECT_FALSE(scene.find("formatter-indent")->isEnabled());
            EXPECT_EQ(scene.find("formatter-output-heading")->property("text").toString(), QStringLiteral("结果 · 压缩"));

            model.setInput("  \n");
            model.render();
            scene.settle();
            EXPECT_TRUE(scene.find("formatter-hint")->isVisible());
            EXPECT_TRUE(scene.find("formatter-explain")->isEnabled());

            QQuickItem *view = scene.find("view");
            // Key events go to the item with focus, so without this neither shortcut would reach
            // the view. Escape closes only the panel placement; Ctrl+3 picks toYAML in both.
            view->forceActiveFocus();
            QTest::keyClick(scene.window.get(), Qt::Key_Escape);
            EXPECT_EQ(scene.root->property("closed").toInt(), panel ? 1 : 0);
            QTest::keyClick(scene.window.get(), Qt::Key_3, Qt::ControlModifier);
            EXPECT_EQ(model.modeRaw(), "toYAML");
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
    }
}

TEST(FormatterView, CopiesAndReplacesWithTheResult)
{
    FormatterModel model;
    model.setInput("[1,2]");
    model.render();
    WarningCollector warnings;
    OffscreenScene scene(utilityScene("FormatterView", "model", false), QUrl("qrc:/formatter-test.qml"),
                         {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1100, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    // The QML function is called by name and runs directly on this thread, so the clipboard can be
    // read on the next line.
    QMetaObject::invokeMethod(scene.find("view"), "copyResult");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model.output());
    EXPECT_EQ(scene.find("formatter-copy")->property("title").toString(), QStringLiteral("已复制"));
    model.replaceInput();
    EXPECT_EQ(model.input(), QStringLiteral("[\n  1,\n  2\n]"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
