#include "MarkdownBlocks.h"

#include "HorizontalSpace.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

bool MDItem::operator==(const MDItem &other) const
{
    return number == other.number && task == other.task && text == other.text && children == other.children;
}

bool MDBlock::operator==(const MDBlock &other) const
{
    return kind == other.kind && level == other.level && text == other.text && language == other.language
        && blocks == other.blocks && items == other.items && table == other.table;
}

MDBlock MDBlock::heading(int level, const QString &text)
{
    MDBlock b;
    b.kind = Kind::heading;
    b.level = level;
    b.text = text;
    return b;
}

MDBlock MDBlock::paragraph(const QString &text)
{
    MDBlock b;
    b.text = text;
    return b;
}

MDBlock MDBlock::code(const QString &text, const QString &language)
{
    MDBlock b;
    b.kind = Kind::code;
    b.text = text;
    b.language = language;
    return b;
}

MDBlock MDBlock::quote(std::vector<MDBlock> blocks)
{
    MDBlock b;
    b.kind = Kind::quote;
    b.blocks = std::move(blocks);
    return b;
}

MDBlock MDBlock::rule()
{
    MDBlock b;
    b.kind = Kind::rule;
    return b;
}

MDBlock MDBlock::list(std::vector<MDItem> items)
{
    MDBlock b;
    b.kind = Kind::list;
    b.items = std::move(items);
    return b;
}

MDBlock MDBlock::makeTable(MDTable table)
{
    MDBlock b;
    b.kind = Kind::table;
    b.table = std::move(table);
    return b;
}

namespace MarkdownParser {
namespace {

const QRegularExpression &fenceRe()
{
    static const QRegularExpression re(QStringLiteral("\\A(?:(`{3,}|~{3,}) *([^`\\s]*).*)\\z"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression &ruleRe()
{
    static const QRegularExpression re(QStringLiteral("\\A(?:([-*_])(?: *\\1){2,})\\z"));
    return re;
}

const QRegularExpression &markerRe()
{
    static const QRegularExpression re(QStringLiteral("^( *)([-*+]|\\d{1,9}[.)])(?: +(.*))?$"));
    return re;
}

const QRegularExpression &taskRe()
{
    static const QRegularExpression re(QStringLiteral("\\A(?:\\[([ xX])\\](?: +(.*))?)\\z"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression &delimiterCellRe()
{
    static const QRegularExpression re(QStringLiteral("\\A:?-+:?\\z"));
    return re;
}

struct Fence
{
    QString run;
    QString language;
};

std::optional<Fence> fence(const QString &trimmedLine)
{
    if (!trimmedLine.startsWith(QLatin1String("```")) && !trimmedLine.startsWith(QLatin1String("~~~")))
        return std::nullopt;
    const auto m = fenceRe().match(trimmedLine);
    if (!m.hasMatch())
        return std::nullopt;
    // A backtick in the text after a backtick run makes the line a code span, not a fence.
    if (m.captured(1).front() == u'`' && trimmedLine.indexOf(u'`', m.capturedLength(1)) >= 0)
        return std::nullopt;
    return Fence{m.captured(1), m.captured(2)};
}

bool looksLikeDelimiterRow(const QString &line)
{
    const QString t = trimmedHorizontalSpace(line);
    if (t.isEmpty() || (!t.contains(u'-') && !t.contains(u'|')))
        return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'|' || c == u':' || c == u'-' || c == u' '; });
}

// Tabs as spaces to the next stop of four columns; `column` is the column the text begins at.
QString expandTabs(const QString &line, int column = 0)
{
    if (!line.contains(u'\t'))
        return line;
    QString out;
    for (QChar c : line) {
        if (c == u'\t') {
            const int n = 4 - column % 4;
            out += QString(n, u' ');
            column += n;
        } else {
            out += c;
            if (!c.isLowSurrogate())
                ++column;
        }
    }
    return out;
}

struct Scanner
{
    QStringList lines;
    qsizetype index = 0;
    int depth = 0;
    // For the caller that parses a growing text in parts: where each top-level block begins,
    // and for a list, where each of its items begins and the indent of its markers.
    // A later piece of a long paragraph or code block: the line it begins in, the position in
    // that line's text (tabs expanded) where it begins, how it joins the piece before, and
    // whether its line is the block's text whatever it looks like.
    struct Piece
    {
        qsizetype line = 0;
        qsizetype position = 0;
        bool takeLine = false;
        Cut cut; // in the block's text
    };
    struct Start
    {
        qsizetype line = 0;
        std::vector<qsizetype> items; // for a table: where each of its parts begins
        int listBase = -1;
        std::optional<TableResume> table;
        bool resumed = false; // a list, table, paragraph or code block the text began inside
        std::vector<Piece> pieces; // a paragraph's or code block's later pieces
        std::optional<Fence> fence; // a code block's, with its indent
        int fenceIndent = 0;
    };
    std::vector<Start> *starts = nullptr;
    // The text begins inside a list whose markers stand at this indent.
    int resumeListBase = -1;
    // The text begins at a body row of this table.
    const TableResume *resumeTable = nullptr;
    // The text begins at a later piece of a paragraph or code block.
    const BlockResume *resumeBlock = nullptr;

    std::vector<MDBlock> scanBlocks();
    // A code block at `index`, its opening fence there unless the text began inside the block;
    // `pieces`: a top-level block, whose later pieces are noted in its start.
    MDBlock readCode(const Fence &f, int fenceIndent, bool atFence = true, bool takeFirstLine = false, bool pieces = false);
    MDBlock readQuote();
    std::vector<MDItem> readList(int listDepth, int listBase = -1, std::vector<qsizetype> *itemStarts = nullptr);
    MDBlock readTable(const QStringList &header, const std::vector<MDAlign> &align);
    MDBlock readTableRows(const TableResume &table);
    // Set by readList: it stopped where a list of another marker kind begins.
    bool newListFollows = false;
};

// A line that goes on a table begun above it.
bool isTableRow(const QString &trimmedLine);

void appendChild(MDItem &item, MDBlock block)
{
    if (block.kind == MDBlock::Kind::list && !item.children.empty()
        && item.children.back().kind == MDBlock::Kind::list) {
        auto &target = item.children.back().items;
        for (auto &i : block.items)
            target.push_back(std::move(i));
        return;
    }
    item.children.push_back(std::move(block));
}

std::vector<MDBlock> Scanner::scanBlocks()
{
    std::vector<MDBlock> blocks;
    QStringList pending;
    qsizetype pendingStart = 0;
    // Records where each block began, for the caller that parses a growing text in parts.
    auto begin = [&](qsizetype line) {
        if (starts)
            starts->emplace_back().line = line;
    };
    auto readTopList = [&](int listBase) {
        begin(index);
        std::vector<qsizetype> *items = nullptr;
        if (starts) {
            starts->back().listBase = listBase >= 0 ? listBase : listMarker(lines[index])->indent;
            items = &starts->back().items;
        }
        blocks.push_back(MDBlock::list(readList(depth + 1, listBase, items)));
    };
    // For the pieces of a top-level paragraph: the line each pending line is, how much of its
    // start trimming took, and whether the paragraph took it whatever it looked like.
    struct PendingLine
    {
        qsizetype line;
        qsizetype lead;
        bool taken;
    };
    std::vector<PendingLine> pendingLines;
    // The text began inside a paragraph: it goes on as that paragraph's text.
    bool paragraphOpen = false;
    bool paragraphResumed = false;
    auto flush = [&] {
        paragraphOpen = false;
        if (pending.isEmpty())
            return;
        begin(pendingStart);
        QString text = pending.join(u'\n');
        if (starts && depth == 0) {
            Start &start = starts->back();
            start.resumed = paragraphResumed;
            // Each cut lies in one of the pending lines, which follow each other in the text.
            size_t k = 0;
            qsizetype lineAt = 0;
            for (const Cut &cut : textCuts(text)) {
                while (k + 1 < pendingLines.size() && lineAt + pending[qsizetype(k)].size() + 1 <= cut.next) {
                    lineAt += pending[qsizetype(k)].size() + 1;
                    ++k;
                }
                const qsizetype inLine = cut.next - lineAt;
                const PendingLine &line = pendingLines[k];
                start.pieces.push_back({line.line, inLine == 0 ? 0 : line.lead + inLine, inLine > 0 || line.taken, cut});
            }
        }
        paragraphResumed = false;
        blocks.push_back(MDBlock::paragraph(text));
        pending.clear();
        pendingLines.clear();
    };
    auto addPending = [&](const QString &line, qsizetype lead, bool taken = false) {
        if (pending.isEmpty())
            pendingStart = index;
        pending << line;
        pendingLines.push_back({index, lead, taken});
    };
    // The leading horizontal space trimming takes from `line`.
    auto lead = [](const QString &line) {
        qsizetype n = 0;
        while (n < line.size() && (line[n] == u'\t' || line[n].category() == QChar::Separator_Space))
            ++n;
        return n;
    };
    if (resumeListBase >= 0 && index < lines.size() && listMarker(lines[index])) {
        readTopList(resumeListBase);
        if (starts)
            starts->back().resumed = true;
    } else if (resumeTable && index < lines.size() && isTableRow(trimmedHorizontalSpace(lines[index]))) {
        begin(index);
        if (starts)
            starts->back().resumed = true;
        blocks.push_back(readTableRows(*resumeTable));
    } else if (resumeBlock && resumeBlock->kind == BlockResume::Kind::code && index < lines.size()) {
        begin(index);
        if (starts) {
            starts->back().resumed = true;
            starts->back().fence = Fence{resumeBlock->fence, resumeBlock->language};
            starts->back().fenceIndent = resumeBlock->fenceIndent;
        }
        blocks.push_back(readCode(Fence{resumeBlock->fence, resumeBlock->language}, resumeBlock->fenceIndent, false,
                                  resumeBlock->takeLine, depth == 0));
    } else if (resumeBlock && resumeBlock->kind == BlockResume::Kind::paragraph && index < lines.size()) {
        paragraphOpen = true;
        paragraphResumed = true;
        if (resumeBlock->takeLine) {
            // Inside a line, its spaces are the text's; at a line start, trimmed as any line.
            const QString &line = lines[index];
            if (resumeBlock->midLine) {
                qsizetype end = line.size();
                while (end > 0 && (line[end - 1] == u'\t' || line[end - 1].category() == QChar::Separator_Space))
                    --end;
                addPending(line.left(end), 0, true);
            } else {
                addPending(trimmedHorizontalSpace(line), lead(line), true);
            }
            ++index;
        }
    }
    while (index < lines.size()) {
        const QString &line = lines[index];
        const QString t = trimmedHorizontalSpace(line);
        if (t.isEmpty()) {
            flush();
            ++index;
            continue;
        }
        if (auto f = fence(t)) {
            flush();
            begin(index);
            if (starts) {
                starts->back().fence = f;
                starts->back().fenceIndent = leadingSpaces(line);
            }
            blocks.push_back(readCode(*f, leadingSpaces(line), true, false, depth == 0));
            continue;
        }
        if (auto h = heading(t)) {
            flush();
            begin(index);
            blocks.push_back(MDBlock::heading(h->first, h->second));
            ++index;
            continue;
        }
        if (isRule(t)) {
            flush();
            begin(index);
            blocks.push_back(MDBlock::rule());
            ++index;
            continue;
        }
        if (t.startsWith(u'>')) {
            flush();
            begin(index);
            blocks.push_back(readQuote());
            continue;
        }
        // An empty item cannot break into a paragraph: "文字" then "*" is one paragraph.
        if (const auto marker = listMarker(line);
            marker && !((paragraphOpen || !pending.isEmpty()) && marker->text.trimmed().isEmpty())) {
            flush();
            readTopList(-1);
            continue;
        }
        if (t.contains(u'|') && index + 1 < lines.size()) {
            const QStringList segments = splitRow(t);
            if (segments.size() > 1) {
                const QStringList header = rowCells(line);
                if (auto align = delimiterRow(lines[index + 1], header.size())) {
                    flush();
                    begin(index);
                    blocks.push_back(readTable(header, *align));
                    continue;
                }
                if (looksLikeDelimiterRow(lines[index + 1])) {
                    addPending(t, lead(line));
                    ++index;
                    addPending(trimmedHorizontalSpace(lines[index]), lead(lines[index]), true);
                    ++index;
                    continue;
                }
            }
        }
        addPending(t, lead(line));
        ++index;
    }
    flush();
    return blocks;
}

// The code lines after the opening fence (already read, unless the text began inside the block),
// up to the closing one; the first line taken as it is when the text began inside it.
MDBlock Scanner::readCode(const Fence &f, int fenceIndent, bool atFence, bool takeFirstLine, bool pieces)
{
    if (atFence)
        ++index;
    QStringList code;
    // For a top-level block's pieces: each code line's line, and the indent taken from it.
    std::vector<std::pair<qsizetype, qsizetype>> codeLines;
    const QChar fenceChar = f.run.front();
    while (index < lines.size()) {
        const QString &line = lines[index];
        if (takeFirstLine) {
            takeFirstLine = false;
            code << line;
            codeLines.emplace_back(index, 0);
            ++index;
            continue;
        }
        const QString t = trimmedHorizontalSpace(line);
        if (t.startsWith(f.run) && std::all_of(t.begin(), t.end(), [&](QChar c) { return c == fenceChar; })) {
            ++index;
            break;
        }
        const qsizetype indent = std::min(leadingSpaces(line), fenceIndent);
        code << line.mid(indent);
        codeLines.emplace_back(index, indent);
        ++index;
    }
    QString text = code.join(u'\n');
    if (pieces && starts && !starts->empty()) {
        size_t k = 0;
        qsizetype lineAt = 0;
        for (const Cut &cut : codeCuts(text)) {
            while (k + 1 < codeLines.size() && lineAt + code[qsizetype(k)].size() + 1 <= cut.next) {
                lineAt += code[qsizetype(k)].size() + 1;
                ++k;
            }
            const qsizetype inLine = cut.next - lineAt;
            starts->back().pieces.push_back({codeLines[k].first, inLine == 0 ? 0 : codeLines[k].second + inLine, inLine > 0, cut});
        }
    }
    return MDBlock::code(text, f.language);
}

// The quoted lines are taken out of this scanner's lines and cut down in place: a copy of them
// for each level of a quote nested deep held every level's copy at once (a staircase of 2 MB
// quoted 32 deep held hundreds of megabytes while it was parsed).
MDBlock Scanner::readQuote()
{
    QStringList inner;
    while (index < lines.size()) {
        QString &line = lines[index];
        qsizetype lead = 0;
        while (lead < line.size() && isHorizontalSpace(line[lead]))
            ++lead;
        if (lead >= line.size() || line[lead] != u'>')
            break;
        qsizetype end = line.size();
        while (end > lead && isHorizontalSpace(line[end - 1]))
            --end;
        QString rest = std::move(line);
        rest.truncate(end);
        rest.remove(0, lead + 1 + (lead + 1 < end && rest[lead + 1] == u' ' ? 1 : 0));
        inner << std::move(rest);
        ++index;
    }
    if (depth + 1 >= maxNesting) {
        // Too deep to nest further: keep the quoted lines as one paragraph of text.
        QStringList texts;
        for (const QString &l : inner)
            if (!trimmedHorizontalSpace(l).isEmpty())
                texts << trimmedHorizontalSpace(l);
        std::vector<MDBlock> blocks;
        if (!texts.isEmpty())
            blocks.push_back(MDBlock::paragraph(texts.join(u'\n')));
        return MDBlock::quote(std::move(blocks));
    }
    Scanner nested;
    nested.lines = std::move(inner);
    nested.depth = depth + 1;
    return MDBlock::quote(nested.scanBlocks());
}

std::vector<MDItem> Scanner::readList(int listDepth, int listBase, std::vector<qsizetype> *itemStarts)
{
    std::vector<MDItem> items;
    const int base = listBase >= 0 ? listBase : listMarker(lines[index])->indent;
    // Another bullet character or number delimiter at this indent begins a new list.
    QChar kind;
    bool kindChanged = false;
    // The nested list before ended where another one begins: the next is its own list.
    bool nestedListEnded = false;
    bool blankSeen = false;
    while (index < lines.size()) {
        const QString &line = lines[index];
        const QString t = trimmedHorizontalSpace(line);
        if (t.isEmpty()) {
            qsizetype next = index + 1;
            while (next < lines.size() && trimmedHorizontalSpace(lines[next]).isEmpty())
                ++next;
            if (next >= lines.size() || items.empty())
                break;
            const auto m = listMarker(lines[next]);
            if ((m && m->indent >= base) || (!m && leadingSpaces(lines[next]) > base)) {
                index = next;
                blankSeen = true;
                continue;
            }
            break;
        }
        if (auto m = listMarker(line)) {
            if (m->indent < base)
                break;
            if (m->indent >= base + 2 && !items.empty()) {
                if (listDepth < maxNesting) {
                    const bool separate = nestedListEnded;
                    MDBlock nested = MDBlock::list(readList(listDepth + 1));
                    nestedListEnded = newListFollows;
                    if (separate)
                        items.back().children.push_back(std::move(nested));
                    else
                        appendChild(items.back(), std::move(nested));
                } else {
                    // Past the nesting bound a deeper item is plain continuation text.
                    auto &item = items.back();
                    item.text += (item.text.isEmpty() ? QString() : QStringLiteral("\n")) + t;
                    ++index;
                }
                blankSeen = false;
                continue;
            }
            if (kind.isNull())
                kind = m->kind;
            if (m->kind != kind) {
                kindChanged = true;
                break;
            }
            nestedListEnded = false;
            if (itemStarts)
                itemStarts->push_back(index);
            MDItem item;
            item.number = m->number;
            item.text = m->text;
            const auto box = taskRe().match(m->text);
            if (box.hasMatch()) {
                item.task = box.captured(1) != QLatin1String(" ");
                item.text = box.captured(2);
            }
            items.push_back(std::move(item));
            ++index;
            blankSeen = false;
            continue;
        }
        if (leadingSpaces(line) <= base || items.empty())
            break;
        auto &last = items.back();
        if (auto f = fence(t)) {
            appendChild(last, readCode(*f, leadingSpaces(line)));
        } else if (!last.children.empty()) {
            appendChild(last, MDBlock::paragraph(t));
            ++index;
        } else {
            if (!last.text.isEmpty())
                last.text += blankSeen ? QStringLiteral("\n\n") : QStringLiteral("\n");
            last.text += t;
            ++index;
        }
        blankSeen = false;
    }
    newListFollows = kindChanged;
    return items;
}

// Cells past the column cap join the last one as text, so a very wide row costs what its text does.
QStringList capColumns(QStringList cells)
{
    if (cells.size() <= maxColumns)
        return cells;
    const QString rest = QStringList(cells.mid(maxColumns - 1)).join(QStringLiteral(" | "));
    cells.resize(maxColumns);
    cells.back() = rest;
    return cells;
}

bool isTableRow(const QString &t)
{
    return !t.isEmpty() && splitRow(t).size() >= 2 && !t.startsWith(u'>') && !fence(t) && !heading(t) && !isRule(t);
}

MDBlock Scanner::readTable(const QStringList &allHeader, const std::vector<MDAlign> &allAlign)
{
    TableResume resume;
    resume.header = capColumns(allHeader);
    resume.align.assign(allAlign.begin(), allAlign.begin() + resume.header.size());
    resume.columns = allHeader.size();
    index += 2;
    return readTableRows(resume);
}

MDBlock Scanner::readTableRows(const TableResume &resume)
{
    MDTable table;
    table.header = resume.header;
    table.align = resume.align;
    // Where each part begins, for the caller that parses a growing text in parts.
    std::vector<qsizetype> *partStarts = starts && depth == 0 ? &starts->back().items : nullptr;
    const qsizetype perPart = tablePartRows(resume.header.size());
    while (index < lines.size()) {
        const QString &line = lines[index];
        if (!isTableRow(trimmedHorizontalSpace(line)))
            break;
        if (partStarts && qsizetype(table.rows.size()) % perPart == 0)
            partStarts->push_back(index);
        QStringList cells = rowCells(line);
        while (cells.size() < resume.columns)
            cells << QString();
        cells = capColumns(cells.mid(0, resume.columns));
        table.rows.push_back(cells);
        ++index;
    }
    if (partStarts)
        starts->back().table = resume;
    return MDBlock::makeTable(std::move(table));
}

} // namespace

int leadingSpaces(const QString &line)
{
    int n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

bool isRule(const QString &t)
{
    if (t.isEmpty() || (t[0] != u'-' && t[0] != u'*' && t[0] != u'_'))
        return false;
    return ruleRe().match(t).hasMatch();
}

// By hand rather than by pattern: a lazy pattern backtracks quadratically on long lines.
std::optional<std::pair<int, QString>> heading(const QString &t)
{
    int level = 0;
    while (level < t.size() && t[level] == u'#')
        ++level;
    if (level == 0 || level > 6)
        return std::nullopt;
    QString rest = t.mid(level);
    if (rest.isEmpty())
        return std::make_pair(level, QString());
    if (rest[0] != u' ')
        return std::nullopt;
    while (rest.endsWith(u' '))
        rest.chop(1);
    if (rest.isEmpty())
        return std::make_pair(level, QString());
    qsizetype h = rest.size();
    while (h > 0 && rest[h - 1] == u'#')
        --h;
    if (h < rest.size() && h > 0 && rest[h - 1] == u' ') {
        // "### ###": a closing run and nothing else is an empty heading.
        return std::make_pair(level, trimmedHorizontalSpace(rest.left(h)));
    }
    return std::make_pair(level, rest.mid(leadingSpaces(rest)));
}

std::optional<Marker> listMarker(const QString &line)
{
    const int spaces = leadingSpaces(line);
    if (spaces >= line.size())
        return std::nullopt;
    const QChar c = line[spaces];
    if (!(c == u'-' || c == u'*' || c == u'+' || (c >= u'0' && c <= u'9')))
        return std::nullopt;
    const auto m = markerRe().match(line);
    if (!m.hasMatch())
        return std::nullopt;
    Marker marker;
    marker.indent = int(m.capturedLength(1));
    const QString token = m.captured(2);
    if (token[0].isDigit())
        marker.number = token;
    marker.kind = token.back();
    marker.text = m.captured(3);
    return marker;
}

QStringList splitRow(const QString &line)
{
    // Positions of backtick runs by length, so a closing run is found without rescanning.
    std::map<qsizetype, std::vector<qsizetype>> runs;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == u'\\' && i + 1 < line.size()) {
            i += 2;
            continue;
        }
        if (line[i] == u'`') {
            qsizetype j = i;
            while (j < line.size() && line[j] == u'`')
                ++j;
            runs[j - i].push_back(i);
            i = j;
            continue;
        }
        ++i;
    }
    auto hasClosingRun = [&](qsizetype length, qsizetype after) {
        const auto it = runs.find(length);
        if (it == runs.end())
            return false;
        return std::upper_bound(it->second.begin(), it->second.end(), after) != it->second.end();
    };

    QStringList segments;
    QString current;
    qsizetype openRun = 0;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            current += c;
            current += line[i + 1];
            i += 2;
            continue;
        }
        if (c == u'`') {
            qsizetype j = i;
            while (j < line.size() && line[j] == u'`')
                ++j;
            const qsizetype n = j - i;
            current += line.mid(i, n);
            if (openRun == 0) {
                if (hasClosingRun(n, i))
                    openRun = n;
            } else if (n == openRun) {
                openRun = 0;
            }
            i = j;
            continue;
        }
        if (c == u'|' && openRun == 0) {
            segments << current;
            current.clear();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    segments << current;
    return segments;
}

QStringList rowCells(const QString &line)
{
    QString t = trimmedHorizontalSpace(line);
    if (t.startsWith(u'|'))
        t.remove(0, 1);
    if (t.endsWith(u'|') && !t.endsWith(QLatin1String("\\|")))
        t.chop(1);
    QStringList cells;
    for (QString segment : splitRow(t)) {
        segment.replace(QLatin1String("\\|"), QLatin1String("|"));
        cells << trimmedHorizontalSpace(segment);
    }
    return cells;
}

std::optional<std::vector<MDAlign>> delimiterRow(const QString &line, qsizetype expected)
{
    const QString t = trimmedHorizontalSpace(line);
    if (!t.contains(u'-'))
        return std::nullopt;
    if (!std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'|' || c == u':' || c == u'-' || c == u' '; }))
        return std::nullopt;
    const QStringList cells = rowCells(t);
    if (cells.size() != expected)
        return std::nullopt;
    std::vector<MDAlign> align;
    for (const QString &cell : cells) {
        if (!delimiterCellRe().match(cell).hasMatch())
            return std::nullopt;
        if (cell.startsWith(u':') && cell.endsWith(u':') && cell.size() > 1)
            align.push_back(MDAlign::center);
        else if (cell.endsWith(u':'))
            align.push_back(MDAlign::trailing);
        else
            align.push_back(MDAlign::leading);
    }
    return align;
}

namespace {

// Splits at "\r\n", "\r" and "\n", keeping where each line starts and ends; the first line's
// tabs are expanded from `column` on, and the first `skip` of its characters so expanded left out.
QStringList splitLines(QStringView text, std::vector<qsizetype> &offsets, std::vector<qsizetype> &ends, int column = 0,
                       int skip = 0)
{
    QStringList lines;
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        QString line = expandTabs(text.mid(start, end - start).toString(), lines.isEmpty() ? column : 0);
        if (lines.isEmpty() && skip > 0)
            line.remove(0, skip);
        lines << line;
        offsets.push_back(start);
        ends.push_back(end);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        add(i);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    add(text.size());
    return lines;
}

// Walks one line of the text to find, for positions in its text with tabs expanded (in order),
// the character each lies in: its index in the text, the column it begins at and how many of
// its spaces come before the position (a tab's).
class LineWalk
{
public:
    LineWalk(QStringView line, int column, int skip) : m_line(line), m_column(column), m_expanded(-qsizetype(skip)) {}

    struct Place
    {
        qsizetype index;
        int column;
        int skip;
    };
    Place at(qsizetype position)
    {
        for (; m_index < m_line.size(); ++m_index) {
            const QChar c = m_line[m_index];
            const int width = c == u'\t' ? 4 - m_column % 4 : 1;
            if (m_expanded + width > position)
                return {m_index, m_column, int(std::max<qsizetype>(0, position - m_expanded))};
            m_expanded += width;
            m_column += c == u'\t' ? width : c.isLowSurrogate() ? 0 : 1;
        }
        return {m_line.size(), m_column, 0};
    }

private:
    QStringView m_line;
    int m_column;
    qsizetype m_expanded;
    qsizetype m_index = 0;
};

// Where the slice from `start` ends at the latest: past `pieceChars` of weight, or the end.
qsizetype sliceLimit(QStringView text, qsizetype start, qsizetype weightOfMark)
{
    const auto isMark = [](QChar c) {
        switch (c.unicode()) {
        case u'*': case u'_': case u'~': case u'`': case u'[': case u']': case u'(': case u')':
        case u'<': case u'>': case u'!': case u'|': case u'\\': case u'&':
            return true;
        default:
            return false;
        }
    };
    qsizetype weight = 0;
    qsizetype i = start;
    for (; i < text.size(); ++i) {
        weight += isMark(text[i]) ? weightOfMark : 1;
        if (weight > pieceChars)
            return i;
    }
    return i;
}

// The last places in [start, limit) where a slice may end, preferring a line break, then a
// space, then anywhere; a slice is styled alone, so with `closedSpans` only where no code
// span, `**` or link that began in it is still open. -1: none.
struct Places
{
    qsizetype lineBreak = -1;
    qsizetype space = -1;
    qsizetype any = -1;
};

Places placesBefore(QStringView text, qsizetype start, qsizetype limit, bool closedSpans)
{
    Places places;
    qsizetype ticks = 0; // the backticks that opened a code span still open
    int stars = 0;
    int brackets = 0;
    bool target = false; // inside a link's `(…)`
    for (qsizetype i = start; i < limit; ++i) {
        const QChar c = text[i];
        const bool closed = !closedSpans || (ticks == 0 && stars % 2 == 0 && brackets == 0 && !target);
        if (closed && i > start) {
            if (c == u'\n')
                places.lineBreak = i;
            else if (c == u' ')
                places.space = i;
            if (!c.isLowSurrogate())
                places.any = i;
        }
        if (!closedSpans)
            continue;
        if (c == u'`') {
            qsizetype run = 1;
            while (i + run < text.size() && text[i + run] == u'`')
                ++run;
            ticks = ticks == 0 ? run : ticks == run ? 0 : ticks;
            i += run - 1;
        } else if (ticks != 0) {
            continue; // marks inside a code span are text
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'*' && i + 1 < text.size() && text[i + 1] == u'*') {
            ++stars;
            ++i;
        } else if (target) {
            target = c != u')';
        } else if (c == u'[') {
            ++brackets;
        } else if (c == u']' && brackets > 0) {
            --brackets;
            if (i + 1 < text.size() && text[i + 1] == u'(') {
                target = true;
                ++i;
            }
        }
    }
    return places;
}

} // namespace

// A slice thick with marks is cut shorter, but only where none of its spans is open (cut inside
// one, its marks show as text on both rows); with no such place it keeps the plain limit.
std::vector<Cut> textCuts(QStringView text)
{
    std::vector<Cut> cuts;
    if (text.size() <= pieceChars / markWeight)
        return cuts;
    qsizetype start = 0;
    for (;;) {
        qsizetype limit = sliceLimit(text, start, markWeight);
        if (limit >= text.size())
            break;
        qsizetype floor = start + (limit - start) / 2;
        Places places = placesBefore(text, start, limit + 1, true);
        if (std::max({places.lineBreak, places.space, places.any}) <= floor) {
            limit = sliceLimit(text, start, 1);
            if (limit >= text.size())
                break;
            floor = start + (limit - start) / 2;
            places = placesBefore(text, start, limit + 1, false);
        }
        if (places.lineBreak > floor) {
            cuts.push_back({places.lineBreak, places.lineBreak + 1, Join::lineBreak});
            start = places.lineBreak + 1;
        } else if (places.space > floor) {
            cuts.push_back({places.space, places.space + 1, Join::space});
            start = places.space + 1;
        } else {
            cuts.push_back({places.any, places.any, Join::word});
            start = places.any;
        }
    }
    return cuts;
}

std::vector<Cut> codeCuts(QStringView code)
{
    std::vector<Cut> cuts;
    qsizetype start = 0;
    qsizetype lines = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == u'\n' && (++lines == codePieceLines || i - start >= pieceChars)) {
            cuts.push_back({i, i + 1, Join::lineBreak});
            start = i + 1;
            lines = 0;
        } else if (i - start >= 2 * pieceChars && !code[i].isLowSurrogate()) {
            // One huge line: the rest continues on the next row.
            cuts.push_back({i, i, Join::word});
            start = i;
            lines = 0;
        }
    }
    return cuts;
}

QString joinText(Join join)
{
    switch (join) {
    case Join::lineBreak: return QStringLiteral("\n");
    case Join::space: return QStringLiteral(" ");
    case Join::word: break;
    }
    return QString();
}

std::vector<MDBlock> parse(const QString &text)
{
    std::vector<MDBlock> blocks;
    for (TopBlock &top : parseTop(text)) {
        if ((top.continuesParagraph || top.continuesCode) && !blocks.empty()) {
            blocks.back().text += joinText(top.resume.join) + top.block.text;
            continue;
        }
        if (top.continuesList && !blocks.empty()) {
            auto &items = blocks.back().items;
            for (MDItem &item : top.block.items)
                items.push_back(std::move(item));
            continue;
        }
        if (top.continuesTable && !blocks.empty()) {
            auto &rows = blocks.back().table.rows;
            for (QStringList &row : top.block.table.rows)
                rows.push_back(std::move(row));
            continue;
        }
        blocks.push_back(std::move(top.block));
    }
    return blocks;
}

std::vector<std::pair<qsizetype, qsizetype>> splitTable(qsizetype rows, qsizetype columns, qsizetype most)
{
    const qsizetype perPart = tablePartRows(columns);
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    qsizetype begin = 0;
    do {
        const qsizetype end = qsizetype(parts.size()) + 1 >= most ? rows : std::min(rows, begin + perPart);
        parts.emplace_back(begin, end);
        begin = end;
    } while (begin < rows);
    return parts;
}

std::vector<TopBlock> parseTop(const QString &text, qsizetype from, int resumeListBase, const TableResume *resumeTable,
                               const BlockResume *resumeBlock)
{
    if (from >= text.size())
        return {};
    std::vector<qsizetype> offsets;
    std::vector<qsizetype> ends;
    std::vector<Scanner::Start> starts;
    Scanner scanner;
    const QStringView rest = QStringView(text).mid(from);
    const int firstColumn = resumeBlock ? resumeBlock->column : 0;
    const int firstSkip = resumeBlock ? resumeBlock->skip : 0;
    scanner.lines = splitLines(rest, offsets, ends, firstColumn, firstSkip);
    scanner.starts = &starts;
    scanner.resumeListBase = resumeListBase;
    scanner.resumeTable = resumeTable;
    scanner.resumeBlock = resumeBlock;
    std::vector<MDBlock> blocks = scanner.scanBlocks();
    std::vector<TopBlock> tops;
    tops.reserve(blocks.size());
    // Where the first line begins: inside a piece begun inside its line, where that line does.
    const qsizetype firstLineStart = resumeBlock && resumeBlock->midLine ? resumeBlock->lineStart : from;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Scanner::Start &start = starts[i];
        MDBlock &block = blocks[i];
        const bool resumed = start.resumed;
        const bool paragraph = block.kind == MDBlock::Kind::paragraph;
        if ((paragraph || block.kind == MDBlock::Kind::code) && (!start.pieces.empty() || resumed)) {
            // A long paragraph or code block comes as one block per piece, so that a growing one
            // is parsed again only from its last pieces.
            BlockResume kind;
            kind.kind = paragraph ? BlockResume::Kind::paragraph : BlockResume::Kind::code;
            if (start.fence) {
                kind.fence = start.fence->run;
                kind.language = start.fence->language;
                kind.fenceIndent = start.fenceIndent;
            }
            // The pieces' places in the text, found walking each line they lie in once.
            std::optional<LineWalk> walk;
            qsizetype walking = -1;
            qsizetype pieceStart = 0;
            for (size_t k = 0; k <= start.pieces.size(); ++k) {
                const qsizetype end = k < start.pieces.size() ? start.pieces[k].cut.end : block.text.size();
                if (k > 0)
                    pieceStart = start.pieces[k - 1].cut.next;
                TopBlock top;
                top.block = paragraph ? MDBlock::paragraph(block.text.mid(pieceStart, end - pieceStart))
                                      : MDBlock::code(block.text.mid(pieceStart, end - pieceStart), block.language);
                if (k == 0) {
                    top.offset = from + offsets[size_t(start.line)];
                    if (resumed && resumeBlock)
                        top.resume = *resumeBlock;
                    top.lineStart = start.line == 0 ? firstLineStart : top.offset;
                } else {
                    const Scanner::Piece &piece = start.pieces[k - 1];
                    const qsizetype line = piece.line;
                    if (walking != line) {
                        walking = line;
                        const QStringView raw = rest.mid(offsets[size_t(line)], ends[size_t(line)] - offsets[size_t(line)]);
                        walk.emplace(raw, line == 0 ? firstColumn : 0, line == 0 ? firstSkip : 0);
                    }
                    const LineWalk::Place place = walk->at(piece.position);
                    top.offset = from + offsets[size_t(line)] + place.index;
                    top.lineStart = line == 0 ? firstLineStart : from + offsets[size_t(line)];
                    top.resume = kind;
                    top.resume.takeLine = piece.takeLine;
                    top.resume.midLine = piece.position > 0;
                    top.resume.column = place.column;
                    top.resume.skip = place.skip;
                    top.resume.join = piece.cut.join;
                    top.resume.lineStart = top.lineStart;
                }
                top.continuesParagraph = paragraph && (k > 0 || resumed);
                top.continuesCode = !paragraph && (k > 0 || resumed);
                tops.push_back(std::move(top));
            }
            continue;
        }
        if (block.kind == MDBlock::Kind::table && start.table) {
            // A table comes as one part per block, so that a growing table is parsed again
            // only from its last parts.
            auto &rows = block.table.rows;
            // A part begins where the scanner saw it begin.
            const auto parts = splitTable(qsizetype(rows.size()), block.table.header.size(),
                                          std::max<qsizetype>(1, qsizetype(start.items.size())));
            for (size_t k = 0; k < parts.size(); ++k) {
                MDTable part;
                part.header = block.table.header;
                part.align = block.table.align;
                for (qsizetype r = parts[k].first; r < parts[k].second; ++r)
                    part.rows.push_back(std::move(rows[size_t(r)]));
                TopBlock top;
                top.offset = from + offsets[size_t(k == 0 ? start.line : start.items[k])];
                top.block = MDBlock::makeTable(std::move(part));
                top.continuesTable = resumed || k > 0;
                top.table = *start.table;
                top.lineStart = top.offset;
                tops.push_back(std::move(top));
            }
            continue;
        }
        if (block.kind != MDBlock::Kind::list || block.items.size() < 2) {
            TopBlock &top = tops.emplace_back();
            top.offset = top.lineStart = from + offsets[size_t(start.line)];
            top.block = std::move(block);
            top.continuesList = resumed && start.listBase >= 0;
            top.listBase = start.listBase;
            continue;
        }
        // A list comes as one part per item, so that a growing list is parsed again only
        // from its last items.
        for (size_t k = 0; k < block.items.size(); ++k) {
            std::vector<MDItem> one;
            one.push_back(std::move(block.items[k]));
            TopBlock &top = tops.emplace_back();
            top.offset = top.lineStart = from + offsets[size_t(start.items[k])];
            top.block = MDBlock::list(std::move(one));
            top.continuesList = resumed || k > 0;
            top.listBase = start.listBase;
        }
    }
    return tops;
}

} // namespace MarkdownParser
