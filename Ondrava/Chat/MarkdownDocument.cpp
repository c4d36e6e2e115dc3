#include "MarkdownDocument.h"

#include "MarkdownPlainText.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

namespace {

using MarkdownParser::Cut;
using MarkdownParser::Join;

// How a row meets the row above it: on a line of its own, after a space, inside a word.
int joinOf(Join join)
{
    switch (join) {
    case Join::lineBreak: return MarkdownDocument::OwnLine;
    case Join::space: return MarkdownDocument::AfterSpace;
    case Join::word: return MarkdownDocument::InsideWord;
    }
    return MarkdownDocument::OwnLine;
}

// A row that is one part of a longer block: 0 the block whole, 1 its first part, 2 a middle
// one, 3 its last.
int partByEnds(bool first, bool last)
{
    return first ? (last ? 0 : 1) : (last ? 3 : 2);
}

int partOf(qsizetype index, qsizetype count)
{
    return partByEnds(index == 0, index >= count - 1);
}

bool isFirstPart(int part)
{
    return part <= 1;
}

struct Flattener
{
    QList<MarkdownDocument::Row> rows;
    bool hasPrevious = false; // rows of earlier blocks come before these
    // The rich text of the texts the last layout of these blocks styled: a growing block
    // keeps its earlier slices, so only its last slice is styled again.
    const MarkdownDocument::Styled *before = nullptr;
    MarkdownDocument::Styled *styled = nullptr;

    QString html(const QString &text)
    {
        if (!styled)
            return MarkdownCache::inlineHtml(text);
        QString out;
        if (auto it = before ? before->constFind(text) : MarkdownDocument::Styled::const_iterator();
            before && it != before->cend())
            out = *it;
        else
            out = MarkdownCache::inlineHtml(text);
        styled->insert(text, out);
        return out;
    }

    void blocks(const std::vector<MDBlock> &list, int indent, int quote, int spacing)
    {
        bool first = true;
        for (const MDBlock &block : list) {
            add(block, indent, quote, first ? -1 : spacing);
            first = false;
        }
    }

    void push(MarkdownDocument::Row row, int spacing)
    {
        // -1: the first row of a nested group keeps the spacing its parent chose.
        row.spacing = spacing < 0 ? (rows.isEmpty() ? 0 : rows.back().spacing) : spacing;
        if (rows.isEmpty() && !hasPrevious)
            row.spacing = 0;
        rows << row;
    }

    // A long text as one row and continuation rows right below it, each going on the line of
    // the one above where the text has no line break.
    void pushText(MarkdownDocument::Row row, const QString &text, int spacing)
    {
        const std::vector<Cut> cuts = MarkdownParser::textCuts(text);
        const qsizetype count = qsizetype(cuts.size()) + 1;
        qsizetype start = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype end = i < count - 1 ? cuts[size_t(i)].end : text.size();
            row.html = html(count == 1 ? text : text.mid(start, end - start));
            row.part = partOf(i, count);
            row.join = i == 0 ? MarkdownDocument::OwnLine : joinOf(cuts[size_t(i - 1)].join);
            push(row, i == 0 ? spacing : 0);
            if (row.kind == u"item") {
                row.markerKind = QStringLiteral("continuation");
                row.marker.clear();
                row.checked = false;
            }
            if (i < count - 1)
                start = cuts[size_t(i)].next;
        }
    }

    void add(const MDBlock &block, int indent, int quote, int spacing)
    {
        MarkdownDocument::Row row;
        row.indent = indent;
        row.quote = quote;
        switch (block.kind) {
        case MDBlock::Kind::heading:
            row.kind = QStringLiteral("heading");
            row.level = block.level;
            pushText(row, block.text, spacing);
            break;
        case MDBlock::Kind::paragraph:
            row.kind = QStringLiteral("paragraph");
            pushText(row, block.text, spacing);
            break;
        case MDBlock::Kind::code: {
            row.kind = QStringLiteral("code");
            const std::vector<Cut> cuts = MarkdownParser::codeCuts(block.text);
            const qsizetype count = qsizetype(cuts.size()) + 1;
            qsizetype start = 0;
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype end = i < count - 1 ? cuts[size_t(i)].end : block.text.size();
                row.html = count == 1 ? block.text : block.text.mid(start, end - start);
                row.part = partOf(i, count);
                row.join = i == 0 ? MarkdownDocument::OwnLine : joinOf(cuts[size_t(i - 1)].join);
                push(row, i == 0 ? spacing : 0);
                if (i < count - 1)
                    start = cuts[size_t(i)].next;
            }
            break;
        }
        case MDBlock::Kind::rule:
            row.kind = QStringLiteral("rule");
            push(row, spacing);
            break;
        case MDBlock::Kind::quote: {
            const qsizetype before = rows.size();
            blocks(block.blocks, indent, quote + 1, 8);
            if (rows.size() > before && spacing >= 0)
                rows[before].spacing = before == 0 && !hasPrevious ? 0 : spacing;
            break;
        }
        case MDBlock::Kind::list: {
            bool first = true;
            for (const MDItem &item : block.items) {
                this->item(item, indent, quote, first ? spacing : 6);
                first = false;
            }
            break;
        }
        case MDBlock::Kind::table: {
            row.kind = QStringLiteral("table");
            row.header = block.table.header;
            for (MDAlign a : block.table.align)
                row.align << int(a);
            const auto parts = MarkdownParser::splitTable(qsizetype(block.table.rows.size()), row.header.size());
            for (size_t part = 0; part < parts.size(); ++part) {
                // Each part's cells in one string and two lists, each allocated once.
                qsizetype chars = 0;
                qsizetype count = 0;
                for (qsizetype r = parts[part].first; r < parts[part].second; ++r) {
                    for (const QString &cell : block.table.rows[size_t(r)])
                        chars += cell.size();
                    count += block.table.rows[size_t(r)].size();
                }
                row.cells = QString();
                row.cells.reserve(chars);
                row.cellEnds = QList<int>();
                row.cellEnds.reserve(count);
                row.rowEnds = QList<int>();
                row.rowEnds.reserve(parts[part].second - parts[part].first);
                for (qsizetype r = parts[part].first; r < parts[part].second; ++r) {
                    for (const QString &cell : block.table.rows[size_t(r)]) {
                        row.cells += cell;
                        row.cellEnds << int(row.cells.size());
                    }
                    row.rowEnds << int(row.cellEnds.size());
                }
                row.part = partOf(qsizetype(part), qsizetype(parts.size()));
                push(row, part == 0 ? spacing : 0);
            }
            break;
        }
        }
    }

    void item(const MDItem &item, int indent, int quote, int spacing)
    {
        MarkdownDocument::Row row;
        row.kind = QStringLiteral("item");
        row.indent = indent;
        row.quote = quote;
        if (item.task) {
            row.markerKind = QStringLiteral("task");
            row.checked = *item.task;
            row.markerWidth = 22;
        } else if (item.number) {
            row.markerKind = QStringLiteral("number");
            row.marker = *item.number;
            row.markerWidth = item.number->size() < 3 ? 20 : 30;
        } else {
            static const QString bullets[3] = {QStringLiteral("•"), QStringLiteral("◦"), QStringLiteral("▪︎")};
            row.markerKind = QStringLiteral("bullet");
            row.marker = bullets[indent % 3];
            row.markerWidth = 16;
        }
        pushText(row, item.text, spacing);
        if (!item.children.empty())
            blocks(item.children, indent + 1, quote, 6);
    }
};

} // namespace

MarkdownDocument::MarkdownDocument(QObject *parent)
    : QAbstractListModel(parent)
{
}

QList<MarkdownDocument::Row> MarkdownDocument::layout(const std::vector<MDBlock> &blocks)
{
    Flattener f;
    f.blocks(blocks, 0, 0, 8);
    linkParts(f.rows, 0, nullptr);
    return f.rows;
}

MarkdownDocument::Layout MarkdownDocument::layoutFrom(const QString &text, qsizetype from, qsizetype firstRow, size_t blocksBefore,
                                                     const Styled *styledBefore, int resumeListBase,
                                                     const MarkdownParser::TableResume *resumeTable,
                                                     const MarkdownParser::BlockResume *resumeBlock)
{
    Layout out;
    Flattener f;
    f.hasPrevious = firstRow > 0;
    f.before = styledBefore;
    f.styled = &out.styled;
    // The last row of the part of a table, paragraph or code block laid out last here, which a
    // later part follows.
    qsizetype partRow = -1;
    for (MarkdownParser::TopBlock &top :
         MarkdownParser::parseTop(text, from, resumeListBase, resumeTable, resumeBlock)) {
        const bool piece = top.continuesTable || top.continuesParagraph || top.continuesCode;
        out.tops.push_back({top.offset, firstRow + f.rows.size(), top.continuesList ? top.listBase : -1,
                            top.continuesTable ? std::optional(top.table) : std::nullopt, top.resume, top.lineStart});
        // A later item of a list keeps the spacing between items; a later part of a table, or
        // piece of a paragraph or code block, joins the part above.
        const int spacing = blocksBefore + out.tops.size() == 1 ? -1 : top.continuesList ? 6 : piece ? 0 : 8;
        const qsizetype row = f.rows.size();
        f.add(top.block, 0, 0, spacing);
        const bool parted = top.block.kind == MDBlock::Kind::table || top.block.kind == MDBlock::Kind::paragraph
                            || top.block.kind == MDBlock::Kind::code;
        if (!parted || f.rows.size() == row) {
            partRow = -1;
            continue;
        }
        if (piece) {
            // The part before is no longer the last; this one goes on from it.
            if (partRow >= 0)
                f.rows[partRow].part = partByEnds(isFirstPart(f.rows[partRow].part), false);
            Row &first = f.rows[row];
            first.part = partByEnds(false, first.part == 0 || first.part == 3);
            if (top.continuesParagraph || top.continuesCode)
                first.join = joinOf(top.resume.join);
        }
        partRow = f.rows.size() - 1;
    }
    out.rows = std::move(f.rows);
    return out;
}

namespace {

// The last long text laid out, kept so that the finished reply's new row takes over what the
// streaming row already built instead of laying it out again. While its document lives only
// the document is named; what it shows is copied when its text is replaced or it goes.
constexpr qsizetype kRememberFrom = 16 * 1024;

struct Recent
{
    QString text;
    MarkdownDocument::Layout layout;
    const MarkdownDocument *live = nullptr;
};

Recent &recent()
{
    static Recent last;
    return last;
}

QFuture<MarkdownDocument::Layout> layOutInPool(const QString &text, const MarkdownDocument::Styled &styled)
{
    auto promise = std::make_shared<QPromise<MarkdownDocument::Layout>>();
    QFuture<MarkdownDocument::Layout> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, text, styled] {
        promise->addResult(MarkdownDocument::layoutFrom(text, 0, 0, 0, &styled));
        promise->finish();
    });
    return future;
}

} // namespace

MarkdownChunks *MarkdownDocument::chunks()
{
    if (!m_chunks)
        m_chunks = new MarkdownChunks(this);
    return m_chunks;
}

MarkdownDocument::~MarkdownDocument()
{
    remember();
}

// Copies what this document shows into `recent()` if it is the one named there.
void MarkdownDocument::remember()
{
    Recent &last = recent();
    if (last.live != this)
        return;
    last.live = nullptr;
    if (m_extendsLaidOut && m_laidOutSize == m_text.size())
        last = {m_text, {m_rows, m_tops, {}}, nullptr};
}

bool MarkdownDocument::sharesStart(const QString &text, qsizetype length) const
{
    return length >= 0 && text.size() >= length && m_text.size() >= length
        && QStringView(text).first(length) == QStringView(m_text).first(length);
}

void MarkdownDocument::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_extendsLaidOut = m_extendsLaidOut && sharesStart(text, m_laidOutSize);
    const bool extendsJob = m_jobSize >= 0 && sharesStart(text, m_jobSize);
    if (!m_extendsLaidOut)
        remember();
    m_text = text;
    if (m_jobSize >= 0 && !extendsJob) {
        m_jobSize = -1;
        ++m_generation;
    }
    update();
    emit textChanged();
}

void MarkdownDocument::append(const QString &delta)
{
    if (delta.isEmpty())
        return;
    m_text += delta;
    update();
    emit textChanged();
}

void MarkdownDocument::update()
{
    // The text grows past what is being laid out elsewhere: that layout lands first.
    if (m_jobSize >= 0)
        return;
    const QString &text = m_text;
    // While a reply grows, every block but the last two is final: parse and lay out only those.
    size_t keep = 0;
    if (m_tops.size() >= 2 && m_extendsLaidOut && !(m_laidOutSize > 0 && text[m_laidOutSize - 1] == u'\r'))
        keep = settledBefore(m_tops.size() - 2);
    if (keep == 0) {
        const Recent &last = recent();
        const bool liveMatch = last.live && last.live != this && last.live->m_extendsLaidOut
            && last.live->m_laidOutSize == text.size() && last.live->m_text == text;
        if (text.size() >= kRememberFrom && (liveMatch || last.text == text)) {
            const QList<Row> rows = liveMatch ? last.live->m_rows : last.layout.rows;
            m_tops = liveMatch ? last.live->m_tops : last.layout.tops;
            m_styled.clear();
            m_laidOutSize = text.size();
            m_extendsLaidOut = true;
            applyRows(rows, 0);
            return;
        }
        if (text.size() > layoutElsewhereFrom) {
            layOutElsewhere();
            return;
        }
    }
    const qsizetype from = keep > 0 ? m_tops[keep].offset : 0;
    const qsizetype firstRow = keep > 0 ? m_tops[keep].firstRow : 0;
    const MarkdownParser::TableResume *resumeTable = keep > 0 && m_tops[keep].resumeTable ? &*m_tops[keep].resumeTable : nullptr;
    const MarkdownParser::BlockResume *resumeBlock =
        keep > 0 && m_tops[keep].resume.kind != MarkdownParser::BlockResume::Kind::none ? &m_tops[keep].resume : nullptr;
    Layout tail = layoutFrom(text, from, firstRow, keep, &m_styled, keep > 0 ? m_tops[keep].resumeListBase : -1, resumeTable,
                             resumeBlock);
    m_styled = std::move(tail.styled);
    m_tops.resize(keep);
    m_tops.insert(m_tops.end(), tail.tops.begin(), tail.tops.end());
    m_laidOutSize = text.size();
    m_extendsLaidOut = true;
    applyRows(tail.rows, firstRow);
    if (text.size() >= kRememberFrom)
        recent().live = this;
}

// The first of the blocks laid out again, from `keep` or before. A line a table's delimiter
// row follows becomes that table's header: when the line `keep` begins in (or the one before,
// where it begins a line) has a cell divider and the next line may be such a row, that line is
// laid out again too. Looks only at the lines about `keep`.
size_t MarkdownDocument::settledBefore(size_t keep) const
{
    const QString &text = m_text;
    const auto lineBreak = [&](qsizetype at) { return text[at] == u'\n' || text[at] == u'\r'; };
    const Top &top = m_tops[keep];
    // The line that may be a header ends at `lineEnd`; the next begins at `next`.
    qsizetype lineEnd = top.offset;
    size_t holding = keep;
    if (top.offset > top.lineStart) {
        while (lineEnd < text.size() && !lineBreak(lineEnd))
            ++lineEnd;
        if (lineEnd >= text.size())
            return keep;
    } else {
        if (top.offset == 0 || keep == 0)
            return keep;
        --lineEnd;
        if (lineEnd > 0 && text[lineEnd] == u'\n' && text[lineEnd - 1] == u'\r')
            --lineEnd;
        holding = keep - 1;
    }
    qsizetype next = lineEnd + (text.mid(lineEnd, 2) == QLatin1String("\r\n") ? 2 : 1);
    bool divides = false;
    for (; next < text.size() && !lineBreak(next); ++next) {
        const QChar c = text[next];
        if (c != u'|' && c != u':' && c != u'-' && c != u' ' && c != u'\t')
            return keep;
        divides = divides || (c != u' ' && c != u'\t');
    }
    if (!divides)
        return keep;
    while (holding > 0 && m_tops[holding].offset > m_tops[holding].lineStart)
        --holding;
    const qsizetype lineStart = std::min(m_tops[holding].lineStart, lineEnd);
    if (!QStringView(text).sliced(lineStart, lineEnd - lineStart).contains(u'|'))
        return keep;
    return holding;
}

void MarkdownDocument::layOutElsewhere()
{
    m_jobSize = m_text.size();
    const quint64 generation = ++m_generation;
    auto *watcher = new QFutureWatcher<Layout>(this);
    connect(watcher, &QFutureWatcher<Layout>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            land(watcher->result());
    });
    // The job's copy shares the text until the next append.
    watcher->setFuture(layOutInPool(m_text, m_styled));
}

// The text still begins with what was laid out elsewhere: a change that did not was a new
// generation.
void MarkdownDocument::land(const Layout &layout)
{
    m_laidOutSize = m_jobSize;
    m_extendsLaidOut = true;
    m_jobSize = -1;
    m_tops = layout.tops;
    m_styled = layout.styled;
    applyRows(layout.rows, 0);
    if (m_laidOutSize >= kRememberFrom)
        recent().live = this;
    if (m_text.size() != m_laidOutSize)
        update();
}

namespace {

// The one-line width of a cell's text in the face the view draws it in: the theme's body and
// its medium weight for the header, 15 px; bold and code spans in their own face, so that a
// cell is rather too wide than wrapped. On the GUI thread only: fonts are kept per thread.
qreal cellWidth(QStringView cell, bool header)
{
    struct Metrics
    {
        QFontMetricsF body, medium, bold, mono;
    };
    // Kept for the process: destroyed after the application, fonts would be let go too late.
    static const Metrics &metrics = *[] {
        QFont body = QGuiApplication::font();
        body.setPixelSize(15);
        QFont medium = body;
        medium.setWeight(QFont::Medium);
        QFont bold = body;
        bold.setWeight(QFont::Bold);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(15);
        return new Metrics{QFontMetricsF(body), QFontMetricsF(medium), QFontMetricsF(bold), QFontMetricsF(mono)};
    }();
    // The last parts of a table streaming in are measured again at every delta: a few hundred
    // cells. Room for every cell of a long table would hold a few megabytes.
    static QCache<QString, qreal> known(2048);
    QString key;
    key.reserve(cell.size() + 1);
    key.append(header ? u'h' : u'b').append(cell);
    if (const qreal *hit = known.object(key))
        return *hit;
    const QString plain = markdownPlainText(cell.toString());
    const bool strong = cell.contains(u"**") || cell.contains(u"__");
    qreal width = (strong ? metrics.bold : header ? metrics.medium : metrics.body).horizontalAdvance(plain);
    if (cell.contains(u'`'))
        width = std::max(width, metrics.mono.horizontalAdvance(plain));
    width = std::ceil(width) + 1;
    known.insert(key, new qreal(width));
    return width;
}

} // namespace

void MarkdownDocument::linkParts(QList<Row> &rows, qsizetype base, const Row *above)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        if (row.kind != u"table" && row.kind != u"code")
            continue;
        // The parts of one block follow each other: a first part (1), middle ones (2), a last
        // (3); a block of one part is 0.
        const Row *before = i > 0 ? &rows.at(i - 1) : above;
        const bool continues = (row.part == 2 || row.part == 3) && before && before->kind == row.kind
                               && (before->part == 1 || before->part == 2);
        row.firstPart = continues ? before->firstPart : int(base + i);
        if (row.kind == u"code") {
            // The longest line in this part and the block's parts before it, in characters.
            qsizetype longest = 0;
            for (qsizetype at = 0; at <= row.html.size();) {
                qsizetype end = row.html.indexOf(u'\n', at);
                if (end < 0)
                    end = row.html.size();
                longest = std::max(longest, end - at);
                at = end + 1;
            }
            const qreal above = continues && !before->widest.isEmpty() ? before->widest.first() : 0;
            row.widest = {std::max(above, qreal(longest))};
            continue;
        }
        const qsizetype columns = row.header.size();
        if (row.naturals.size() != columns + row.cellEnds.size()) {
            row.naturals = QList<qreal>();
            row.naturals.reserve(columns + row.cellEnds.size());
            for (const QString &cell : std::as_const(row.header))
                row.naturals << cellWidth(cell, true);
            for (qsizetype c = 0; c < row.cellEnds.size(); ++c)
                row.naturals << cellWidth(row.cell(c), false);
        }
        row.widest = continues ? before->widest : QList<qreal>();
        const auto widen = [&row](qsizetype from, qsizetype count) {
            if (row.widest.size() < count)
                row.widest.resize(count, 0);
            for (qsizetype c = 0; c < count; ++c)
                row.widest[c] = std::max(row.widest[c], row.naturals.at(from + c));
        };
        widen(0, columns);
        for (qsizetype r = 0; r < row.tableRowCount(); ++r)
            widen(columns + row.rowBegin(r), row.rowEnd(r) - row.rowBegin(r));
    }
}

// The lines each of a table part's rows takes at its table's widths (the header only in a
// first part).
QVariantList MarkdownDocument::linesOf(const Row &row) const
{
    const QVariantList widths = m_tableWidths.value(row.firstPart);
    const qsizetype columns = row.header.size();
    QVariantList lines;
    // Table row t: the header for 0, else body row t - 1; where its widths begin, and how many.
    for (qsizetype t = row.part <= 1 ? 0 : 1; t <= row.tableRowCount(); ++t) {
        const qsizetype from = t == 0 ? 0 : columns + row.rowBegin(t - 1);
        const qsizetype count = t == 0 ? columns : row.rowEnd(t - 1) - row.rowBegin(t - 1);
        int most = 1;
        for (qsizetype c = 0; c < count && c < widths.size() && from + c < row.naturals.size(); ++c)
            most = std::max(most, int(std::ceil(row.naturals.at(from + c) / std::max<qreal>(1, widths[c].toReal()))));
        lines << most;
    }
    return lines;
}

void MarkdownDocument::applyRows(const QList<Row> &laidOut, qsizetype firstRow)
{
    QList<Row> next = laidOut;
    firstRow = std::min(firstRow, m_rows.size());
    linkParts(next, firstRow, firstRow > 0 ? &m_rows.at(firstRow - 1) : nullptr);
    const qsizetype total = firstRow + next.size();
    if (total < m_shown) {
        beginRemoveRows({}, int(total), int(m_shown - 1));
        m_shown = total;
        m_rows.resize(total);
        endRemoveRows();
    }
    m_rows.resize(std::min(m_rows.size(), total));
    // Where the text of a row that changed or went ends is not known any more.
    QList<int> untold;
    for (auto it = m_tails.begin(); it != m_tails.end();) {
        if (it.key() >= m_rows.size()) {
            untold << it.key();
            it = m_tails.erase(it);
        } else {
            ++it;
        }
    }
    for (qsizetype i = firstRow; i < m_rows.size(); ++i) {
        if (!(m_rows.at(i) == next.at(i - firstRow))) {
            // Its text ends elsewhere only where what it shows changed.
            const Row &was = m_rows.at(i);
            const Row &now = next.at(i - firstRow);
            const bool moved = was.html != now.html || was.kind != now.kind || was.level != now.level
                               || was.indent != now.indent || was.quote != now.quote || was.markerWidth != now.markerWidth
                               || was.join != now.join;
            m_rows[i] = next[i - firstRow];
            if (moved && m_tails.remove(int(i)))
                untold << int(i);
            if (i < m_shown)
                emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    for (const int row : std::as_const(untold))
        emit tailChanged(row);
    for (qsizetype i = m_rows.size(); i < total; ++i)
        m_rows << next[i - firstRow];

    // A table's columns are as wide in every part, and a code block's parts as wide as its
    // longest line: a part that came now may widen the parts before it, which are told, once per
    // change of the widths.
    const QHash<int, QVariantList> widthsBefore = m_tableWidths;
    const QHash<int, int> columnsBefore = m_codeColumns;
    const auto forgetFrom = [firstRow](auto &hash) {
        for (auto it = hash.begin(); it != hash.end();)
            it = it.key() >= firstRow ? hash.erase(it) : std::next(it);
    };
    forgetFrom(m_tableWidths);
    forgetFrom(m_codeColumns);
    for (qsizetype i = firstRow; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        const bool last = i + 1 == m_rows.size() || m_rows.at(i + 1).firstPart != row.firstPart
                          || m_rows.at(i + 1).kind != row.kind;
        if ((row.kind != u"table" && row.kind != u"code") || !last)
            continue;
        bool changed = false;
        if (row.kind == u"code") {
            const int columns = row.widest.isEmpty() ? 0 : int(row.widest.first());
            m_codeColumns.insert(row.firstPart, columns);
            changed = columnsBefore.value(row.firstPart, -1) != columns;
        } else {
            QVariantList widths;
            for (const qreal w : row.widest)
                widths << std::min(tableCellCap, w);
            m_tableWidths.insert(row.firstPart, widths);
            const auto before = widthsBefore.constFind(row.firstPart);
            changed = before == widthsBefore.cend() || *before != widths;
        }
        const qsizetype to = std::min(i, m_shown - 1);
        if (changed && row.firstPart <= to) {
            emit dataChanged(index(row.firstPart), index(int(to)),
                             row.kind == u"code" ? QList<int>{ColumnsRole} : QList<int>{WidthsRole, LinesRole});
        }
    }
    showMore();
}

// Each new row builds its view at once; many of them arrive in batches of a few milliseconds,
// one batch per turn of the event loop, so input and drawing go on in between. The count
// bound holds for a view that attaches only after the text was set.
void MarkdownDocument::showMore()
{
    constexpr qint64 budgetMs = 8;
    constexpr int rowsPerTurn = 24;
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; m_shown < m_rows.size() && n < rowsPerTurn && timer.elapsed() < budgetMs; ++n) {
        beginInsertRows({}, int(m_shown), int(m_shown));
        ++m_shown;
        endInsertRows();
    }
    if (m_shown < m_rows.size() && !m_moreQueued) {
        m_moreQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_moreQueued = false;
            showMore();
        });
    }
}

namespace {

// Code spans in the face and on the ground of code blocks, as the view gets them (the rows keep
// the short tag: slices are cut by the length of their rich text); a grey that shows on light
// and dark alike, since rich text keeps no link to the theme.
QString styledCode(const QString &html)
{
    if (!html.contains(u"<code>"))
        return html;
    QString out = html;
    out.replace(QStringLiteral("<code>"),
                QStringLiteral("<code style=\"font-family:monospace;background-color:rgba(128,128,128,0.18)\">"));
    return out;
}

// A table row's cells as the view shows them.
template <typename Cells>
QStringList styledCells(qsizetype count, const Cells &cellAt)
{
    QStringList out;
    out.reserve(count);
    for (qsizetype c = 0; c < count; ++c)
        out << styledCode(MarkdownCache::inlineHtml(cellAt(c)));
    return out;
}

} // namespace

qreal MarkdownDocument::rowInset(int quote, int indent, qreal width)
{
    const auto levels = [](int count, qreal step) {
        constexpr int spread = 4;
        return count <= spread ? count * step : spread * step + (count - spread) * 4.0;
    };
    return std::min(levels(quote, 16) + levels(indent, 20), std::floor(std::max<qreal>(0, width) * 0.4));
}

void MarkdownDocument::setTail(int row, const Tail &tail)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const auto known = m_tails.constFind(row);
    if (known != m_tails.cend() && *known == tail)
        return;
    m_tails.insert(row, tail);
    emit tailChanged(row);
}

std::optional<MarkdownDocument::Tail> MarkdownDocument::tail(int row) const
{
    const auto known = m_tails.constFind(row);
    return known == m_tails.cend() ? std::nullopt : std::optional(*known);
}

int MarkdownDocument::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant MarkdownDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case KindRole: return r.kind;
    case HtmlRole: return r.kind == u"code" ? r.html : styledCode(r.html);
    case LevelRole: return r.level;
    case IndentRole: return r.indent;
    case QuoteRole: return r.quote;
    case MarkerRole: return r.marker;
    case MarkerKindRole: return r.markerKind;
    case MarkerWidthRole: return r.markerWidth;
    case CheckedRole: return r.checked;
    case HeaderRole: return styledCells(r.header.size(), [&r](qsizetype c) { return r.header.at(c); });
    case RowsRole: {
        QVariantList rows;
        rows.reserve(r.tableRowCount());
        for (qsizetype t = 0; t < r.tableRowCount(); ++t) {
            const qsizetype first = r.rowBegin(t);
            rows << QVariant(styledCells(r.rowEnd(t) - first, [&r, first](qsizetype c) { return r.cell(first + c).toString(); }));
        }
        return rows;
    }
    case AlignRole: return r.align;
    case SpacingRole: return r.spacing;
    case PartRole: return r.part;
    case WidthsRole: return r.kind == u"table" ? m_tableWidths.value(r.firstPart) : QVariantList();
    case LinesRole: return r.kind == u"table" ? linesOf(r) : QVariantList();
    case FirstPartRole: return r.firstPart;
    case JoinRole: return r.join;
    case ColumnsRole: return r.kind == u"code" ? m_codeColumns.value(r.firstPart) : 0;
    case ExtentRole: return extentOf(r);
    }
    return {};
}

int MarkdownDocument::extentOf(const Row &row)
{
    if (row.kind == u"code")
        return int(row.html.count(u'\n')) + 1;
    if (row.kind == u"table")
        return int(row.tableRowCount()) + 1;
    return int(row.html.size());
}

QHash<int, QByteArray> MarkdownDocument::roleNames() const
{
    return {{KindRole, "kind"}, {HtmlRole, "html"}, {LevelRole, "level"}, {IndentRole, "indent"},
            {QuoteRole, "quote"}, {MarkerRole, "marker"}, {MarkerKindRole, "markerKind"},
            {MarkerWidthRole, "markerWidth"}, {CheckedRole, "checked"}, {HeaderRole, "header"},
            {RowsRole, "rows"}, {AlignRole, "align"}, {SpacingRole, "spacing"}, {PartRole, "part"},
            {WidthsRole, "widths"}, {LinesRole, "lines"}, {FirstPartRole, "firstPart"}, {ExtentRole, "extent"},
            {JoinRole, "join"}, {ColumnsRole, "columns"}};
}
