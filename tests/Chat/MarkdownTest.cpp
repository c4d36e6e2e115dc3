#include "Markdown.h"
#include "MarkdownBand.h"
#include "MarkdownChunks.h"
#include "MarkdownDocument.h"
#include "SlicedIncubationController.h"

#include "ChatListView.h"
#include "Eventually.h"
#include "FindItem.h"
#include "QmlTestHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <limits>
#include "ThreadCpuTimer.h"

#include <gtest/gtest.h>

using K = MDBlock::Kind;

namespace {

MDItem item(const QString &text, std::vector<MDBlock> children = {})
{
    MDItem i;
    i.text = text;
    i.children = std::move(children);
    return i;
}

} // namespace

TEST(MarkdownParser, WorkedExamples)
{
    using B = MDBlock;
    struct Case
    {
        const char *name;
        QString source;
        std::vector<MDBlock> expected;
    };
    MDItem numbered = item(QStringLiteral("first"));
    numbered.number = QStringLiteral("1.");
    MDItem task = item(QStringLiteral("done"), {B::list({item(QStringLiteral("child"))}), B::paragraph(QStringLiteral("more"))});
    task.task = true;
    MDTable table{{QStringLiteral("a"), QStringLiteral("b")}, {MDAlign::leading, MDAlign::trailing}, {{QStringLiteral("1"), QStringLiteral("2")}}};

    const std::vector<Case> cases = {
        {"heading, paragraph, list", QStringLiteral("# Title\n\nSome text\nmore text\n- one\n- two"),
         {B::heading(1, QStringLiteral("Title")), B::paragraph(QStringLiteral("Some text\nmore text")),
          B::list({item(QStringLiteral("one")), item(QStringLiteral("two"))})}},
        {"fence with language", QStringLiteral("```json\n{\"a\":1}\n```"), {B::code(QStringLiteral("{\"a\":1}"), QStringLiteral("json"))}},
        {"shorter closing fence is code", QStringLiteral("````\ntext\n```"), {B::code(QStringLiteral("text\n```"), QString())}},
        {"table cut to header", QStringLiteral("a | b\n:-- | --:\n1 | 2 | 3"), {B::makeTable(table)}},
        {"delimiter count mismatch", QStringLiteral("a | b\n---"), {B::paragraph(QStringLiteral("a | b\n---"))}},
        {"task with children", QStringLiteral("- [x] done\n  - child\n  more"), {B::list({task})}},
        {"no lazy continuation", QStringLiteral("1. first\ncontinued"), {B::list({numbered}), B::paragraph(QStringLiteral("continued"))}},
        {"blank inside item", QStringLiteral("- a\n\n  b"), {B::list({item(QStringLiteral("a\n\nb"))})}},
        {"nested quote", QStringLiteral("> quote\n> > inner"),
         {B::quote({B::paragraph(QStringLiteral("quote")), B::quote({B::paragraph(QStringLiteral("inner"))})})}},
        {"no underlined heading", QStringLiteral("Title\n---"), {B::paragraph(QStringLiteral("Title")), B::rule()}},
        {"crlf", QStringLiteral("a\r\nb\rc"), {B::paragraph(QStringLiteral("a\nb\nc"))}},
        {"lone hash, seven hashes, no space", QStringLiteral("#\n\n#######\n\n#tag"),
         {B::heading(1, QString()), B::paragraph(QStringLiteral("#######")), B::paragraph(QStringLiteral("#tag"))}},
        {"closing hashes dropped", QStringLiteral("## Title ##"), {B::heading(2, QStringLiteral("Title"))}},
        {"rule wins over list", QStringLiteral("* * *\n-\n--"), {B::rule(), B::list({item(QString())}), B::paragraph(QStringLiteral("--"))}},
        {"tilde fence not closed by backticks", QStringLiteral("~~~\nx\n```"), {B::code(QStringLiteral("x\n```"), QString())}},
        {"ten digits no marker", QStringLiteral("1234567890. x"), {B::paragraph(QStringLiteral("1234567890. x"))}},
        {"empty", QStringLiteral("\n  \n"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(MarkdownParser::parse(c.source) == c.expected);
    }
}

TEST(MarkdownParser, ListNestingAndCells)
{
    const auto blocks = MarkdownParser::parse(QStringLiteral("- a\n - sibling\n  - child\n- [ ]\n- [x]text"));
    ASSERT_EQ(blocks.size(), 1u);
    const auto &items = blocks[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].text, QStringLiteral("sibling"));
    ASSERT_EQ(items[1].children.size(), 1u);
    EXPECT_EQ(items[2].task, std::optional<bool>(false));
    EXPECT_EQ(items[3].task, std::nullopt);
    EXPECT_EQ(items[3].text, QStringLiteral("[x]text"));

    EXPECT_EQ(MarkdownParser::rowCells(QStringLiteral("| `a|b` | c \\| d |")),
              (QStringList{QStringLiteral("`a|b`"), QStringLiteral("c | d")}));
}

// Model output is outside input: depth is bounded and nothing blows up on size.
TEST(MarkdownParser, HostileInputStaysBoundedAndFast)
{
    QElapsedTimer timer;
    timer.start();

    const QString deepQuote = QString(5000, u'>') + QStringLiteral(" bottom");
    int depth = 0;
    const MDBlock *b = nullptr;
    auto blocks = MarkdownParser::parse(deepQuote);
    for (const std::vector<MDBlock> *level = &blocks; !level->empty() && level->front().kind == K::quote; level = &b->blocks) {
        b = &level->front();
        ++depth;
    }
    EXPECT_LE(depth, MarkdownParser::maxNesting);
    EXPECT_GT(depth, 2);

    QString deepList;
    for (int i = 0; i < 2000; ++i)
        deepList += QString(i * 2, u' ') + QStringLiteral("- level\n");
    EXPECT_FALSE(MarkdownParser::parse(deepList).empty());

    // A megabyte of unterminated markup: one line of backtick runs, a long heading, an open fence.
    QString big;
    for (int n = 1; big.size() < 300000; ++n)
        big += QString(n % 700 + 1, u'`') + QStringLiteral("a|");
    big += u'\n' + QStringLiteral("# ") + QString(300000, u' ') + u'x';
    big += QStringLiteral("\n```\n") + QString(400000, u'*');
    EXPECT_FALSE(MarkdownDocument::layout(MarkdownParser::parse(big)).isEmpty());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(MarkdownInline, StylesLinksAndNoRemoteImages)
{
    const QString html = MarkdownCache::inlineHtml(QStringLiteral("**b** *i* ~~s~~ `c` [l](https://a.org) ![x](http://evil/t.png) <img src=x>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>b</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<i>i</i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<s>s</s>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<code>c</code>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://a.org\">l</a>")));
    EXPECT_FALSE(html.contains(QStringLiteral("evil")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_EQ(MarkdownCache::inlineHtml(QStringLiteral("[x](javascript:alert(1))")).contains(QStringLiteral("href")), false);
    EXPECT_EQ(MarkdownCache::inlineHtml(QStringLiteral("a\nb")), QStringLiteral("a<br/>b"));
}

TEST(MarkdownDocument, StreamingChangesOnlyTheTail)
{
    MarkdownDocument doc;
    doc.setText(QStringLiteral("# T\n\npara one\n\n- a"));
    ASSERT_EVENTUALLY(doc.rowCount() == 3);
    int changedFrom = -1;
    int inserted = 0;
    QObject::connect(&doc, &QAbstractItemModel::dataChanged, [&](const QModelIndex &i) { changedFrom = i.row(); });
    QObject::connect(&doc, &QAbstractItemModel::rowsInserted, [&](auto, int first, int last) { inserted += last - first + 1; });
    doc.setText(QStringLiteral("# T\n\npara one\n\n- ab\n- c"));
    EXPECT_EQ(changedFrom, 2);
    EXPECT_EQ(inserted, 1);

    const auto rows = doc.rows();
    EXPECT_EQ(rows[2].markerKind, QStringLiteral("bullet"));
    EXPECT_EQ(rows[2].markerWidth, 16);
    MarkdownDocument numbers;
    numbers.setText(QStringLiteral("1. a\n10. b\n   - c\n     - d\n       - e\n         - f"));
    const auto n = numbers.rows();
    ASSERT_EQ(n.size(), 6);
    EXPECT_EQ(n[0].markerWidth, 20);
    EXPECT_EQ(n[1].markerWidth, 30);
    EXPECT_EQ(n[2].marker, QStringLiteral("◦"));
    EXPECT_EQ(n[4].marker, QStringLiteral("•")); // depth 3 starts the cycle again
}

TEST(MarkdownParser, WideTableKeepsItsTextPastTheColumnCap)
{
    QString header, delimiter, body;
    for (int i = 0; i < MarkdownParser::maxColumns + 270; ++i) {
        header += QStringLiteral("|h%1").arg(i);
        delimiter += QStringLiteral("|-");
        body += QStringLiteral("|c%1").arg(i);
    }
    const auto blocks = MarkdownParser::parse(header + u'\n' + delimiter + u'\n' + body);
    ASSERT_EQ(blocks.size(), 1u);
    const MDTable &table = blocks[0].table;
    ASSERT_EQ(table.header.size(), MarkdownParser::maxColumns);
    EXPECT_EQ(table.align.size(), size_t(MarkdownParser::maxColumns));
    ASSERT_EQ(table.rows.size(), 1u);
    const int last = MarkdownParser::maxColumns - 1;
    EXPECT_TRUE(table.rows[0].back().startsWith(QStringLiteral("c%1 | c%2 | ").arg(last).arg(last + 1)));
    EXPECT_TRUE(table.rows[0].back().endsWith(QStringLiteral("c%1").arg(MarkdownParser::maxColumns + 269)));
}

namespace {

QStringList rowTexts(const MarkdownDocument &doc)
{
    QStringList out;
    for (const auto &r : doc.rows())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(r.kind, r.html, r.marker, r.markerKind)
                   .arg(r.spacing)
                   .arg(r.part)
                   .arg(r.tableRowCount())
                   .arg(r.join);
    return out;
}

} // namespace

// A reply that grows delta by delta ends in the same rows as the whole reply laid out at once,
// and every intermediate state matches a fresh layout of the same prefix.
TEST(MarkdownDocument, GrowingTextMatchesWholeLayout)
{
    const QStringList samples = {
        QStringLiteral("## 本周\n\n好的，**下周三**。\n\n- 周一\n- 周二\n  - 血压\n\n> 带上证件\n> > 和卡\n\n"
                       "| 项目 | 金额 |\n|---|---:|\n| 午饭 | 32 |\n\n```python\nprint(1)\n\n```\n\n1. 一\n2. 二\n\n---\n完"),
        QStringLiteral("a | b\n--- | ---\n1 | 2\ntext\n\n- x\n\n  more\n\ny\r\n\r\nz"),
        QString(5000, QChar(0x957f)) + QStringLiteral("\n\n") + QStringLiteral("word ").repeated(900),
        QStringLiteral("```\n") + QStringLiteral("line\n").repeated(300) + QStringLiteral("```\nafter"),
        QStringLiteral("```\n") + QString(9000, u'x') + QStringLiteral("\n```"),
    };
    for (const QString &text : samples) {
        SCOPED_TRACE(text.left(20).toStdString());
        MarkdownDocument growing;
        for (qsizetype at = 0, step = 1; at < text.size(); at += step, step = step % 37 + 3) {
            growing.setText(text.left(at + step));
            MarkdownDocument fresh;
            fresh.setText(growing.text());
            ASSERT_EQ(rowTexts(growing), rowTexts(fresh)) << "after " << at + step << " characters";
        }
    }
}

// Deltas appended one by one give the rows of the whole reply set at once, whatever the
// deltas cut: a fence opened in one delta and closed in another, a table, a list, CJK.
TEST(MarkdownDocument, AppendedDeltasMatchWholeText)
{
    const std::vector<std::pair<const char *, QString>> replies = {
        {"plain", QStringLiteral("好的，明天九点。\n\nThe report is ready.\n\nsecond line\r\nthird")},
        {"fence across deltas", QStringLiteral("看这里：\n\n```cpp\nint main() {\n\n  return 0;\n}\n```\n\n之后的段落")},
        {"table", QStringLiteral("| 项目 | 金额 |\n|---|---:|\n| 午饭 | 32 |\n| 晚饭 | 58 |\n\n合计 90")},
        {"list", QStringLiteral("1. 一\n2. 二\n   - 子项 **粗**\n- [x] 完成\n- [ ] 未完成\n\n> 引用\n> > 再引用")},
        {"CJK", QString(5000, QChar(0x957f)) + QStringLiteral("\n\n") + QStringLiteral("汉字😀").repeated(700)},
    };
    for (const auto &[name, text] : replies) {
        SCOPED_TRACE(name);
        for (const qsizetype size : {qsizetype(1), qsizetype(3), qsizetype(40)}) {
            MarkdownDocument appended;
            QSignalSpy changed(&appended, &MarkdownDocument::textChanged);
            for (qsizetype at = 0; at < text.size(); at += size)
                appended.append(text.mid(at, size));
            EXPECT_EQ(changed.count(), (text.size() + size - 1) / size);
            MarkdownDocument whole;
            whole.setText(text);
            ASSERT_EQ(appended.text(), text);
            EXPECT_EQ(rowTexts(appended), rowTexts(whole)) << "deltas of " << size;
        }
    }

    // Setting a text that drops the laid-out start, then appending, starts over.
    MarkdownDocument doc;
    doc.setText(QStringLiteral("# 旧\n\n段落\n\n- a"));
    doc.setText(QStringLiteral("新"));
    doc.append(QStringLiteral("的\n\n- b"));
    MarkdownDocument fresh;
    fresh.setText(QStringLiteral("新的\n\n- b"));
    EXPECT_EQ(rowTexts(doc), rowTexts(fresh));
}

// A block streamed in small deltas ends in exactly the rows of its whole block tree, and a long
// list or paragraph at every step matches a fresh layout of the same text: a list is parsed again
// only from its last items, which must not change what its earlier items or its end become.
TEST(MarkdownDocument, StreamedBlocksEndAsTheWholeTree)
{
    QString wideTable = QStringLiteral("|h").repeated(40) + u'\n' + QStringLiteral("|-").repeated(40) + u'\n';
    wideTable += (QStringLiteral("|c").repeated(40) + u'\n').repeated(8);
    const std::vector<std::pair<const char *, QString>> replies = {
        {"deep list", QStringLiteral("- a\n  - b\n    - c\n").repeated(80)},
        {"list then text", QStringLiteral("- 一\n- 二 **粗**\n  续行\n\n  分段\n- 三\n\n之后\n\n- 新列表\n- x")},
        {"blank lines between items", QStringLiteral("1. a\n\n2. b\n\n\n3. c\n   - d\n\n   more\n4. e\n")},
        {"sibling at odd indents", QStringLiteral("- a\n - b\n  - child\n - c\n- d\ntext\n- [x] done\n- [ ] open")},
        {"items with fences and quotes",
         QStringLiteral("- a\n  ```\n  code\n  - not an item\n  ```\n- b\n> quote\n- c\n  | x | y |\n  |---|---|\n")},
        {"long paragraph", QStringLiteral("今天的安排已经记下了，明天上午九点提醒你。").repeated(110)},
        {"strong openers", QStringLiteral("**a").repeated(800)},
        {"tall table", QStringLiteral("| 项目 | 金额 |\n|---|---:|\n") + QStringLiteral("| 午饭 | **32** |\n").repeated(60)},
        {"wide table", wideTable},
        {"tall table then text", QStringLiteral("|a|b|c|\n|:-:|-|-|\n") + QStringLiteral("|1|`|`|x\\|y|\n").repeated(40) + QStringLiteral("\n之后")},
        {"capped table", QStringLiteral("|h").repeated(35) + u'\n' + QStringLiteral("|-").repeated(35) + u'\n'
                             + (QStringLiteral("|c").repeated(40) + u'\n').repeated(6) + (QStringLiteral("|d").repeated(3) + u'\n').repeated(3)},
        {"table then a quote", QStringLiteral("| x |\n|---|\n") + QStringLiteral("| 1 |\n").repeated(50) + QStringLiteral("> 引用")},
        {"two lists at different indents", QStringLiteral(" - a\n - b\n- c\n- d")},
        {"list then a number line", QStringLiteral("- a\n- b\n123456789.0 kg")},
        {"list then a heading", QStringLiteral("- a\n- b\n# H")},
        {"list then an indented paragraph", QStringLiteral("- a\n- b\n\n  c")},
        // Long paragraphs and code blocks come in pieces, which may begin inside a line.
        {"line with tabs", QStringLiteral("x\ty  \t").repeated(600)},
        {"double spaces", QStringLiteral("word  ").repeated(900)},
        {"code line with tabs", QStringLiteral("```\n") + QStringLiteral("\tab\t").repeated(1800) + QStringLiteral("\n```\nafter")},
        {"code of many lines", QStringLiteral("  ```\n") + QStringLiteral("    indented\r\n").repeated(250) + QStringLiteral("  ```")},
        {"line then a table under it", QStringLiteral("前言 ").repeated(300) + QStringLiteral("\nx | ") + QStringLiteral("词 ").repeated(2500)
                                          + QStringLiteral("\n|---|---|\n| 1 | 2 |\n")},
        {"pipes then dashes", QStringLiteral("句子 ").repeated(400) + QStringLiteral("\na|b\n---\n") + QStringLiteral("更多 ").repeated(400)},
        {"an empty item in a paragraph", QStringLiteral("长句子，").repeated(300) + QStringLiteral("\n*\n") + QStringLiteral("后面，").repeated(300)},
        {"lines of one paragraph", QStringLiteral("a line of the one paragraph\r\n").repeated(200)},
    };
    for (const auto &[name, text] : replies) {
        SCOPED_TRACE(name);
        const QList<MarkdownDocument::Row> whole = MarkdownDocument::layout(MarkdownParser::parse(text));
        for (const qsizetype size : {qsizetype(2), qsizetype(7), qsizetype(40)}) {
            MarkdownDocument streamed;
            for (qsizetype at = 0; at < text.size(); at += size) {
                streamed.append(text.mid(at, size));
                // Checked against a fresh layout now and then: every step would cost the
                // square of the text.
                if (size == 7 && (at / size) % 23 == 0) {
                    MarkdownDocument fresh;
                    fresh.setText(streamed.text());
                    ASSERT_EQ(rowTexts(streamed), rowTexts(fresh)) << "after " << streamed.text().size() << " characters";
                }
            }
            ASSERT_TRUE(streamed.rows() == whole) << "deltas of " << size;
        }
    }

    // The block tree of a list split into parts for streaming is the one list.
    const auto blocks = MarkdownParser::parse(QStringLiteral("- a\n- b\n  - c\n- d\n\ntext"));
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].items.size(), 3u);
    EXPECT_EQ(blocks[0].items[1].children.size(), 1u);

    // So is a table's, whose later parts begin at their first rows.
    const QString table = QStringLiteral("| a | b |\n|---|---|\n") + QStringLiteral("| 1 | 2 |\n").repeated(50) + QStringLiteral("\ntext");
    const auto tableBlocks = MarkdownParser::parse(table);
    ASSERT_EQ(tableBlocks.size(), 2u);
    EXPECT_EQ(tableBlocks[0].table.rows.size(), 50u);
    const auto tops = MarkdownParser::parseTop(table);
    const qsizetype perPart = MarkdownParser::tablePartRows(2);
    ASSERT_EQ(tops.size(), size_t((50 + perPart - 1) / perPart) + 1);
    for (size_t i = 1; i + 1 < tops.size(); ++i) {
        EXPECT_TRUE(tops[i].continuesTable);
        EXPECT_EQ(tops[i].offset, 20 + qsizetype(i) * perPart * 10);
    }
    EXPECT_FALSE(tops.front().continuesTable);
    EXPECT_FALSE(tops.back().continuesTable);
    EXPECT_EQ(blocks[1].kind, K::paragraph);
}

// A table's parts cover its rows in order, each row once, however the count falls.
TEST(MarkdownParser, TableSplitsIntoPartsKeepingEveryRow)
{
    using Parts = std::vector<std::pair<qsizetype, qsizetype>>;
    const qsizetype per = MarkdownParser::tablePartRows(4);
    const struct {
        const char *name;
        qsizetype rows;
        qsizetype most;
        Parts parts;
    } cases[] = {
        {"no rows", 0, 100, {{0, 0}}},
        {"one short part", per - 1, 100, {{0, per - 1}}},
        {"exactly two parts", 2 * per, 100, {{0, per}, {per, 2 * per}}},
        {"a short last part", 2 * per + 1, 100, {{0, per}, {per, 2 * per}, {2 * per, 2 * per + 1}}},
        {"capped: the last takes the rest", 3 * per + 2, 2, {{0, per}, {per, 3 * per + 2}}},
        {"capped at one", 3 * per, 1, {{0, 3 * per}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownParser::splitTable(c.rows, 4, c.most), c.parts) << c.name;
}

// A slice thick with marks is cut shorter, so that the rich text of any one row (which a
// streaming reply styles again at every delta) stays short; plain text keeps its long slices.
TEST(MarkdownDocument, SlicesThickWithMarksAreShorter)
{
    const std::vector<std::pair<const char *, QString>> dense = {
        {"strong openers", QStringLiteral("**a").repeated(3000)},
        {"backticks", QStringLiteral("`a``b```c").repeated(1000)},
        {"links", QStringLiteral("[链接](https://example.org/a_b) ").repeated(300)},
        {"raw html", QStringLiteral("<b><i><a href='x'>").repeated(500)},
    };
    for (const auto &[name, text] : dense) {
        SCOPED_TRACE(name);
        const QList<MarkdownDocument::Row> rows = MarkdownDocument::layout(MarkdownParser::parse(text));
        ASSERT_GT(rows.size(), 5);
        for (const auto &row : rows)
            EXPECT_LE(row.html.size(), 2000);
    }

    // A paragraph dense with spans is cut only between them: each row is styled alone, and a
    // span cut in two shows its marks as text on both rows.
    const QString spans = QStringLiteral("**粗 体** `c d` [链 接](u) ").repeated(40);
    ASSERT_LT(spans.size(), 1000);
    const QList<MarkdownDocument::Row> rows = MarkdownDocument::layout(MarkdownParser::parse(spans));
    ASSERT_GT(rows.size(), 1);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.html.toStdString());
        for (const char *mark : {"**", "`", "[", "](", ")"})
            EXPECT_FALSE(row.html.contains(QLatin1String(mark)));
    }
}

// Appending to a long reply costs what the delta costs: a reply of 1 MB takes about as long
// per delta as one of 32 KB.
TEST(MarkdownDocument, AppendCostDoesNotGrowWithTheText)
{
    const QString paragraph = QStringLiteral("今天的安排已经记下了，**明天**上午九点提醒你。").repeated(12) + QStringLiteral("\n\n");
    const auto appendCost = [&](qsizetype size) {
        MarkdownDocument doc;
        doc.setText(paragraph.repeated(int(size / paragraph.size()) + 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return doc.rows().size() > 10; }));
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            const ThreadCpuTimer timer;
            for (int i = 0; i < 200; ++i)
                doc.append(i % 50 == 49 ? QStringLiteral("\n\n") : QStringLiteral("新的一句话。"));
            best = std::min(best, timer.elapsedMicros());
        }
        return best;
    };
    const qint64 small = appendCost(32 * 1024);
    const qint64 large = appendCost(1024 * 1024);
    EXPECT_LT(large, 3 * small + 10000) << small << " us for 32 KB";
}

namespace {

// CPU time of the whole process: what is laid out off the interface thread counts too.
qint64 processCpuMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

} // namespace

// One block growing past a megabyte (a line without a break, a paragraph of many lines, code, a
// table) costs per delta what its last pieces cost, however much of it came before: laid out
// again whole (in the pool, or its parts fitted again) at every delta, a reply of 5 MB held
// the window for minutes.
TEST(MarkdownDocument, AGrowingLongBlockCostsWhatItsLastPiecesDo)
{
    const struct {
        const char *name;
        QString head;
        QString unit;
    } cases[] = {
        {"one line", QString(), QStringLiteral("今天的安排已经记下了，明天九点提醒你。The follow-up is at nine. ")},
        {"paragraph of lines", QString(), QStringLiteral("a line of the one paragraph, **bold** here\n")},
        {"code", QStringLiteral("```cpp\n"), QStringLiteral("    const auto value = compute(items, \"**not bold**\");\n")},
        {"table", QStringLiteral("| 项目 | 金额 | 备注 |\n|---|---:|---|\n"), QStringLiteral("| 午饭 | 32 | **好吃** |\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cost = [&](qsizetype size) {
            MarkdownDocument doc;
            doc.setText(c.head + c.unit.repeated(int(size / c.unit.size()) + 1));
            EXPECT_TRUE(QTest::qWaitFor([&] { return doc.settled(); }, 20000));
            const qint64 start = processCpuMicros();
            for (int i = 0; i < 60; ++i) {
                doc.append(c.unit.mid(i % c.unit.size(), 9));
                EXPECT_TRUE(QTest::qWaitFor([&] { return doc.settled(); }, 20000));
            }
            return processCpuMicros() - start;
        };
        const qint64 small = cost(32 * 1024);
        const qint64 large = cost(1024 * 1024);
        EXPECT_LT(large, 3 * small + 30000) << small << " us for 32 KB";
    }
}

// A staircase of quotes (line i opened by i `>`, 2 MB) is laid out at a cost in proportion to its
// text: the levels past the nesting bound are text, and parsing it once held a copy of its lines
// for each of its 32 levels at once.
TEST(MarkdownDocument, AQuoteStaircaseCostsInProportionToItsText)
{
    QString text;
    for (int i = 1; i <= 2000; ++i)
        text += QString(i, u'>') + QStringLiteral(" 第 %1 层\n").arg(i);
    const auto residentMB = [] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        return statm.open(QIODevice::ReadOnly) ? statm.readAll().split(' ').value(1).toDouble() * 4096 / (1024 * 1024) : 0.0;
    };
    const double before = residentMB();
    const MarkdownDocument::Layout layout = MarkdownDocument::layoutFrom(text);
    const double added = residentMB() - before;
    int deepest = 0;
    for (const MarkdownDocument::Row &row : layout.rows)
        deepest = std::max(deepest, row.quote);
    EXPECT_EQ(deepest, MarkdownParser::maxNesting);
    ASSERT_FALSE(layout.rows.isEmpty());
    EXPECT_TRUE(layout.rows.back().html.contains(QStringLiteral("第 2000 层")));
    // The text is 4 MB as UTF-16 and its rich text four times that ("&gt;" for each `>`).
    EXPECT_LT(added, 50) << "MB";
}

// The finished reply's row takes over what the streaming document laid out, while that
// document still shows it and after it was cleared.
TEST(MarkdownDocument, FinishedRowTakesOverTheStreamedLayout)
{
    const QString reply = QStringLiteral("一段话，**重点**。\n\n").repeated(2000);
    MarkdownDocument streaming;
    for (qsizetype at = 0; at < reply.size(); at += 40)
        streaming.append(reply.mid(at, 40));
    ASSERT_EVENTUALLY(streaming.rows().size() == 2000);

    MarkdownDocument shown;
    shown.setText(reply);
    EXPECT_EQ(rowTexts(shown), rowTexts(streaming));
    streaming.setText(QString());
    MarkdownDocument later;
    later.setText(reply);
    EXPECT_EQ(rowTexts(later), rowTexts(shown));
}

TEST(MarkdownDocument, LongTextsComeInSlices)
{
    MarkdownDocument doc;
    const QString line(9000, QChar(0x957f));
    doc.setText(line);
    ASSERT_EVENTUALLY(doc.rowCount() == 5);
    EXPECT_EQ(doc.rows()[0].part, 1);
    EXPECT_EQ(doc.rows()[2].part, 2);
    EXPECT_EQ(doc.rows()[4].part, 3);
    EXPECT_EQ(doc.rows()[1].spacing, 0);

    // A growing long line changes only its last slice.
    int firstChanged = -1;
    QObject::connect(&doc, &QAbstractItemModel::dataChanged, [&](const QModelIndex &i) { firstChanged = i.row(); });
    doc.setText(line + QStringLiteral("尾"));
    EXPECT_EQ(firstChanged, 4);
    // ...and styles only that slice again: the others take what the last layout styled.
    QString varied;
    for (int i = 0; i < 9000; ++i)
        varied += QChar(0x4e00 + i % 997);
    MarkdownDocument::Styled before = MarkdownDocument::layoutFrom(varied).styled;
    ASSERT_EQ(before.size(), 5);
    for (QString &html : before)
        html = QStringLiteral("kept");
    const auto grown = MarkdownDocument::layoutFrom(varied + QStringLiteral("尾"), 0, 0, 0, &before);
    ASSERT_EQ(grown.rows.size(), 5);
    EXPECT_EQ(grown.rows[3].html, QStringLiteral("kept"));
    EXPECT_NE(grown.rows[4].html, QStringLiteral("kept"));

    MarkdownDocument item;
    item.setText(QStringLiteral("- ") + QStringLiteral("词 ").repeated(1500));
    ASSERT_EVENTUALLY(item.rowCount() == item.rows().size());
    ASSERT_GT(item.rowCount(), 1);
    EXPECT_EQ(item.rows()[0].markerKind, QStringLiteral("bullet"));
    EXPECT_EQ(item.rows()[1].markerKind, QStringLiteral("continuation"));

    MarkdownDocument table;
    table.setText(QStringLiteral("| a | b |\n|---|---|\n") + QStringLiteral("| 1 | 2 |\n").repeated(200));
    ASSERT_EVENTUALLY(table.rowCount() == table.rows().size());
    ASSERT_GT(table.rowCount(), 1);
    EXPECT_EQ(table.rows()[0].tableRowCount() + table.rows()[1].tableRowCount(), 48);
    EXPECT_EQ(table.rows()[1].header.size(), 2);
}

namespace {

QList<QStringList> tableCells(const QVariant &rows)
{
    QList<QStringList> out;
    for (const QVariant &cells : rows.toList())
        out << cells.toStringList();
    return out;
}

// Each announcement of all of a row's roles, by row.
QList<int> rowsRetold(QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : std::as_const(spy)) {
        if (args.at(2).value<QList<int>>().isEmpty())
            out << args.at(0).toModelIndex().row();
    }
    return out;
}

} // namespace

// A long table's parts show every cell as its text says, in its own row and column: the header
// on each part, the body rows in order across the parts' boundary, empty cells, styled ones, and
// the lines a cell that wraps gives its row alone.
TEST(MarkdownDocument, ATablesPartsShowEachCellInItsPlace)
{
    const QString longCell = QStringLiteral("很长的备注 ").repeated(40);
    QString text = QStringLiteral("| 项目 | `金额` | 备注 |\n|---|---:|---|\n");
    for (int i = 0; i < 20; ++i) {
        const QString note = i == 17 ? longCell : i == 15 ? QString() : QStringLiteral("**好**");
        text += QStringLiteral("| 行%1 | %2 | %3 |\n").arg(i).arg(i * 10).arg(note);
    }
    MarkdownDocument doc;
    doc.setText(text);
    ASSERT_EVENTUALLY(doc.rowCount() == doc.rows().size());
    const qsizetype perPart = MarkdownParser::tablePartRows(3);
    ASSERT_EQ(doc.rowCount(), 2);
    ASSERT_EQ(doc.rows()[0].tableRowCount(), perPart);

    const QString bold = MarkdownCache::inlineHtml(QStringLiteral("**好**"));
    EXPECT_NE(bold, QStringLiteral("**好**"));
    QList<QStringList> shown;
    for (int part = 0; part < 2; ++part) {
        const QModelIndex at = doc.index(part);
        const QStringList header = doc.data(at, MarkdownDocument::HeaderRole).toStringList();
        ASSERT_EQ(header.size(), 3);
        EXPECT_EQ(header[0], QStringLiteral("项目"));
        EXPECT_TRUE(header[1].contains(QStringLiteral("font-family:monospace"))) << header[1].toStdString();
        shown << tableCells(doc.data(at, MarkdownDocument::RowsRole));
    }
    ASSERT_EQ(shown.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const QString note = i == 17 ? longCell.trimmed() : i == 15 ? QString() : bold;
        EXPECT_EQ(shown[i], (QStringList{QStringLiteral("行%1").arg(i), QString::number(i * 10), note})) << "row " << i;
    }

    // The wrapping cell's row alone takes more lines; a later part has no header line.
    const QVariantList first = doc.data(doc.index(0), MarkdownDocument::LinesRole).toList();
    const QVariantList second = doc.data(doc.index(1), MarkdownDocument::LinesRole).toList();
    ASSERT_EQ(first.size(), perPart + 1);
    EXPECT_TRUE(std::all_of(first.cbegin(), first.cend(), [](const QVariant &v) { return v.toInt() == 1; }));
    ASSERT_EQ(second.size(), 20 - perPart);
    for (qsizetype r = 0; r < second.size(); ++r)
        EXPECT_EQ(second[r].toInt() > 1, perPart + r == 17) << "row " << perPart + r;
    const QVariantList widths = doc.data(doc.index(1), MarkdownDocument::WidthsRole).toList();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[2].toReal(), MarkdownDocument::tableCellCap);
    EXPECT_EQ(widths, doc.data(doc.index(0), MarkdownDocument::WidthsRole).toList());
}

// A reply whose table differs from the one shown in one cell of a later part, even where the
// cells' text run together is the same, tells that part alone and shows the new cells.
TEST(MarkdownDocument, ATableThatDiffersInOneCellRetellsThatPartAlone)
{
    const auto table = [](const QString &a, const QString &b) {
        QString text = QStringLiteral("| 项目 | 备注 |\n|---|---|\n");
        for (int i = 0; i < 30; ++i)
            text += i == 26 ? QStringLiteral("| %1 | %2 |\n").arg(a, b) : QStringLiteral("| 第%1行 | 第%1行 |\n").arg(i);
        return text + QStringLiteral("\n之后");
    };
    struct Case
    {
        const char *name;
        QString a, b;
    };
    const Case cases[] = {
        {"the boundary between two cells moved", QStringLiteral("a"), QStringLiteral("bc")},
        {"a cell emptied into the next", QString(), QStringLiteral("abc")},
        {"a cell took the next one's text", QStringLiteral("abc"), QString()},
        {"one character changed", QStringLiteral("ab"), QStringLiteral("d")},
        {"the same text styled", QStringLiteral("**ab**"), QStringLiteral("c")},
    };
    const qsizetype perPart = MarkdownParser::tablePartRows(2);
    ASSERT_LT(perPart, 26);
    const int part = int(26 / perPart);
    for (const Case &c : cases) {
        MarkdownDocument doc;
        doc.setText(table(QStringLiteral("ab"), QStringLiteral("c")));
        ASSERT_EVENTUALLY(doc.rowCount() == doc.rows().size());
        QSignalSpy changed(&doc, &QAbstractItemModel::dataChanged);
        doc.setText(table(c.a, c.b));
        EXPECT_EQ(rowsRetold(changed), QList<int>{part}) << c.name;
        const QList<QStringList> cells = tableCells(doc.data(doc.index(part), MarkdownDocument::RowsRole));
        ASSERT_EQ(cells.size(), doc.rows()[part].tableRowCount()) << c.name;
        EXPECT_EQ(cells[26 - part * perPart], (QStringList{MarkdownCache::inlineHtml(c.a), MarkdownCache::inlineHtml(c.b)}))
            << c.name;
    }
}

// Whole replies from each hostile family parse and lay out in time linear in their length:
// four times the text costs about four times the time, never sixteen.
TEST(MarkdownDocument, HostileRepliesAreLinear)
{
    QString wideRow, wideDelimiter;
    for (int i = 0; i < 300; ++i) {
        wideRow += QStringLiteral("|c");
        wideDelimiter += QStringLiteral("|-");
    }
    const std::vector<std::pair<const char *, QString>> cases = {
        {"open strong", QStringLiteral("**a").repeated(34000)},
        {"mixed marks", QStringLiteral("_*").repeated(50000)},
        {"raw html", QStringLiteral("<div>").repeated(20000)},
        {"one long line", QString(100000, QChar(0x957f))},
        {"wide table", wideRow + u'\n' + wideDelimiter + u'\n' + (wideRow + u'\n').repeated(160)},
        {"pipes everywhere", QStringLiteral("a|b\n").repeated(25000)},
        {"nested brackets", QStringLiteral("[").repeated(50000) + QStringLiteral("](x)").repeated(12000)},
        {"list ladder", QStringLiteral("- a\n  - b\n").repeated(10000)},
        {"fences", QStringLiteral("```\n").repeated(25000)},
        {"backticks", QStringLiteral("`a``b```c|").repeated(10000)},
    };
    const auto bestOf = [](const QString &text) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            const ThreadCpuTimer timer;
            const auto layout = MarkdownDocument::layoutFrom(text);
            best = std::min(best, timer.elapsedMicros());
            EXPECT_FALSE(layout.rows.isEmpty());
        }
        return best; // microseconds
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        // A quarter of the text, cut where the pattern repeats.
        const qint64 smallTime = bestOf(text.left(text.size() / 4));
        const qint64 largeTime = bestOf(text);
        EXPECT_LT(largeTime, 10 * smallTime + 250000) << smallTime << " us for a quarter";
        EXPECT_LT(largeTime, 3000000);
    }
}

// A long whole text is laid out off the GUI thread: setting it returns at once, the rows land
// later, and a text that grew meanwhile continues from them.
TEST(MarkdownDocument, LongTextLandsFromElsewhere)
{
    const QString paragraph = QStringLiteral("第一段文字，**重点**在这里。").repeated(40) + QStringLiteral("\n\n");
    const QString big = paragraph.repeated(int(MarkdownDocument::layoutElsewhereFrom / paragraph.size()) + 2);
    MarkdownDocument doc;
    QElapsedTimer timer;
    timer.start();
    doc.setText(big);
    doc.setText(big + QStringLiteral("尾声"));
    EXPECT_LT(timer.elapsed(), 50);
    ASSERT_EVENTUALLY(doc.rowCount() > 0 && doc.rows().back().html == QStringLiteral("尾声"));
    const auto whole = MarkdownDocument::layoutFrom(doc.text());
    EXPECT_EQ(doc.rows().size(), whole.rows.size());

    // A second document for the same text takes the finished layout over at once.
    MarkdownDocument again;
    again.setText(doc.text());
    EXPECT_EQ(again.rows().size(), doc.rows().size());
}

// A view builds each new row as it is announced: many rows are announced a few milliseconds'
// worth at a time, one batch per turn of the event loop.
TEST(MarkdownDocument, ManyNewRowsArriveInBatches)
{
    MarkdownDocument doc;
    QObject::connect(&doc, &QAbstractItemModel::rowsInserted, [] { QThread::msleep(1); });
    doc.setText(QStringLiteral("- a\n").repeated(400));
    EXPECT_EQ(doc.rows().size(), 400);
    EXPECT_LT(doc.rowCount(), 400);
    ASSERT_EVENTUALLY(doc.rowCount() == 400);

    // Without a view yet, a long text still starts with a batch: the view that attaches next
    // builds only those at once.
    MarkdownDocument fresh;
    fresh.setText(QStringLiteral("- a\n").repeated(400));
    EXPECT_LE(fresh.rowCount(), 24);
    ASSERT_EVENTUALLY(fresh.rowCount() == 400);

    doc.setText(QStringLiteral("- a"));
    EXPECT_EQ(doc.rowCount(), 1);
}

namespace {

// The html of every row the runs show, in order.
QStringList runHtml(MarkdownChunks *chunks)
{
    QStringList out;
    for (int c = 0; c < chunks->rowCount(); ++c) {
        auto *range = qobject_cast<MarkdownRange *>(chunks->data(chunks->index(c), MarkdownChunks::RangeRole).value<QObject *>());
        if (!range)
            return {QStringLiteral("no range %1").arg(c)};
        EXPECT_EQ(chunks->data(chunks->index(c), MarkdownChunks::FirstRole).toInt(), c * MarkdownChunks::size);
        for (int r = 0; r < range->rowCount(); ++r)
            out << range->data(range->index(r), MarkdownDocument::HtmlRole).toString();
    }
    return out;
}

QStringList documentHtml(const MarkdownDocument &doc)
{
    QStringList out;
    for (int r = 0; r < doc.rowCount(); ++r)
        out << doc.data(doc.index(r), MarkdownDocument::HtmlRole).toString();
    return out;
}

} // namespace

// The runs always show the document's rows: while a reply streams, when it shrinks, when it
// is replaced; and a delta growing the last row reaches the last run only.
TEST(MarkdownChunks, RunsFollowTheDocument)
{
    MarkdownDocument doc;
    MarkdownChunks *chunks = doc.chunks();
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("第 %1 段。\n\n").arg(i);
    for (qsizetype at = 0; at < text.size(); at += 37)
        doc.append(text.mid(at, 37));
    ASSERT_EVENTUALLY(doc.rowCount() == 150);
    EXPECT_EQ(chunks->rowCount(), 3);
    EXPECT_EQ(runHtml(chunks), documentHtml(doc));

    // A growing last row: only the last run hears of it.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int c = 0; c < chunks->rowCount(); ++c) {
        auto *range = chunks->data(chunks->index(c), MarkdownChunks::RangeRole).value<QObject *>();
        spies.push_back(std::make_unique<QSignalSpy>(range, SIGNAL(revisionChanged())));
    }
    doc.append(QStringLiteral("又一段，"));
    doc.append(QStringLiteral("越来越长"));
    EXPECT_EQ(spies[0]->count(), 0);
    EXPECT_EQ(spies[1]->count(), 0);
    EXPECT_GE(spies[2]->count(), 1);
    EXPECT_EQ(runHtml(chunks), documentHtml(doc));

    struct Case
    {
        const char *name;
        QString text;
        int runs;
    };
    const Case cases[] = {
        {"shorter", QStringLiteral("- a\n").repeated(70), 2},
        {"replaced", QStringLiteral("# 标题\n\n另一段\n"), 1},
        {"longer again", QStringLiteral("x\n\n").repeated(200), 4},
        {"empty", QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        doc.setText(c.text);
        ASSERT_EVENTUALLY(doc.rowCount() == doc.rows().size());
        EXPECT_EQ(chunks->rowCount(), c.runs);
        EXPECT_EQ(runHtml(chunks), documentHtml(doc));
    }
}

// A row of a reply that changes height while wholly above the visible part moves the view
// with it, so the text on screen stays put; otherwise the view stays where it is.
TEST(MarkdownBand, RowResizedAboveTheViewMovesTheViewWithIt)
{
    struct Case
    {
        const char *name;
        double contentY;
        double delta;
        double expectedY;
    };
    // The reply spans 0–600 of the content, the row 100–150; the view is 100 tall.
    const Case cases[] = {
        {"grown, wholly above", 300, 20, 320},
        {"shrunk, wholly above", 300, -20, 280},
        {"was partly in sight", 120, 20, 120},
        {"below the view", 0, 20, 0},
        {"the reply wholly above", 700, 20, 700},
        {"unchanged", 300, 0, 300},
    };
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                         "Flickable { width: 200; height: 100; contentHeight: 1000\n"
                         "  property MarkdownBand band: MarkdownBand {}\n"
                         "  Item { objectName: 'reply'; width: 200; height: 600\n"
                         "    Item { objectName: 'row'; y: 100; width: 200; height: 50 } } }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Scene.qml")), {}, QSize(200, 100));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    auto *band = qobject_cast<MarkdownBand *>(scene.root->property("band").value<QObject *>());
    ASSERT_TRUE(band);
    band->setColumn(scene.find(QStringLiteral("reply")));
    band->setViewport(scene.root);
    for (const Case &c : cases) {
        scene.root->setProperty("contentY", c.contentY);
        band->rowResized(scene.find(QStringLiteral("row")), c.delta);
        EXPECT_DOUBLE_EQ(scene.root->property("contentY").toDouble(), c.expectedY) << c.name;
    }
}

// While a reply streams in, what QML makes asynchronously is made in short slices: the reply's own work comes at every
// turn. Full slices come back once it is done, whether it stops streaming or goes.
TEST(MarkdownBand, StreamingReplyHoldsShortIncubationSlices)
{
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                         "Loader { active: false; width: 300\n"
                         "  sourceComponent: MarkdownText { width: 300; text: 'a'; streaming: true } }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Streaming.qml")), {}, QSize(300, 200));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    SlicedIncubationController::install(scene.engine);
    const auto *controller = dynamic_cast<SlicedIncubationController *>(scene.engine.incubationController());
    ASSERT_TRUE(controller);

    scene.root->setProperty("active", true);
    auto *reply = scene.root->property("item").value<QQuickItem *>();
    ASSERT_TRUE(reply);
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::shortSliceMs);
    reply->setProperty("streaming", false);
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::sliceMs);
    reply->setProperty("streaming", true);
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::shortSliceMs);

    scene.root->setProperty("active", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::sliceMs) << "the streaming reply went";
}

// Rows of every kind (their content made by kind once per reply) show their content near the view, let it go once
// scrolled far away and show it again on the way back, with no QML warning on the way.
TEST(MarkdownBand, RowsOfEveryKindComeAndGoWithTheView)
{
    WarningCollector warnings;
    const QString section = QStringLiteral(
        "## 标题\n\n一段**文字**和[链接](https://example.org)。\n\n- 一项\n  - 子项\n- [x] 已办\n\n1. 第一\n\n"
        "> 引用\n> > 再引用\n\n```\ncode();\n```\n\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\n---\n\n");
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                         "Flickable { id: f; width: 400; height: 300; contentHeight: reply.height\n"
                         "  property alias reply: reply\n"
                         "  MarkdownText { id: reply; width: 400; viewport: f } }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Kinds.qml")), {}, QSize(400, 300));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    auto *reply = scene.root->property("reply").value<QQuickItem *>();
    reply->setProperty("text", section.repeated(120));
    // Rows in reading order, and whether each shows its content.
    const auto rows = [&] { return findItemsTopDown(reply, QStringLiteral("markdown-row")); };
    const auto built = [](QQuickItem *row) { return row->property("built").toBool(); };
    const auto builtAt = [&](bool top) {
        const QList<QQuickItem *> all = rows();
        return all.size() > 10 && built(top ? all.first() : all.last()) && !built(top ? all.last() : all.first());
    };
    ASSERT_EVENTUALLY(reply->height() > 10000 && builtAt(true), 10000);
    // A quoted row has its bars, one per level of quote, as tall as the row; others have none.
    const auto bars = [](QQuickItem *row) {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("MarkdownQuoteBars"))
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(row);
        return out;
    };
    QSet<int> quoteDepths;
    for (QQuickItem *row : rows()) {
        if (!built(row))
            continue;
        const int quote = row->property("quote").toInt();
        const QList<QQuickItem *> found = bars(row);
        ASSERT_EQ(found.size(), quote > 0 ? 1 : 0) << row->property("html").toString().toStdString();
        for (QQuickItem *bar : found) {
            EXPECT_EQ(bar->property("levels").toInt(), quote);
            EXPECT_EQ(bar->height(), row->height());
        }
        quoteDepths << quote;
    }
    EXPECT_EQ(quoteDepths, QSet<int>({0, 1, 2}));
    scene.root->setProperty("contentY", reply->height() - 300);
    ASSERT_EVENTUALLY(builtAt(false));
    scene.root->setProperty("contentY", 0);
    ASSERT_EVENTUALLY(builtAt(true));
    scene.settle(200);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Rows made near the view but well outside it keep their content hidden, so a frame draws only
// what is about in sight; scrolled to, they show it again.
TEST(MarkdownBand, OnlyRowsAboutInSightAreDrawn)
{
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                         "Flickable { id: f; width: 400; height: 300; contentHeight: reply.height\n"
                         "  property alias reply: reply\n"
                         "  MarkdownText { id: reply; width: 400; viewport: f } }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Shown.qml")), {}, QSize(400, 300));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    auto *reply = scene.root->property("reply").value<QQuickItem *>();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("第 %1 段\n\n").arg(i);
    reply->setProperty("text", text);
    const auto rows = [&] { return findItemsTopDown(reply, QStringLiteral("markdown-row")); };
    // Whether a built row's content is drawn, by where the row lies in the view.
    const auto check = [&](const char *where) {
        const double height = scene.root->height();
        int hidden = 0;
        int drawn = 0;
        for (QQuickItem *row : rows()) {
            if (!row->property("built").toBool())
                continue;
            const double top = row->mapToItem(scene.root, QPointF()).y();
            const double bottom = top + row->height();
            bool contentDrawn = false;
            for (QQuickItem *child : row->childItems())
                contentDrawn = contentDrawn || (child->isVisible() && !child->childItems().isEmpty());
            if (bottom > 0 && top < height) {
                EXPECT_TRUE(contentDrawn) << where << ": a row in sight at " << top;
                ++drawn;
            } else if (bottom < -MarkdownBand::shownMargin - 50 || top > height + MarkdownBand::shownMargin + 50) {
                EXPECT_FALSE(contentDrawn) << where << ": a row far out of sight at " << top;
                ++hidden;
            }
        }
        EXPECT_GT(drawn, 3) << where;
        EXPECT_GT(hidden, 3) << where;
    };
    ASSERT_EVENTUALLY(reply->height() > 8000 && rows().size() > 20 && rows().first()->property("built").toBool());
    scene.settle(200);
    check("at the top");
    scene.root->setProperty("contentY", 4000);
    scene.settle(300);
    check("scrolled down");
    // Scrolled within the band and past the margin of rows shown, a run lying wholly in the band
    // keeps the same rows built while others come into sight and leave it.
    QQuickItem *run = nullptr;
    std::function<void(QQuickItem *)> findRun = [&](QQuickItem *item) {
        if (!run && item->objectName() == u"markdown-chunk" && item->y() > 3000)
            run = item;
        for (QQuickItem *child : item->childItems())
            findRun(child);
    };
    findRun(reply);
    ASSERT_TRUE(run);
    // From `first` to `first + step` the run stays in the band, and rows of it come into sight.
    const double step = 500;
    const double first = run->y() + MarkdownBand::margin - step - 20;
    ASSERT_LT(first + 300 + MarkdownBand::shownMargin, run->y() + run->height());
    ASSERT_GE(first + 300 + MarkdownBand::margin, run->y() + run->height());
    scene.root->setProperty("contentY", first);
    scene.settle(300);
    check("scrolled to a run");
    scene.root->setProperty("contentY", first + step);
    scene.settle(300);
    check("scrolled a little");
    scene.root->setHeight(700);
    scene.settle(300);
    check("made taller");
    scene.root->setHeight(200);
    scene.settle(300);
    check("made shorter");
}

// A run that let its rows go keeps the height they had through a change of its rows that leaves
// its guess as it was (a table's only part becoming its first), and takes the guess once what
// it measured no longer holds (another width).
TEST(MarkdownBand, RunLetGoKeepsItsHeightUntilItsGuessChanges)
{
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                         "Flickable { id: f; width: 400; height: 300; contentHeight: reply.height\n"
                         "  property alias reply: reply\n"
                         "  MarkdownText { id: reply; width: 400; viewport: f } }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Kept.qml")), {}, QSize(400, 300));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    auto *reply = scene.root->property("reply").value<QQuickItem *>();
    // The table is the last row of the first run; a second part of it begins the next run.
    const auto text = [](int tableRows) {
        QString out;
        for (int i = 0; i < MarkdownChunks::size - 1; ++i)
            out += QStringLiteral("第 %1 段\n\n").arg(i);
        out += QStringLiteral("| a | b |\n|---|---|\n");
        // Cells that wrap: measured, the table is taller than its guess.
        for (int i = 0; i < tableRows; ++i)
            out += QStringLiteral("| %1 | 一段比单元格宽得多的文字，要折成好几行才放得下 |\n").arg(i);
        out += u'\n';
        for (int i = 0; i < 300; ++i)
            out += QStringLiteral("后 %1 段\n\n").arg(i);
        return out;
    };
    const int perPart = int(MarkdownParser::tablePartRows(2));
    reply->setProperty("text", text(perPart));
    QQuickItem *run = nullptr;
    const auto findRun = [&] {
        run = nullptr;
        for (QQuickItem *child : reply->childItems()) {
            if (child->objectName() == u"markdown-chunk" && child->property("index").toInt() == 0)
                run = child;
        }
        return run != nullptr;
    };
    const auto guess = [&] {
        double out = 0;
        QMetaObject::invokeMethod(run->property("range").value<QObject *>(), "guessedHeight",
                                  Q_RETURN_ARG(double, out), Q_ARG(double, run->width()));
        return out;
    };
    ASSERT_EVENTUALLY(reply->height() > 8000 && findRun() && run->property("holdsRows").toBool());
    // In sight, the table is built and measured.
    scene.root->setProperty("contentY", run->height() - 300);
    const std::function<bool(QQuickItem *)> holdsTable = [&](QQuickItem *item) {
        if (item->objectName() == u"markdown-table")
            return true;
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.begin(), children.end(), holdsTable);
    };
    ASSERT_EVENTUALLY(holdsTable(run));
    scene.settle(200);
    const double measured = run->height();
    ASSERT_GT(std::abs(measured - guess()), 20) << "the guess is too close to tell";
    scene.root->setProperty("contentY", reply->height() - 300);
    ASSERT_EVENTUALLY(!run->property("holdsRows").toBool());
    scene.settle(200);
    EXPECT_DOUBLE_EQ(run->height(), measured);

    const double before = guess();
    reply->setProperty("text", text(2 * perPart));
    scene.settle(200);
    ASSERT_DOUBLE_EQ(guess(), before);
    EXPECT_DOUBLE_EQ(run->height(), measured);

    reply->setWidth(300);
    scene.settle(200);
    EXPECT_DOUBLE_EQ(run->height(), guess());
}

// Nested past what a row can indent, a row still shows its text: the levels draw closer and the
// text begins within the row's first 40 %, for a line of 10,000 `>` (the levels past the bound
// are its text) and a list 32 deep; the bars of every level are one item.
TEST(MarkdownBand, ARowNestedDeepShowsItsText)
{
    WarningCollector warnings;
    QString list;
    for (int depth = 0; depth < 40; ++depth)
        list += QString(depth * 2, u' ') + QStringLiteral("- 第 %1 层\n").arg(depth);
    const struct {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        {"10,000 quote marks", QString(10000, u'>') + QStringLiteral(" 引用的话"), QStringLiteral("引用的话")},
        {"a list 40 deep", list, QStringLiteral("第 39 层")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\n"
                             "Flickable { id: f; width: 380; height: 600; contentHeight: reply.height\n"
                             "  property alias reply: reply\n"
                             "  MarkdownText { id: reply; width: 380; viewport: f } }",
                             QUrl(QStringLiteral("qrc:/markdown-band-test/Deep.qml")), {}, QSize(380, 600));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        auto *reply = scene.root->property("reply").value<QQuickItem *>();
        reply->setProperty("text", c.text);
        // The text items showing the expected words, once built.
        const auto showing = [&] {
            QList<QQuickItem *> out;
            for (QQuickItem *row : findItems(reply, QStringLiteral("markdown-row"))) {
                if (!row->property("built").toBool() || !row->property("html").toString().contains(c.shown))
                    continue;
                std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                    if (item->inherits("QQuickTextEdit") && item->isVisible())
                        out << item;
                    for (QQuickItem *child : item->childItems())
                        walk(child);
                };
                walk(row);
            }
            return out;
        };
        // At the end of the reply, where the words are.
        ASSERT_EVENTUALLY((scene.root->setProperty("contentY", std::max(0.0, reply->height() - 600)), !showing().isEmpty()), 10000);
        scene.settle(100);
        for (QQuickItem *text : showing()) {
            const qreal left = text->mapToItem(reply, QPointF()).x();
            EXPECT_LE(left, 380 * 0.4 + 20);
            EXPECT_GE(text->width(), 380 * 0.5);
        }
        for (QQuickItem *row : findItems(reply, QStringLiteral("markdown-row"))) {
            int bars = 0;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                bars += item->inherits("QQuickRectangle") && item->width() == 3 ? 1 : 0;
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(row);
            EXPECT_EQ(bars, 0) << "bars drawn one item each";
        }
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A paragraph too long for one row reads as one wrapped paragraph: each later row goes on the
// last line of the row above, right after its text (after the space the cut took out), or where
// the next word would not have fitted there, begins the next line; no line ends early, and the
// rows' texts joined give the paragraph back.
TEST(MarkdownBand, ALongParagraphsRowsReadAsOneWrappedParagraph)
{
    WarningCollector warnings;
    const QString paragraph = QStringLiteral("The follow-up is at nine tomorrow, bring the insurance card and last month's report. "
                                             "明天上午九点复查，记得带上医保卡和上个月的检查报告。")
                                  .repeated(70)
                                  .trimmed();
    OffscreenScene scene("import QtQuick\nimport Ondrava.Chat\nMarkdownText { width: 380 }",
                         QUrl(QStringLiteral("qrc:/markdown-band-test/Flow.qml")), {}, QSize(380, 800));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    // Streamed in, as a reply comes: each row is made while it is the last, and takes its place
    // once the next one comes.
    for (qsizetype at = 0; at < paragraph.size(); at += 300) {
        scene.root->setProperty("text", paragraph.left(at + 300));
        scene.settle(10);
    }
    QList<QQuickItem *> rows;
    ASSERT_EVENTUALLY((rows = findItemsTopDown(scene.root, QStringLiteral("markdown-row"))).size() > 3
                      && std::all_of(rows.cbegin(), rows.cend(), [](QQuickItem *row) { return row->property("built").toBool(); }));
    scene.settle(200);
    const auto textOf = [](QQuickItem *row) -> QQuickItem * {
        QQuickItem *found = nullptr;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!found && item->inherits("QQuickTextEdit"))
                found = item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(row);
        return found;
    };
    // A position's caret rectangle in the reply's coordinates.
    const auto caret = [&](QQuickItem *text, int position) {
        QRectF rect;
        QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, position));
        return QRectF(text->mapToItem(scene.root, rect.topLeft()), rect.size());
    };
    const auto plain = [](QQuickItem *text) {
        QString out;
        QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, out), Q_ARG(int, 0),
                                  Q_ARG(int, text->property("length").toInt()));
        return out;
    };
    QString joined;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        QQuickItem *text = textOf(rows[i]);
        ASSERT_NE(text, nullptr);
        const int join = rows[i]->property("join").toInt();
        joined += (join == MarkdownDocument::AfterSpace ? QStringLiteral(" ") : QString()) + plain(text);
        if (i == 0) {
            EXPECT_EQ(join, MarkdownDocument::OwnLine);
            continue;
        }
        ASSERT_NE(join, MarkdownDocument::OwnLine);
        QQuickItem *above = textOf(rows[i - 1]);
        const QRectF end = caret(above, above->property("length").toInt());
        const QRectF start = caret(text, 0);
        const qreal room = text->mapToItem(scene.root, QPointF(text->width(), 0)).x() - end.x();
        // The width of this row's first word, as drawn.
        const QString own = plain(text);
        const qsizetype space = own.indexOf(u' ');
        const qreal firstWord = caret(text, int(space > 0 ? space : 1)).x() - start.x();
        if (std::abs(start.y() - end.y()) < 1) {
            EXPECT_GE(start.x(), end.x() - 0.5) << "drawn over the text before it";
            EXPECT_LT(start.x() - end.x(), 12) << "a gap in the line";
        } else {
            EXPECT_NEAR(start.y(), end.y() + end.height(), 2) << "not on the next line";
            EXPECT_LT(room, firstWord + 12) << "the line above ended early";
        }
    }
    EXPECT_EQ(joined, paragraph);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
