// The chat's inline Markdown against cmark-gfm, GitHub's renderer (the one the Markdown editor
// previews with), on the cases where the two once differed.
#include "InlineMarkdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// cmark-gfm's HTML of one paragraph, without the paragraph, with the extensions named (none:
// CommonMark).
QString reference(const QString &markdown, std::initializer_list<const char *> extensions = {})
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : extensions)
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html = cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    QString out = QString::fromUtf8(html).trimmed();
    free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    if (out.startsWith(u"<p>"_qs) && out.endsWith(u"</p>"_qs))
        out = out.mid(3, out.size() - 7);
    return out;
}

QString ours(const QString &markdown)
{
    QString html = InlineMarkdown::html(markdown);
    html.replace(u"<b>"_qs, u"<strong>"_qs).replace(u"</b>"_qs, u"</strong>"_qs);
    html.replace(u"<i>"_qs, u"<em>"_qs).replace(u"</i>"_qs, u"</em>"_qs);
    html.replace(u"<s>"_qs, u"<del>"_qs).replace(u"</s>"_qs, u"</del>"_qs);
    return html;
}

} // namespace

// A closing "*" or "**" right after "~" closes as it does in GitHub's Markdown, whose
// strikethrough looks past the tildes beside a run of marks; runs without tildes are as before.
TEST(InlineMarkdownReference, EmphasisBesideTildes)
{
    const char *const cases[] = {
        "**好~**ok", "**hi~**there", "*hi~*there", "**好~**，", "**x~~**y", "a**~x**", "a**~~x~~**",
        "x*~a*", "*a*~b*c*", "~**x**", "a~**b**", "~~**x**~~", "a~~**b**~~c", "**a**~~b~~", "**~a~**b",
        "foo~*bar*", "~~*a*~~", "__a~__b", "_a~_b", "**a~ **b", "a~_b_", "**a**b", "a**b**c", "**a*~",
    };
    for (const char *text : cases) {
        const QString markdown = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(ours(markdown).toStdString(), reference(markdown, {"strikethrough"}).toStdString());
    }
}

// CommonMark's e-mail autolinks: an address in angle brackets takes no backslash escape
// (example 606, where GitHub's extension would link the bare address inside), and what is no
// autolink is text with its escapes.
TEST(InlineMarkdownReference, EmailAutolinks)
{
    const char *const cases[] = {
        "<foo\\+@bar.example.com>", "<foo@bar.example.com>", "<foo+special@Bar.baz-bar0.com>",
        "<foo\\@bar.com>", "<a.b@c>", "<@bar.com>", "<foo@>",
    };
    for (const char *text : cases) {
        const QString markdown = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(ours(markdown).toStdString(), reference(markdown).toStdString());
    }
}

// A link opens the address written: its anchor's target is the reference's (scheme and host
// in any case), and a host that a browser would read as another (a number, hexadecimal parts,
// fewer than four parts, a part with a leading zero, encoded characters) makes no anchor at
// all, so the user is never taken to a host the text does not show.
TEST(InlineMarkdownReference, LinkTargetsAreTheOnesWritten)
{
    struct Case
    {
        const char *markdown;
        const char *html;
    };
    const Case cases[] = {
        {"[银行](http://2130706433/login)", "银行"},
        {"http://2130706433", "http://2130706433"},
        {"<https://0x7f.1/>", "https://0x7f.1/"},
        {"https://1.2/x", "https://1.2/x"},
        {"[x](http://127.1)", "x"},
        {"[x](http://0177.0.0.1/)", "x"},
        {"[x](http://127.0.0.01/)", "x"},
        {"[x](http://2130706433./)", "x"},
        {"[x](http://%31%32%37.0.0.1/)", "x"},
        {"[x](http://user@2130706433/)", "x"},
        {"[x](https://example.com@0x7f000001/)", "x"},
        {"[x](http:2130706433)", "x"},
        {"[x](http:/example.com)", "x"},
        {"[x](http://999.1.1.1/)", "x"},
        {"[x](http://0x/)", "x"},
        {"[x](http://127.0.0.1:8080/a)", "<a href=\"http://127.0.0.1:8080/a\">x</a>"},
        {"[x](HTTPS://Example.COM/A?b=1)", "<a href=\"https://example.com/A?b=1\">x</a>"},
        {"[x](http://1.2.3.4.example.com/)", "<a href=\"http://1.2.3.4.example.com/\">x</a>"},
        {"[x](http://0x7f.example.com/)", "<a href=\"http://0x7f.example.com/\">x</a>"},
        {"<https://255.255.255.255/>", "<a href=\"https://255.255.255.255/\">https://255.255.255.255/</a>"},
        {"[x](mailto:a@b.c)", "<a href=\"mailto:a@b.c\">x</a>"},
    };
    static const QRegularExpression anchor(u"<a href=\"([^\"]*)\">"_qs);
    for (const Case &c : cases) {
        const QString markdown = QString::fromUtf8(c.markdown);
        SCOPED_TRACE(c.markdown);
        const QString html = ours(markdown);
        EXPECT_EQ(html.toStdString(), c.html);
        const auto own = anchor.match(html);
        const QString written = reference(markdown, {"autolink"});
        const auto theirs = anchor.match(written);
        ASSERT_TRUE(theirs.hasMatch());
        if (own.hasMatch()) {
            EXPECT_EQ(own.captured(1).toLower().toStdString(), theirs.captured(1).toLower().toStdString());
        } else {
            // No anchor: the text the reference links, unchanged.
            EXPECT_EQ(html.toStdString(), QString(written).remove(anchor).remove(u"</a>"_qs).toStdString());
        }
    }
    // A name in another script is the host written, in the form the address carries; an IPv6
    // address keeps its brackets (the reference writes them encoded).
    EXPECT_EQ(ours(u"[x](https://例子.中国/)"_qs).toStdString(), "<a href=\"https://xn--fsqu00a.xn--fiqs8s/\">x</a>");
    EXPECT_EQ(ours(u"[x](https://[::1]:8443/)"_qs).toStdString(), "<a href=\"https://[::1]:8443/\">x</a>");
}
