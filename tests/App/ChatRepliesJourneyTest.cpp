// What a reply shows in the real window: tables whose columns line up, a table far wider than
// the column, code spans and code blocks, and the line of a tool call in the interface language.
#include "AppCommands.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "ListEnd.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "UserPreferences.h"

#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace Journey;

namespace {

class ChatRepliesJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Opens the chat of the application and asks; the reply is `reply`'s text.
    void ask(OndravaApplication &app, QQuickWindow *window, const QString &question, const QString &reply)
    {
        server.enqueue(FakeLLMServer::textStream({reply}, {}, 1000));
        app.commands().toggleChat();
        QQuickItem *field = nullptr;
        ASSERT_EVENTUALLY((field = shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))) != nullptr);
        ASSERT_TRUE(click(window, field));
        type(window, question);
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_EVENTUALLY(!app.chatViewModel().busy() && app.chatViewModel().messages().size() >= 2, 10000);
    }

    static QList<QQuickItem *> named(QQuickItem *in, const QString &name)
    {
        QList<QQuickItem *> out;
        if (in->objectName() == name)
            out << in;
        for (QQuickItem *child : in->childItems())
            out << named(child, name);
        return out;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
};

} // namespace

// Every column of a table has one width in every row, the header's included: its widest cell,
// wrapped past the cap; the alignment markers place the text; a table no wider than the column
// does not scroll.
TEST_F(ChatRepliesJourneyTest, TableColumnsLineUpFromRowToRow)
{
    const QString longNote = QStringLiteral("产自山东烟台的红富士，脆甜多汁，一箱十斤，周末前送到家门口就行");
    const QString table = QStringLiteral("| 名称 | 数量 | 备注 |\n|:---|:---:|---:|\n| 苹果 | 3 | ") + longNote
        + QStringLiteral(" |\n| 名字很长的香蕉 | 12 | 好 |\n| 梨 | 100000 | 一般 |\n");
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        window->resize(1280, 820);
        ask(app, window, QStringLiteral("列个表"), table);
        QQuickItem *grid = nullptr;
        ASSERT_EVENTUALLY((grid = shown(window, QStringLiteral("markdown-table"))) != nullptr && named(grid, QStringLiteral("markdown-cell")).size() == 12);
        QTest::qWait(50);

        // Cells by column, top to bottom.
        std::map<int, QList<QQuickItem *>> columns;
        for (QQuickItem *cell : named(grid, QStringLiteral("markdown-cell")))
            columns[cell->property("column").toInt()] << cell;
        ASSERT_EQ(columns.size(), 3u);
        QList<qreal> lefts;
        for (auto &[column, cells] : columns) {
            SCOPED_TRACE(column);
            ASSERT_EQ(cells.size(), 4);
            const qreal x = cells.first()->mapToItem(grid, QPointF()).x();
            for (QQuickItem *cell : cells) {
                EXPECT_DOUBLE_EQ(cell->mapToItem(grid, QPointF()).x(), x) << cell->property("text").toString().toStdString();
                EXPECT_DOUBLE_EQ(cell->width(), cells.first()->width());
            }
            lefts << x;
        }
        EXPECT_LT(lefts[0], lefts[1]);
        EXPECT_LT(lefts[1], lefts[2]);
        // The widest name sets its column; the long note wraps at the cap, the short ones do not.
        const auto cellOf = [&](int column, const QString &text) -> QQuickItem * {
            for (QQuickItem *cell : columns[column])
                if (cell->property("text").toString().contains(text))
                    return cell;
            return nullptr;
        };
        QQuickItem *banana = cellOf(0, QStringLiteral("名字很长的香蕉"));
        ASSERT_NE(banana, nullptr);
        EXPECT_LE(banana->property("implicitWidth").toReal(), banana->width() + 0.5);
        EXPECT_GE(banana->property("implicitWidth").toReal(), banana->width() - 8);
        QQuickItem *note = cellOf(2, QStringLiteral("红富士"));
        QQuickItem *fine = cellOf(2, QStringLiteral("一般"));
        ASSERT_TRUE(note && fine);
        EXPECT_LE(note->width(), 220.5);
        EXPECT_GT(note->height(), 1.5 * fine->height()) << "the widest cell wraps past the cap";
        EXPECT_EQ(cellOf(1, QStringLiteral("12"))->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
        EXPECT_EQ(fine->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
        EXPECT_EQ(cellOf(0, QStringLiteral("梨"))->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        // It scrolls only when it is wider than the column.
        EXPECT_EQ(grid->property("interactive").toBool(), grid->property("contentWidth").toReal() > grid->width() + 0.5);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A table of a thousand columns scrolls sideways in its own frame, its rows one line tall, and
// what lands in sight is its cells' text, not empty borders.
TEST_F(ChatRepliesJourneyTest, AThousandColumnTableScrollsSidewaysWithRowsOneLineTall)
{
    QStringList header, delimiter, first, second;
    for (int c = 0; c < 1000; ++c) {
        header << QStringLiteral("列%1").arg(c);
        delimiter << QStringLiteral("---");
        first << QString::number(c);
        second << QStringLiteral("值%1").arg(c);
    }
    const QString table = u'|' + header.join(u'|') + QStringLiteral("|\n|") + delimiter.join(u'|') + QStringLiteral("|\n|")
        + first.join(u'|') + QStringLiteral("|\n|") + second.join(u'|') + QStringLiteral("|\n");
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ask(app, window, QStringLiteral("一个很宽的表"), table);
        // A long table comes in parts, one under the other, that scroll as one frame.
        QList<QQuickItem *> parts;
        ASSERT_EVENTUALLY((parts = named(window->contentItem(), QStringLiteral("markdown-table"))).size() >= 2
                          && !named(parts.first(), QStringLiteral("markdown-cell")).isEmpty());
        QTest::qWait(50);
        std::sort(parts.begin(), parts.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        qreal tall = 0;
        for (QQuickItem *part : parts) {
            EXPECT_TRUE(part->property("interactive").toBool());
            EXPECT_GT(part->property("contentWidth").toReal(), 20 * part->width());
            tall += part->height();
        }
        // Three rows of one line each, and the frame's scroll bar.
        EXPECT_LT(tall, 3 * 40.0 + 10);
        const auto inSight = [&] {
            QStringList texts;
            for (QQuickItem *part : parts)
                for (QQuickItem *cell : named(part, QStringLiteral("markdown-cell"))) {
                    const qreal x = cell->mapToItem(part, QPointF()).x();
                    if (x >= 0 && x < part->width())
                        texts << cell->property("text").toString();
                }
            return texts;
        };
        for (const QString &text : {QStringLiteral("列0"), QStringLiteral("0"), QStringLiteral("值0")})
            ASSERT_EVENTUALLY(inSight().contains(text)) << text.toStdString() << ": " << inSight().join(u' ').toStdString();
        qsizetype made = 0;
        for (QQuickItem *part : parts)
            made += named(part, QStringLiteral("markdown-cell")).size();
        EXPECT_LT(made, 300) << "only the columns about the view are made";

        // Scrolled sideways at one part, the table moves as a whole.
        QQuickItem *bottom = parts.last();
        bottom->setProperty("contentX", bottom->property("contentWidth").toReal() - bottom->width());
        for (const QString &text : {QStringLiteral("列999"), QStringLiteral("999"), QStringLiteral("值999")})
            ASSERT_EVENTUALLY(inSight().contains(text)) << text.toStdString() << ": " << inSight().join(u' ').toStdString();
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// Code spans take the monospaced face on a ground of their own; a code block's long lines scroll
// sideways in the block, or wrap once asked to.
TEST_F(ChatRepliesJourneyTest, CodeShowsInItsOwnFaceAndLongLinesCanBeRead)
{
    const QString longLine = QStringLiteral("value = compute(") + QStringLiteral("argument, ").repeated(40) + u')';
    const QString reply = QStringLiteral("用 `git status` 看看。\n\n```python\n") + longLine + QStringLiteral("\nprint(value)\n```\n");
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ask(app, window, QStringLiteral("怎么看状态"), reply);

        // The code span, once the reply's line is drawn from its Markdown (while it streams, the
        // line may still hold the raw text).
        const auto codeSpan = [&]() -> std::optional<QTextCharFormat> {
            std::optional<QTextCharFormat> format;
            const auto find = [&](auto &self, QQuickItem *at) -> void {
                if (format)
                    return;
                if (at->inherits("QQuickTextEdit") && at->property("text").toString().contains(QStringLiteral("git status"))
                    && at->property("textFormat").toInt() != 0) {
                    QTextDocument *document = at->property("textDocument").value<QQuickTextDocument *>()->textDocument();
                    for (QTextBlock block = document->begin(); block.isValid() && !format; block = block.next())
                        for (auto it = block.begin(); !it.atEnd(); ++it)
                            if (it.fragment().text() == QStringLiteral("git status"))
                                format = it.fragment().charFormat();
                }
                for (QQuickItem *child : at->childItems())
                    self(self, child);
            };
            find(find, window->contentItem());
            return format;
        };
        std::optional<QTextCharFormat> format;
        ASSERT_EVENTUALLY((format = codeSpan()).has_value());
        EXPECT_TRUE(format->fontFixedPitch() || format->fontFamilies().toStringList().contains(QStringLiteral("monospace")))
            << format->fontFamilies().toStringList().join(u',').toStdString();
        EXPECT_EQ(format->background().style(), Qt::SolidPattern);

        QQuickItem *code = nullptr;
        ASSERT_EVENTUALLY((code = shown(window, QStringLiteral("markdown-code"))) != nullptr);
        EXPECT_TRUE(code->property("interactive").toBool());
        EXPECT_GT(code->property("contentWidth").toReal(), code->width() + 100);
        EXPECT_NE(shown(window, QStringLiteral("markdown-code-scroll")), nullptr);
        const qreal tall = code->height();
        code->setProperty("contentX", code->property("contentWidth").toReal() - code->width());
        EXPECT_GT(code->property("contentX").toReal(), 100);

        ASSERT_TRUE(click(window, shown(window, QStringLiteral("markdown-code-wrap"))));
        ASSERT_EVENTUALLY(code->property("contentWidth").toReal() <= code->width() + 0.5);
        EXPECT_GT(code->height(), tall + 20) << "the long line takes several rows";
        EXPECT_FALSE(code->property("interactive").toBool());
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("markdown-code-wrap"))));
        ASSERT_EVENTUALLY(code->property("contentWidth").toReal() > code->width() + 100);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A code block too long for one row comes in parts that scroll sideways as one frame.
TEST_F(ChatRepliesJourneyTest, ALongCodeBlocksPartsScrollSidewaysAsOne)
{
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("line_%1 = ").arg(i) + QStringLiteral("compute(argument), ").repeated(30);
    const QString reply = QStringLiteral("```\n") + lines.join(u'\n') + QStringLiteral("\n```\n");
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ask(app, window, QStringLiteral("一段很宽的代码"), reply);
        // Each part scrolls once its lines are laid out, which may be a frame after it shows.
        QList<QQuickItem *> parts;
        ASSERT_EVENTUALLY((parts = named(window->contentItem(), QStringLiteral("markdown-code"))).size() >= 2
                          && std::all_of(parts.cbegin(), parts.cend(),
                                         [](QQuickItem *part) { return part->property("interactive").toBool(); }));
        std::sort(parts.begin(), parts.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        // Scrolled at its last part, the first moves with it, and back again.
        QQuickItem *first = parts.first(), *last = parts.last();
        last->setProperty("contentX", 300.0);
        ASSERT_EVENTUALLY(std::abs(first->property("contentX").toReal() - 300) < 1)
            << first->property("contentX").toReal();
        first->setProperty("contentX", 0.0);
        ASSERT_EVENTUALLY(last->property("contentX").toReal() < 1) << last->property("contentX").toReal();
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A code block of many parts has one sideways scroll bar, under its last part (a bar under every
// part stood at each of their seams), and every part scrolls as far as the block's longest line,
// whichever part holds it; the wrap toggle has a strip of its own, over none of the code.
TEST_F(ChatRepliesJourneyTest, ALongCodeBlockHasOneScrollBarAndTheToggleCoversNoCode)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << (i == 5 ? QStringLiteral("line_5 = ") + QStringLiteral("compute(argument), ").repeated(30)
                         : QStringLiteral("line_%1 = 1").arg(i));
    const QString reply = QStringLiteral("```\n") + lines.join(u'\n') + QStringLiteral("\n```\n");
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ask(app, window, QStringLiteral("一段很长的代码"), reply);
        const auto parts = [&] {
            QList<QQuickItem *> out = named(window->contentItem(), QStringLiteral("markdown-code"));
            out.removeIf([](QQuickItem *part) { return !part->isVisible() || part->width() <= 0; });
            std::sort(out.begin(), out.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
            return out;
        };
        // The first part, with the long line, and the last, with none, each in view in turn, as
        // the user scrolls there.
        QQuickItem *list = shown(window, QStringLiteral("chat-list"));
        ASSERT_NE(list, nullptr);
        QQuickItem *screen = shown(window, QStringLiteral("chat-screen"));
        const auto firstPart = [&]() -> QQuickItem * {
            const QList<QQuickItem *> all = parts();
            return !all.isEmpty() && all.first()->parentItem()->property("first").toBool() ? all.first() : nullptr;
        };
        // The reply's rows are made after it ends: a list still shorter than the view, scrolled
        // to its top, is at its end as well, and the view followed the reply down as it grew.
        // The user scrolls up again until the block's top shows.
        const auto toTop = [&] {
            screen->setProperty("follow", false);
            list->setProperty("contentY", list->property("originY").toReal());
            return true;
        };
        QQuickItem *first = nullptr;
        // Its toggle may be made a turn after it.
        ASSERT_EVENTUALLY(toTop() && (first = firstPart()) && first->property("interactive").toBool()
                          && named(first->parentItem(), QStringLiteral("markdown-code-wrap")).size() == 1);
        const qreal firstWidth = first->property("contentWidth").toReal();
        EXPECT_GT(firstWidth, first->width() + 100);
        // The toggle over no line of the code.
        QQuickItem *toggle = named(first->parentItem(), QStringLiteral("markdown-code-wrap")).first();
        const QRectF toggleArea(toggle->mapToScene(QPointF()), toggle->size());
        const QRectF codeArea(first->mapToScene(QPointF()), first->size());
        EXPECT_LE(toggleArea.bottom(), codeArea.top() + 0.5) << "the toggle covers the first line";
        EXPECT_TRUE(named(first->parentItem(), QStringLiteral("markdown-code-scroll")).isEmpty()) << "a bar under a part that is not the last";

        QQuickItem *last = nullptr;
        list->setProperty("contentY", ListEnd::endY(list));
        ASSERT_EVENTUALLY((last = parts().isEmpty() ? nullptr : parts().last()) && last->parentItem()->property("last").toBool()
                          && last->property("interactive").toBool()
                          && !named(last->parentItem(), QStringLiteral("markdown-code-scroll")).isEmpty());
        EXPECT_NEAR(last->property("contentWidth").toReal(), firstWidth, 1) << "the last part scrolls only as far as its own lines";
        const QList<QQuickItem *> bars = named(window->contentItem(), QStringLiteral("markdown-code-scroll"));
        ASSERT_EQ(bars.size(), 1);
        EXPECT_GT(bars.first()->mapToScene(QPointF()).y(), last->mapToScene(QPointF()).y()) << "the bar is not under the last part";
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// In the English interface a tool call's line is English, though the conversation stores it in
// Chinese.
TEST_F(ChatRepliesJourneyTest, AToolCallsLineFollowsTheInterfaceLanguage)
{
    const LanguageOverride english(QStringLiteral("en"));
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        server.enqueue(FakeLLMServer::toolCallStream(
            {{QStringLiteral("n1"), QStringLiteral("add_note"), QStringLiteral(R"({"title":"买牛奶","content":"两盒"})")}}));
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("Noted.")}));
        app.commands().toggleChat();
        QQuickItem *field = nullptr;
        ASSERT_EVENTUALLY((field = shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))) != nullptr);
        ASSERT_TRUE(click(window, field));
        type(window, QStringLiteral("note: milk"));
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *toolLine = nullptr;
        ASSERT_EVENTUALLY((toolLine = shown(window, QStringLiteral("chat-tool-line"))) != nullptr, 10000);
        EXPECT_EQ(toolLine->property("text").toString(), QStringLiteral("Note: 买牛奶"));
        const QList<StoredMessage> rows = app.container().store().messages(*app.chatViewModel().conversationId());
        const auto stored = std::find_if(rows.cbegin(), rows.cend(), [](const StoredMessage &m) { return m.is(MessageRole::tool); });
        ASSERT_NE(stored, rows.cend());
        EXPECT_EQ(stored->toolTitle, QStringLiteral("记笔记：买牛奶")) << "stored in Chinese";
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
