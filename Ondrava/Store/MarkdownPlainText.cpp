/*
 * Renders a Markdown reply in two passes: pieces of a paragraph or code block that the parser cut
 * are first put back together, then the resulting blocks are turned into text and joined by one or
 * two line breaks. Quotes and list items are walked by blockText and joinedNested calling each
 * other, with two more spaces of indent per list level. Blank lines between top-level blocks are
 * read back from the source through the block offsets; nested blocks carry no offset, so their
 * spacing goes by kind.
 */
#include "MarkdownPlainText.h"

#include "HorizontalSpace.h"
#include "InlineMarkdown.h"
#include "MarkdownBlocks.h"

#include <QStringList>

namespace {

// Nested blocks in a quote or item lose their blank lines to the parser; two paragraphs in a
// row can only have had one between them.
QString joinedNested(const std::vector<MDBlock> &blocks, const QString &indent);

QString itemMarker(const MDItem &item)
{
    // The box wins over the number: a numbered task item shows only its box.
    if (item.task)
        return *item.task ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
    return item.number ? *item.number + u' ' : QStringLiteral("• ");
}

// One block's lines, each after `indent`; empty for a block that shows nothing (a rule).
QString blockText(const MDBlock &block, const QString &indent)
{
    switch (block.kind) {
    case MDBlock::Kind::heading:
    case MDBlock::Kind::paragraph: {
        // Inline marks go before the split, while the text is whole, so a mark that spans a line
        // break is still seen as a pair.
        QStringList lines = InlineMarkdown::plain(block.text).split(u'\n');
        for (QString &line : lines)
            line.prepend(indent);
        return lines.join(u'\n');
    }
    case MDBlock::Kind::code:
        // `indent` is left out on purpose of keeping the lines verbatim: code inside a list item
        // starts at its own column.
        return block.text;
    case MDBlock::Kind::quote:
        return joinedNested(block.blocks, indent);
    case MDBlock::Kind::rule:
        return {};
    case MDBlock::Kind::list: {
        QStringList lines;
        for (const MDItem &item : block.items) {
            lines << indent + itemMarker(item) + InlineMarkdown::plain(item.text);
            const QString children = joinedNested(item.children, indent + QStringLiteral("  "));
            if (!children.isEmpty())
                lines << children;
        }
        return lines.join(u'\n');
    }
    case MDBlock::Kind::table: {
        QStringList lines;
        const auto row = [&](const QStringList &cells) {
            QStringList shown;
            for (const QString &cell : cells)
                shown << InlineMarkdown::plain(cell);
            lines << indent + shown.join(u'\t');
        };
        row(block.table.header);
        for (const QStringList &cells : block.table.rows)
            row(cells);
        return lines.join(u'\n');
    }
    }
    return {};
}

QString joinedNested(const std::vector<MDBlock> &blocks, const QString &indent)
{
    QString out;
    const MDBlock *previous = nullptr;
    for (const MDBlock &block : blocks) {
        const QString text = blockText(block, indent);
        // A skipped block does not become `previous`, so two paragraphs with a rule between them
        // still get a blank line. An empty code block is kept and takes up a line.
        if (text.isEmpty() && block.kind != MDBlock::Kind::code)
            continue;
        if (previous)
            out += previous->kind == MDBlock::Kind::paragraph && block.kind == MDBlock::Kind::paragraph
                ? QStringLiteral("\n\n")
                : QStringLiteral("\n");
        out += text;
        previous = &block;
    }
    return out;
}

// True when the line before the one that starts at `offset` holds nothing but space.
bool blankLineBefore(const QString &text, qsizetype offset)
{
    qsizetype end = offset;
    // Steps back over one line ending, "\n", "\r\n" or "\r". In "a\n \nb" with offset 4, `end`
    // becomes 3 and `begin` 2, which leaves the single space to test.
    if (end > 0 && text[end - 1] == u'\n')
        --end;
    if (end > 0 && text[end - 1] == u'\r')
        --end;
    if (end == offset || end == 0)
        return false;
    qsizetype begin = end;
    while (begin > 0 && text[begin - 1] != u'\n' && text[begin - 1] != u'\r')
        --begin;
    return isHorizontalSpaceOnly(QStringView(text).sliced(begin, end - begin));
}

} // namespace

QString markdownPlainText(const QString &markdown)
{
    // A later piece of a long paragraph or code block goes on the block before, whole.
    std::vector<std::pair<qsizetype, MDBlock>> blocks;
    for (MarkdownParser::TopBlock &top : MarkdownParser::parseTop(markdown)) {
        MDBlock *before = blocks.empty() ? nullptr : &blocks.back().second;
        if (before && (top.continuesParagraph || top.continuesCode)) {
            // Joined before rendering, because a cut may fall inside an open inline mark when the
            // piece offered no better place.
            before->text += MarkdownParser::joinText(top.resume.join) + top.block.text;
        } else {
            blocks.emplace_back(top.offset, std::move(top.block));
        }
    }
    QString out;
    bool blankPending = false;
    for (const auto &[offset, block] : blocks) {
        // Stays set across blocks that show nothing: in "a\n\n---\nb" the blank line before the
        // rule still separates "a" from "b".
        if (!out.isEmpty() && blankLineBefore(markdown, offset))
            blankPending = true;
        const QString text = blockText(block, QString());
        if (text.isEmpty() && block.kind != MDBlock::Kind::code)
            continue;
        if (!out.isEmpty())
            out += blankPending ? QStringLiteral("\n\n") : QStringLiteral("\n");
        blankPending = false;
        out += text;
    }
    return out.trimmed();
}
