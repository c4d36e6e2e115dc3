#include "InlineMarkdown.h"
#include "TestPaths.h"

#include "ThreadCpuTimer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>

TEST(InlineMarkdown, RichTextCases)
{
    struct Case
    {
        const char *name;
        QString markdown;
        QString html;
    };
    const std::vector<Case> cases = {
        {"strong and emphasis", QStringLiteral("**b** *i* _j_ __k__"), QStringLiteral("<b>b</b> <i>i</i> <i>j</i> <b>k</b>")},
        {"triple run nests", QStringLiteral("***bi***"), QStringLiteral("<i><b>bi</b></i>")},
        {"chinese around marks", QStringLiteral("我是**岚朵**，你好"), QStringLiteral("我是<b>岚朵</b>，你好")},
        {"intraword underscore", QStringLiteral("snake_case_name"), QStringLiteral("snake_case_name")},
        {"unmatched stays literal", QStringLiteral("**a *b"), QStringLiteral("**a *b")},
        {"left over opener", QStringLiteral("***a*"), QStringLiteral("**<i>a</i>")},
        {"strikethrough", QStringLiteral("~~old~~ ~one~ ~~~three~~~ ~a~~"), QStringLiteral("<s>old</s> <s>one</s> ~~~three~~~ ~a~~")},
        {"code span hides marks", QStringLiteral("`a*b*` ``x`y``"), QStringLiteral("<code>a*b*</code> <code>x`y</code>")},
        {"unclosed backticks", QStringLiteral("``a`"), QStringLiteral("``a`")},
        {"link with emphasis", QStringLiteral("[**x**](https://a.org/p?q=1&r=2 \"t\")"),
         QStringLiteral("<a href=\"https://a.org/p?q=1&amp;r=2\"><b>x</b></a>")},
        {"no link in a link", QStringLiteral("[a [b](https://b.org)](https://a.org)"),
         QStringLiteral("[a <a href=\"https://b.org\">b</a>](<a href=\"https://a.org\">https://a.org</a>)")},
        {"script link dropped", QStringLiteral("[x](javascript:alert(1))"), QStringLiteral("x")},
        {"images never shown", QStringLiteral("a![x](http://evil/t.png)b"), QStringLiteral("ab")},
        {"raw html is text", QStringLiteral("<img src=x><div>"), QStringLiteral("&lt;img src=x&gt;&lt;div&gt;")},
        {"autolinks", QStringLiteral("<https://a.org> 见https://b.org/x_(y)。和 (https://c.org)."),
         QStringLiteral("<a href=\"https://a.org\">https://a.org</a> 见<a href=\"https://b.org/x_(y)\">https://b.org/x_(y)</a>。和 "
                        "(<a href=\"https://c.org\">https://c.org</a>).")},
        {"escapes", QStringLiteral("\\*a\\* \\[b\\]"), QStringLiteral("*a* [b]")},
        {"line breaks", QStringLiteral("a\nb"), QStringLiteral("a<br/>b")},
        {"nested same tag written once", QStringLiteral("**a **b** c**"), QStringLiteral("<b>a b c</b>")},
        {"extended autolinks", QStringLiteral("见 www.example.com/a?b=1. 或 (www.x.org) 或 写信给 zhang.san@mail.example.org。"),
         QStringLiteral("见 <a href=\"http://www.example.com/a?b=1\">www.example.com/a?b=1</a>. 或 "
                        "(<a href=\"http://www.x.org\">www.x.org</a>) 或 写信给 "
                        "<a href=\"mailto:zhang.san@mail.example.org\">zhang.san@mail.example.org</a>。")},
        {"not addresses", QStringLiteral("awww.b.com www.a_b.c_d a@b a@b.c1 x/y@z.com a@b.c-"),
         QStringLiteral("awww.b.com www.a_b.c_d a@b a@b.c1 x/y@z.com a@b.c-")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InlineMarkdown::html(c.markdown), c.html);
    }
    EXPECT_EQ(InlineMarkdown::plain(QStringLiteral("**a** [b](https://b.org) ![c](d.png) `e`")), QStringLiteral("a b c e"));
}

// Each family once caught a parser that rescanned the line per delimiter. Four times the text
// must cost about four times the time (sixteen would be quadratic), and 100 KB well under a
// second even unoptimised.
TEST(InlineMarkdown, HostileInputIsLinear)
{
    const std::vector<std::pair<const char *, QString>> units = {
        {"open strong", QStringLiteral("**a")},
        {"mixed marks", QStringLiteral("_*")},
        {"rule of three", QStringLiteral("a**b c* ")},
        {"mismatched", QStringLiteral("*a_ ")},
        {"raw html", QStringLiteral("<div>")},
        {"open brackets", QStringLiteral("[")},
        {"open links", QStringLiteral("[a](")},
        {"bracket pairs", QStringLiteral("[a]")},
        {"nested images", QStringLiteral("![")},
        {"backtick runs", QStringLiteral("`a``b```c")},
        {"long word", QStringLiteral("长")},
        {"urls", QStringLiteral("https://a.org/(")},
        {"strike", QStringLiteral("~~a")},
        {"single tildes", QStringLiteral("~a")},
        {"tildes beside marks", QStringLiteral("~**a~")},
        {"addresses", QStringLiteral("w a.b@c.d ")},
        {"address runs", QStringLiteral("a.b-c_")},
        {"www", QStringLiteral("www.a_")},
        {"cjk beside marks", QStringLiteral("中**，")},
    };
    const auto bestOf = [](const QString &text) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            const ThreadCpuTimer timer;
            const QString html = InlineMarkdown::html(text);
            best = std::min(best, timer.elapsedMicros());
            EXPECT_LT(html.size(), text.size() * 6);
        }
        return best; // microseconds
    };
    for (const auto &[name, unit] : units) {
        SCOPED_TRACE(name);
        const QString small = unit.repeated(int(25000 / unit.size()));
        const QString large = unit.repeated(int(100000 / unit.size()));
        const qint64 smallTime = bestOf(small);
        const qint64 largeTime = bestOf(large);
        EXPECT_LT(largeTime, 10 * smallTime + 250000) << smallTime << " us for 25 KB";
        EXPECT_LT(largeTime, 3000000);
    }
    // A run of thousands of marks on each side nests no tag inside itself.
    const QString deep = QString(3000, u'*') + u'a' + QString(3000, u'*');
    EXPECT_EQ(InlineMarkdown::html(deep).count(QStringLiteral("<b>")), 1);
}

// Sentences as a model writes them in Chinese and English, against a reference renderer with
// the CJK-friendly emphasis rule and GitHub's extensions (fixtures/cjk-emphasis.json, written
// by scripts/markdown-cjk/reference.sh): a CJK character outside a delimiter counts as a space
// or punctuation would, and text without CJK reads as CommonMark has it.
TEST(InlineMarkdown, CjkSentencesAsTheReferenceRendersThem)
{
    QFile file(TestPaths::source(u"tests/Store/fixtures/cjk-emphasis.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto cases = nlohmann::json::parse(file.readAll().toStdString());
    ASSERT_GT(cases.size(), 250u);
    // Where the chat differs on purpose: an address written into Chinese text ends where the
    // Chinese begins and a closing 。 stays outside it (the reference takes the rest of the
    // sentence into the address), and "www." may follow Chinese as "https://" may.
    const std::map<std::string, std::string> deliberate = {
        {"访问https://example.com即可。", "访问<a href=\"https://example.com\">https://example.com</a>即可。"},
        {"下载地址：https://example.com/download。",
         "下载地址：<a href=\"https://example.com/download\">https://example.com/download</a>。"},
        {"官网是www.example.com，欢迎访问。", "官网是<a href=\"http://www.example.com\">www.example.com</a>，欢迎访问。"},
    };
    const auto ours = [](const std::string &markdown) {
        QString html = InlineMarkdown::html(QString::fromStdString(markdown));
        html.replace(u"<b>"_qs, u"<strong>"_qs).replace(u"</b>"_qs, u"</strong>"_qs);
        html.replace(u"<i>"_qs, u"<em>"_qs).replace(u"</i>"_qs, u"</em>"_qs);
        html.replace(u"<s>"_qs, u"<del>"_qs).replace(u"</s>"_qs, u"</del>"_qs);
        return html.toStdString();
    };
    int differing = 0;
    for (const auto &c : cases) {
        const std::string markdown = c.at("markdown"), html = c.at("html");
        SCOPED_TRACE(markdown);
        const auto own = deliberate.find(markdown);
        const std::string expected = own != deliberate.end() ? own->second : html;
        if (ours(markdown) != expected)
            ++differing;
        EXPECT_EQ(ours(markdown), expected);
    }
    EXPECT_EQ(differing, 0);
}
