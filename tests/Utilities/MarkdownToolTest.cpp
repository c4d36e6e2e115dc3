/*
 * Checks how Markdown becomes an HTML fragment and a preview cut into blocks, from the static
 * render call up to the drawn view. Text set on a model is rendered to both forms, and the tests
 * hold the joined preview blocks equal to the whole fragment put through a new PreviewRewriter.
 * Small texts are checked right after being set, while texts past the worker threshold are awaited
 * through htmlChanged. The last tests load the QML view offscreen and read either the document it
 * drew or the properties of its items.
 */
#include "MarkdownModel.h"

#include "AddressOpener.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "UtilityScene.h"
#include "TestAddressOpener.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

TEST(MarkdownModel, RendersTheExtensionsAndPassesRawHtml)
{
    // A single render feeds all the checks below, so each looks for its own piece of the fragment
    // and none depends on the order or the markup between pieces.
    const QString html = MarkdownModel::render(
        "- [x] done\n- [ ] open\n\n~~gone~~ \"quoted\" -- dash...\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n"
        "```python\nprint(1)\n```\n\n<div class=\"raw\">kept</div>\n\nhttps://example.com").html;
    EXPECT_TRUE(html.contains("<input type=\"checkbox\" checked=\"\" disabled=\"\" />")) << html.toStdString();
    EXPECT_TRUE(html.contains("<del>gone</del>"));
    EXPECT_TRUE(html.contains("“quoted”"));
    EXPECT_TRUE(html.contains("–"));
    EXPECT_TRUE(html.contains("…"));
    EXPECT_TRUE(html.contains("<thead>"));
    EXPECT_TRUE(html.contains("<code class=\"language-python\">"));
    EXPECT_TRUE(html.contains("<div class=\"raw\">kept</div>"));
    // No autolink extension.
    EXPECT_FALSE(html.contains("<a href=\"https://example.com\""));
    // Empty input gives an empty fragment, without so much as an empty paragraph.
    EXPECT_EQ(MarkdownModel::render("").html, "");
}

// The preview keeps nothing that loads or runs.
TEST(MarkdownModel, PreviewRewriting)
{
    // An image that isn't a data: one becomes its alt text in brackets, or the last part of its
    // path when it has none: //evil/x.png gives [x.png]. Dropped elements nest: in the SCRIPT case
    // the inner </script> closes only the inner element, so c goes too and just d is left. A plain
    // colour style stays, while the cell style holding a url() goes. A javascript: link passes
    // through here, as openLink is what refuses it.
    const struct
    {
        const char *fragment;
        const char *preview;
    } cases[] = {
        {"<p><img src=\"https://example.com/a.png\" alt=\"x\" /></p>", "<p><span class=\"alt\">[x]</span></p>"},
        {"<p><img src=\"file:///etc/passwd\" /></p>", "<p><span class=\"alt\">[passwd]</span></p>"},
        {"<p><img src=\"data:image/png;base64,AAAA\" alt=\"d\" /></p>", "<p><img src=\"data:image/png;base64,AAAA\" alt=\"d\" /></p>"},
        {"<p><IMG SRC='//evil/x.png'></p>", "<p><span class=\"alt\">[x.png]</span></p>"},
        {"<p><img src=\"x\" alt=\"a&lt;b\"></p>", "<p><span class=\"alt\">[a&lt;b]</span></p>"},
        {"<p><del>gone</del></p>", "<p><s>gone</s></p>"},
        {"<p><a href=\"javascript:alert(1)\">x</a></p>", "<p><a href=\"javascript:alert(1)\">x</a></p>"},
        {"<script>alert(1)</script><p>after</p>", "<p>after</p>"},
        {"<SCRIPT type=x>a<script>b</script>c</SCRIPT>d", "d"},
        {"<iframe src=\"https://e\"></iframe><object data=\"x\">in</object><embed src=\"y\">z", "z"},
        {"<form action=\"https://e\"><p>field</p></form>ok", "ok"},
        {"<link rel=\"stylesheet\" href=\"https://e/s.css\"><style>p{}</style><p>t</p>", "<p>t</p>"},
        {"<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>", "<li>☑  done</li>"},
        {"<li><input type=\"checkbox\" disabled=\"\" /> open</li>", "<li>☐  open</li>"},
        {"<table background=\"https://e/bg.png\"><tr><td style=\"background-image:url(https://e)\">c</td></tr></table>",
         "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\"><tr><td>c</td></tr></table>"},
        {"<p style=\"color: red\">r</p><!-- note -->", "<p style=\"color: red\">r</p>"},
        {"<p>unclosed <script>", "<p>unclosed "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fragment);
        // A new rewriter for each case, so nothing one fragment leaves open can carry into the
        // next.
        EXPECT_EQ(MarkdownModel::PreviewRewriter().rewrite(QString::fromUtf8(c.fragment)).toStdString(), std::string(c.preview));
    }
}

// The timer spans both inputs, rendering and preview included, so either one growing out of
// proportion fails the test.
TEST(MarkdownModel, LargeAndDeepInputStaysBounded)
{
    QElapsedTimer timer;
    timer.start();
    // 10,000 nested containers on one line. The closing x matters: a line of nothing but dashes
    // and blanks would be read as a thematic break, not as nested lists.
    const QString deep = QString("> ").repeated(5000) + QString("- ").repeated(5000) + "x";
    EXPECT_FALSE(MarkdownModel::render(deep).html.isEmpty());
    // 62 characters a paragraph, 17,000 times: 1,054,000 characters, just past the million
    // asserted below.
    const QString big = QString("Some *text* with <script>x</script> and [a link](https://e).\n\n").repeated(17000);
    ASSERT_GT(big.size(), 1000000);
    const QString preview = MarkdownModel::render(big).blocks.join(QString());
    EXPECT_FALSE(preview.contains("<script"));
    // In milliseconds, so 20 seconds for everything above; a wide bound meant to catch runaway
    // growth, not to measure speed.
    EXPECT_LT(timer.elapsed(), 20000);
}

// Adds nothing to its base, but gives these tests a suite name of their own: GoogleTest doesn't
// allow TEST and TEST_F in the same suite.
class MarkdownModelTest : public OndravaTest
{
};

TEST_F(MarkdownModelTest, CopyPromptLinksAndSplits)
{
    // The test keeps its own share of the opener, to read afterwards what the model passed to it.
    auto opener = std::make_shared<TestAddressOpener>();
    MarkdownModel model(opener);
    EXPECT_TRUE(model.text().startsWith("# 岚朵 Markdown 渲染器"));
    EXPECT_EQ(model.text().count('\n'), 17);
    EXPECT_TRUE(MarkdownModel::sample("en").startsWith("# Velmor Markdown renderer"));
    EXPECT_FALSE(MarkdownModel::sample("en").contains("Ondrava")) << "the assistant is Velmor in English";
    // The sample's fragment and preview are there when first read.
    EXPECT_TRUE(model.html().startsWith("<h1>岚朵 Markdown 渲染器</h1>")) << model.html().toStdString();
    EXPECT_EQ(model.previewBlocks()->blocks().join(QString()), MarkdownModel::PreviewRewriter().rewrite(model.html()));

    // The clipboard gets the fragment with its raw HTML, not the rewritten preview.
    model.setText("**b** <b>raw</b>");
    model.copyHtml();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "<p><strong>b</strong> <b>raw</b></p>\n");

    // The prompt takes at most 6,000 characters of the text: of the 7,000 set here the last 1,000
    // are left out.
    model.setText(QString(7000, 'a'));
    EXPECT_EQ(model.polishPrompt(), "帮我润色这段 Markdown，保持格式不变：\n\n" + QString(6000, 'a'));

    for (const char *link : {"https://example.com/a", "http://example.com", "mailto:someone@example.com"})
        EXPECT_TRUE(model.openLink(link)) << link;
    for (const char *link : {"javascript:alert(1)", "file:///etc/passwd", "#section", "ftp://e", "HTTPS:bad link"})
        EXPECT_FALSE(model.openLink(link)) << link;
    // Three links accepted and three opened: the five refused ones never reached the opener.
    EXPECT_EQ(opener->opened.size(), 3);

    // Each place keeps its own split, starting at one half; moving the panel's must leave the
    // page's alone.
    EXPECT_EQ(model.split("page"), 0.5);
    model.setSplit("panel", 0.3);
    EXPECT_EQ(model.split("panel"), 0.3);
    EXPECT_EQ(model.split("page"), 0.5);
}

// Sections of Markdown, with an iframe left open across several of them.
QString sections(int count, const QString &mark = {})
{
    // The mark lands in the heading of the middle section only, number 150 of 300, so two texts
    // that differ in the mark differ in one heading. The iframe opens after section 10 and closes
    // after section 60, which puts sections 11 to 60 inside it. The blank line after each tag ends
    // the raw HTML, so the sections between are still parsed as Markdown.
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("## 第 %1 节%2\n\n一段**说明**文字 [链接](https://e/%1)。\n\n- [x] 已完成\n- [ ] 未完成\n\n")
                    .arg(i)
                    .arg(i == count / 2 ? mark : QString());
        if (i == 10)
            text += QStringLiteral("<iframe src=\"https://e\">\n\n");
        if (i == 60)
            text += QStringLiteral("</iframe>\n\n");
    }
    return text;
}

TEST_F(MarkdownModelTest, PreviewBlocksMatchTheWholePreviewAndAnEditReplacesOnlyItsBlocks)
{
    MarkdownModel model(nullptr);
    model.setText(sections(300));
    const QStringList blocks = model.previewBlocks()->blocks();
    // With only a few blocks, replacing them all could pass for a small edit further down.
    ASSERT_GT(blocks.size(), 4);
    // Blocks made safe one after another say what the whole fragment made safe says, the
    // iframe's content dropped across block ends included.
    EXPECT_EQ(blocks.join(QString()), MarkdownModel::PreviewRewriter().rewrite(model.html()));
    // Section 12 lies inside the iframe, so its heading must be gone from the preview.
    EXPECT_FALSE(blocks.join(QString()).contains(QStringLiteral("第 12 节")));

    // The spies start after the first text is in, so they count the edit alone.
    QAbstractItemModel *rows = model.previewBlocks();
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    model.setText(sections(300, QStringLiteral("（改）")));
    int touched = 0;
    // Arguments 1 and 2 are the first and last row, both included: rows 4 to 5 count as 2. A block
    // replaced by removing and inserting it counts twice.
    for (const auto *spy : {&inserted, &removed})
        for (const QList<QVariant> &args : *spy)
            touched += args.at(2).toInt() - args.at(1).toInt() + 1;
    for (const QList<QVariant> &args : changed)
        touched += args.at(1).value<QModelIndex>().row() - args.at(0).value<QModelIndex>().row() + 1;
    // A reset would replace every row without adding to the count above, so it is ruled out
    // separately.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GE(touched, 1);
    EXPECT_LE(touched, 3);
    EXPECT_EQ(model.previewBlocks()->blocks().join(QString()), MarkdownModel::PreviewRewriter().rewrite(model.html()));
    EXPECT_TRUE(model.html().contains(QStringLiteral("（改）")));
}

TEST_F(MarkdownModelTest, ALargeTextRendersOffTheGuiThreadAndOnlyTheLatestEditCounts)
{
    MarkdownModel model(nullptr);
    const QString sample = model.text();
    const QString first = sections(1500);
    // Makes sure the text is long enough for the worker; a shorter one would not test the delay.
    ASSERT_GE(first.size(), MarkdownModel::workerThreshold);
    const QString latest = sections(1500, QStringLiteral("（最新）"));
    QSignalSpy rendered(&model, &MarkdownModel::htmlChanged);
    // Set before the sample's rendering was ever read.
    model.setText(first);
    // Set at once, shown a moment later; the sample's rendering stays until then.
    EXPECT_EQ(model.text(), first);
    EXPECT_EQ(rendered.count(), 0);
    EXPECT_EQ(model.html(), MarkdownModel::render(sample).html);
    EXPECT_EQ(model.previewBlocks()->blocks().join(QString()), MarkdownModel::PreviewRewriter().rewrite(model.html()));
    // Set before the first text was shown, so that one's rendering must never appear.
    model.setText(latest);
    ASSERT_EVENTUALLY(rendered.count() >= 1, 10000);
    // Waits on past the first signal, so a late result of the replaced text would show up as a
    // second one.
    QTest::qWait(MarkdownModel::debounceMs * 3);
    EXPECT_EQ(rendered.count(), 1);
    EXPECT_EQ(model.html(), MarkdownModel::render(latest).html);
    EXPECT_EQ(model.previewBlocks()->blocks().join(QString()), MarkdownModel::PreviewRewriter().rewrite(model.html()));
}

// What the preview draws is what the Markdown says: struck text, a table with its lines and room
// in its cells, a quote with its bar, and an image from outside by its alt text.
TEST_F(MarkdownModelTest, PreviewDrawsStrikethroughTablesQuotesAndImageNames)
{
    MarkdownModel model(nullptr);
    model.setText("~~gone~~ kept\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n> quoted\n\n![a cat](https://example.com/cat.png)");
    WarningCollector warnings;
    OffscreenScene scene(utilityScene("MarkdownToolView", "model", false, {}), QUrl("qrc:/markdown-drawn.qml"),
                         {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", false}}, QSize(1000, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.settle();
    QQuickItem *preview = scene.find("markdown-preview");
    ASSERT_TRUE(preview);
    // Reads the document Qt built from the preview's HTML, so the checks see what is drawn and not
    // just the markup.
    auto *document = preview->property("textDocument").value<QQuickTextDocument *>();
    ASSERT_TRUE(document && document->textDocument());
    QTextDocument *drawn = document->textDocument();

    // The cursor found ends behind the match, and charFormat tells the format of the character
    // before it, here the last letter of the struck word.
    const QTextCursor gone = drawn->find(QStringLiteral("gone"));
    ASSERT_FALSE(gone.isNull());
    EXPECT_TRUE(gone.charFormat().fontStrikeOut());
    EXPECT_FALSE(drawn->find(QStringLiteral("kept")).charFormat().fontStrikeOut());

    QList<QTextTable *> tables;
    // Only frames directly under the root are looked at, in document order: the data table first,
    // then the quote.
    for (QTextFrame *frame : drawn->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables << table;
    ASSERT_EQ(tables.size(), 2);
    QTextTable *data = tables.at(0);
    EXPECT_EQ(data->rows(), 2);
    EXPECT_GT(data->format().border(), 0);
    EXPECT_GT(data->format().cellPadding(), 0);
    QTextTable *quote = tables.at(1);
    // The quote is drawn as a table of two columns: a narrow coloured cell as the bar, and the
    // text beside it.
    ASSERT_EQ(quote->columns(), 2);
    EXPECT_EQ(quote->cellAt(0, 0).format().background().color(), QColor(QStringLiteral("#2E5E4E")));
    EXPECT_TRUE(quote->cellAt(0, 1).firstCursorPosition().block().text().contains(QStringLiteral("quoted")));

    EXPECT_TRUE(drawn->toPlainText().contains(QStringLiteral("[a cat]"))) << drawn->toPlainText().toStdString();
    EXPECT_FALSE(preview->property("text").toString().contains(QStringLiteral("example.com")));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(MarkdownModelTest, ViewLoadsInBothPlacesAndSchemes)
{
    for (const bool panel : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("panel=%1 dark=%2").arg(panel).arg(dark).toStdString());
            MarkdownModel model(nullptr);
            model.setText("# T\n\n<img src=\"https://example.com/a.png\">\n\n- [x] done");
            WarningCollector warnings;
            OffscreenScene scene(utilityScene("MarkdownToolView", "model", panel, {}), QUrl("qrc:/markdown-test.qml"),
                                 {{"model", QVariant::fromValue<QObject *>(&model)}, {"dark", dark}}, QSize(1000, 700));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            QQuickItem *preview = scene.find("markdown-preview");
            ASSERT_TRUE(preview);
            EXPECT_FALSE(preview->property("text").toString().contains("example.com"));
            EXPECT_TRUE(preview->property("text").toString().contains("☑"));
            // The page may have no close button at all, so a missing one counts the same as a
            // hidden one.
            EXPECT_EQ(scene.find("tool-close") && scene.find("tool-close")->isVisible(), panel);

            // Full preview, then Esc back to the split; in the panel a second Esc closes.
            QObject *view = scene.findObject("markdown-view");
            ASSERT_TRUE(view);
            view->setProperty("fullPreview", true);
            scene.settle();
            // Items released with deleteLater may outlive the settling; delivering their deletion
            // now keeps the search below from finding the old input.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(scene.find("markdown-input"));
            bool handled = false;
            QMetaObject::invokeMethod(view, "handleEscape", Q_RETURN_ARG(bool, handled));
            EXPECT_TRUE(handled);
            scene.settle();
            EXPECT_TRUE(scene.find("markdown-input"));
            // On the page there is nothing left to leave, so the key is reported as not handled
            // and nothing closes.
            QMetaObject::invokeMethod(view, "handleEscape", Q_RETURN_ARG(bool, handled));
            EXPECT_EQ(handled, panel);
            EXPECT_EQ(scene.root->property("closed").toInt(), panel ? 1 : 0);

            // With no text there is nothing to polish, so the button must be disabled.
            model.setText("");
            scene.settle();
            EXPECT_FALSE(scene.find("markdown-polish")->isEnabled());
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
    }
}

} // namespace
