// The chat's Markdown against the CommonMark examples (fixtures/commonmark, from the npm
// package commonmark-spec, CC-BY-SA 4.0) of the sections a chat uses. The chat's grammar
// differs on purpose (every line break shows, no indented code, no lazy continuation, lists
// drawn tight), so not every example can agree; the count is printed, and the examples of
// faults once found must agree.
#include "Markdown.h"
#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

// The ampersand has to be replaced first. Done last, it would also hit the entities just written,
// and a "<" would end as "&amp;lt;" instead of "&lt;".
QString escaped(const QString &text)
{
    QString out = text;
    out.replace(u'&', u"&amp;"_qs).replace(u'<', u"&lt;"_qs).replace(u'>', u"&gt;"_qs).replace(u'"', u"&quot;"_qs);
    return out;
}

// Declared ahead because the two overloads call each other: a quote or list item holds blocks of
// its own.
void render(const std::vector<MDBlock> &blocks, QString &out);

// Appends one block to out as HTML in the shape the CommonMark examples use. Headings, paragraphs
// and list items take their inline HTML from the same MarkdownCache call, so the comparison covers
// both the block parser and the inline styling.
void render(const MDBlock &block, QString &out)
{
    switch (block.kind) {
    case MDBlock::Kind::heading:
        // The level is filled into each tag before the text is joined on, so a "%1" inside a
        // heading is left alone.
        out += u"<h%1>"_qs.arg(block.level) + MarkdownCache::inlineHtml(block.text) + u"</h%1>"_qs.arg(block.level);
        break;
    case MDBlock::Kind::paragraph:
        out += u"<p>"_qs + MarkdownCache::inlineHtml(block.text) + u"</p>"_qs;
        break;
    case MDBlock::Kind::code:
        // Code is only escaped, never styled. The parser gives the text without its last line
        // break, so one is put back, except for an empty block.
        out += u"<pre><code"_qs
               + (block.language.isEmpty() ? QString() : u" class=\"language-"_qs + escaped(block.language) + u'"') + u'>'
               + escaped(block.text) + (block.text.isEmpty() ? QString() : u"\n"_qs) + u"</code></pre>"_qs;
        break;
    case MDBlock::Kind::quote:
        out += u"<blockquote>"_qs;
        render(block.blocks, out);
        out += u"</blockquote>"_qs;
        break;
    case MDBlock::Kind::rule:
        out += u"<hr />"_qs;
        break;
    case MDBlock::Kind::list: {
        // The first item decides for the whole list. Its number still carries the delimiter, which
        // chopped(1) removes: "7." gives 7, and the start attribute is written for any value but
        // 1.
        const bool ordered = !block.items.empty() && block.items.front().number;
        const int start = ordered ? block.items.front().number->chopped(1).toInt() : 1;
        out += ordered ? (start == 1 ? u"<ol>"_qs : u"<ol start=\"%1\">"_qs.arg(start)) : u"<ul>"_qs;
        for (const MDItem &item : block.items) {
            // Item text stands directly in the item with no paragraph around it, since the chat
            // draws its lists tight. An example that expects a loose list therefore differs.
            out += u"<li>"_qs + MarkdownCache::inlineHtml(item.text);
            render(item.children, out);
            out += u"</li>"_qs;
        }
        out += ordered ? u"</ol>"_qs : u"</ul>"_qs;
        break;
    }
    case MDBlock::Kind::table:
        // CommonMark itself has no tables, so an example the chat reads as one disagrees whatever
        // its cells hold.
        out += u"<table></table>"_qs;
        break;
    }
}

void render(const std::vector<MDBlock> &blocks, QString &out)
{
    for (const MDBlock &block : blocks)
        render(block, out);
}

// Line breaks of both kinds read alike, and the line breaks between tags go.
QString normalized(QString html)
{
    html.replace(u"<strong>"_qs, u"<b>"_qs).replace(u"</strong>"_qs, u"</b>"_qs);
    html.replace(u"<em>"_qs, u"<i>"_qs).replace(u"</em>"_qs, u"</i>"_qs);
    // A hard break in the expected HTML, the break inlineHtml writes and a plain line break all
    // become one newline. This has to come before the next step, whose pattern would take a
    // remaining break for an ordinary tag.
    html.replace(u"<br />\n"_qs, u"\n"_qs).replace(u"<br/>"_qs, u"\n"_qs);
    // Drops newlines that touch a tag on either side and keeps those within text. It also applies
    // at the edges of code, so blank lines at the very start or end of a code block are not
    // compared.
    static const QRegularExpression between(u"\\n*(<[^>]*>)\\n*"_qs);
    html.replace(between, u"\\1"_qs);
    return html.trimmed();
}

// The number is the one the example carries in the fixture, not its place in the list. The fixture
// holds only some sections, so examples are looked up by number.
struct Example
{
    int number = 0;
    QString section, markdown, html;
};

QList<Example> examples()
{
    QList<Example> out;
    QFile file(TestPaths::source(u"tests/Chat/fixtures/commonmark/examples.json"));
    // A file that cannot be opened gives an empty list; both tests then stop at an assertion
    // instead of passing with nothing compared.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject o = value.toObject();
        out.append({o.value("example").toInt(), o.value("section").toString(), o.value("markdown").toString(),
                    o.value("html").toString()});
    }
    return out;
}

// Both sides go through normalized, so a difference it evens out never counts as a disagreement.
bool agrees(const Example &example)
{
    QString html;
    render(MarkdownParser::parse(example.markdown), html);
    return normalized(html) == normalized(example.html);
}

} // namespace

TEST(MarkdownCommonMark, ExamplesOfTheChatsSections)
{
    const QList<Example> all = examples();
    // Pins the size of the fixture, so a missing or shortened file fails here and does not just
    // print a lower count.
    ASSERT_EQ(all.size(), 341);
    std::map<QString, std::pair<int, int>> sections;
    int agreeing = 0;
    for (const Example &example : all) {
        // The first example of a section creates its pair as 0 and 0; the binding is a reference,
        // so the increments land in the map.
        auto &[good, total] = sections[example.section];
        ++total;
        if (agrees(example)) {
            ++good;
            ++agreeing;
        }
    }
    std::cout << "CommonMark examples rendered as CommonMark has them: " << agreeing << " of " << all.size() << "\n";

    for (const auto &[section, counts] : sections)
        std::cout << "  " << section.toStdString() << ": " << counts.first << " of " << counts.second << "\n";

    // A fence's text with a backtick is a code span; "### ###" is an empty heading; £ is
    // punctuation beside "*"; another bullet or delimiter begins a new list.
    for (int number : {79, 138, 145, 301, 302, 354}) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const Example &e) { return e.number == number; });
        // Must stop the test, since found is dereferenced below.
        ASSERT_NE(found, all.end());
        // Rendered a second time for the failure message only, as agrees keeps its HTML to itself.
        // The message shows it before normalizing.
        QString html;
        render(MarkdownParser::parse(found->markdown), html);
        EXPECT_TRUE(agrees(*found)) << number << ": " << found->markdown.toStdString() << " → " << html.toStdString();
    }
}

// The examples that agree stay agreeing: a change to the grammar may win examples, never lose one.
TEST(MarkdownCommonMark, NoAgreeingExampleIsLost)
{
    const QList<Example> all = examples();
    // A floor, not the full picture: an example outside this list may begin to agree without any
    // failure here, and it is guarded only once its number is added.
    const std::vector<int> agreeing = {
        12, 13, 14, 15, 16, 17, 19, 20, 43, 44, 45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58, 62, 63, 64, 65, 66,
        67, 68, 71, 72, 73, 74, 75, 76, 77, 78, 79, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
        132, 133, 135, 136, 138, 139, 140, 142, 143, 144, 145, 146, 147, 219, 220, 221, 222, 223, 224, 226, 227, 228,
        229, 230, 234, 235, 237, 239, 240, 241, 242, 243, 244, 245, 246, 248, 249, 260, 261, 265, 266, 267, 268, 269,
        275, 279, 281, 282, 283, 284, 285, 291, 294, 296, 301, 302, 303, 305, 322, 323, 328, 329, 330, 331, 332, 333,
        334, 338, 339, 340, 341, 342, 343, 345, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360,
        361, 362, 363, 364, 365, 366, 367, 368, 370, 371, 372, 374, 375, 376, 377, 378, 379, 380, 381, 382, 383, 384,
        385, 386, 387, 388, 390, 391, 392, 393, 394, 395, 396, 397, 398, 399, 400, 401, 402, 403, 405, 406, 410, 411,
        412, 413, 414, 415, 416, 420, 421, 423, 424, 428, 429, 430, 431, 434, 435, 436, 437, 438, 439, 440, 441, 442,
        443, 444, 445, 446, 447, 448, 449, 450, 451, 452, 453, 454, 455, 456, 457, 458, 459, 460, 462, 467, 469, 470,
        471, 472, 478, 479, 480, 481};
    for (int number : agreeing) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const Example &e) { return e.number == number; });
        // A number the fixture does not have ends the test here, before the end iterator could be
        // dereferenced.
        ASSERT_NE(found, all.end());
        QString html;
        render(MarkdownParser::parse(found->markdown), html);
        EXPECT_TRUE(agrees(*found)) << number << ": " << found->markdown.toStdString() << " → " << html.toStdString();
    }
}
