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

QString expandTabs(const QString &line)
{
    if (!line.contains(u'\t'))
        return line;
    QString out;
    int column = 0;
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
    struct Start
    {
        qsizetype line = 0;
        std::vector<qsizetype> items; // for a table: where each of its parts begins
        int listBase = -1;
        std::optional<TableResume> table;
        bool resumed = false; // a list or table the text began inside
    };
    std::vector<Start> *starts = nullptr;
    // The text begins inside a list whose markers stand at this indent.
    int resumeListBase = -1;
    // The text begins at a body row of this table.
    const TableResume *resumeTable = nullptr;

    std::vector<MDBlock> scanBlocks();
    MDBlock readCode(const Fence &f, int fenceIndent);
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
            starts->push_back({line, {}, -1, std::nullopt, false});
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
    if (resumeListBase >= 0 && index < lines.size() && listMarker(lines[index])) {
        readTopList(resumeListBase);
        if (starts)
            starts->back().resumed = true;
    } else if (resumeTable && index < lines.size() && isTableRow(trimmedHorizontalSpace(lines[index]))) {
        begin(index);
        if (starts)
            starts->back().resumed = true;
        blocks.push_back(readTableRows(*resumeTable));
    }
    auto flush = [&] {
        if (!pending.isEmpty()) {
            begin(pendingStart);
            blocks.push_back(MDBlock::paragraph(pending.join(u'\n')));
            pending.clear();
        }
    };
    auto addPending = [&](const QString &line) {
        if (pending.isEmpty())
            pendingStart = index;
        pending << line;
    };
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
            blocks.push_back(readCode(*f, leadingSpaces(line)));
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
        if (const auto marker = listMarker(line); marker && !(!pending.isEmpty() && marker->text.trimmed().isEmpty())) {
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
                    addPending(t);
                    pending << trimmedHorizontalSpace(lines[index + 1]);
                    index += 2;
                    continue;
                }
            }
        }
        addPending(t);
        ++index;
    }
    flush();
    return blocks;
}

MDBlock Scanner::readCode(const Fence &f, int fenceIndent)
{
    ++index;
    QStringList code;
    const QChar fenceChar = f.run.front();
    while (index < lines.size()) {
        const QString &line = lines[index];
        const QString t = trimmedHorizontalSpace(line);
        if (t.startsWith(f.run) && std::all_of(t.begin(), t.end(), [&](QChar c) { return c == fenceChar; })) {
            ++index;
            break;
        }
        code << line.mid(std::min(leadingSpaces(line), fenceIndent));
        ++index;
    }
    return MDBlock::code(code.join(u'\n'), f.language);
}

MDBlock Scanner::readQuote()
{
    QStringList inner;
    while (index < lines.size()) {
        const QString t = trimmedHorizontalSpace(lines[index]);
        if (!t.startsWith(u'>'))
            break;
        QString rest = t.mid(1);
        if (rest.startsWith(u' '))
            rest.remove(0, 1);
        inner << rest;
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
    nested.lines = inner;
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

// Splits at "\r\n", "\r" and "\n", keeping where each line starts.
QStringList splitLines(QStringView text, std::vector<qsizetype> &offsets)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines << expandTabs(text.mid(start, i - start).toString());
        offsets.push_back(start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << expandTabs(text.mid(start).toString());
    offsets.push_back(start);
    return lines;
}

} // namespace

std::vector<MDBlock> parse(const QString &text)
{
    std::vector<MDBlock> blocks;
    for (TopBlock &top : parseTop(text)) {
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

std::vector<TopBlock> parseTop(const QString &text, qsizetype from, int resumeListBase, const TableResume *resumeTable)
{
    if (from >= text.size())
        return {};
    std::vector<qsizetype> offsets;
    std::vector<Scanner::Start> starts;
    Scanner scanner;
    scanner.lines = splitLines(QStringView(text).mid(from), offsets);
    scanner.starts = &starts;
    scanner.resumeListBase = resumeListBase;
    scanner.resumeTable = resumeTable;
    std::vector<MDBlock> blocks = scanner.scanBlocks();
    std::vector<TopBlock> tops;
    tops.reserve(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Scanner::Start &start = starts[i];
        MDBlock &block = blocks[i];
        const bool resumed = start.resumed;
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
                TopBlock top{from + offsets[size_t(k == 0 ? start.line : start.items[k])], MDBlock::makeTable(std::move(part)),
                             false, -1, false, {}};
                top.continuesTable = resumed || k > 0;
                top.table = *start.table;
                tops.push_back(std::move(top));
            }
            continue;
        }
        if (block.kind != MDBlock::Kind::list || block.items.size() < 2) {
            tops.push_back({from + offsets[size_t(start.line)], std::move(block), resumed && start.listBase >= 0, start.listBase,
                            false, {}});
            continue;
        }
        // A list comes as one part per item, so that a growing list is parsed again only
        // from its last items.
        for (size_t k = 0; k < block.items.size(); ++k) {
            std::vector<MDItem> one;
            one.push_back(std::move(block.items[k]));
            tops.push_back({from + offsets[size_t(start.items[k])], MDBlock::list(std::move(one)), resumed || k > 0,
                            start.listBase, false, {}});
        }
    }
    return tops;
}

} // namespace MarkdownParser
