#include "Markdown.h"
#include "MarkdownDocument.h"

#include <QElapsedTimer>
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
    EXPECT_FALSE(MarkdownDocument::layout(MarkdownCache::blocks(big)).isEmpty());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(MarkdownParser, PlainTextForCopying)
{
    EXPECT_EQ(MarkdownParser::plainText(QStringLiteral("## Hi\n**bold** [site](https://x.org) `code`\n```py\nx\n```")),
              QStringLiteral("Hi\nbold site code\npy\nx"));
    EXPECT_TRUE(MarkdownParser::plainText(QStringLiteral("```\n```")).isEmpty());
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
    ASSERT_EQ(doc.rowCount(), 3);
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
