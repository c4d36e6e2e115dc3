#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// The block tree of a reply. The grammar is our own small one, not CommonMark: no
// underlined headings, no indented code, no lazy continuation, every line break shows.
enum class MDAlign { leading, center, trailing };

struct MDBlock;

struct MDItem
{
    std::optional<QString> number;
    std::optional<bool> task;
    QString text;
    std::vector<MDBlock> children;

    bool operator==(const MDItem &other) const;
};

struct MDTable
{
    QStringList header;
    std::vector<MDAlign> align;
    std::vector<QStringList> rows;

    bool operator==(const MDTable &other) const = default;
};

struct MDBlock
{
    enum class Kind { heading, paragraph, code, quote, rule, list, table };
    Kind kind = Kind::paragraph;
    int level = 0;        // heading
    QString text;         // heading, paragraph, code
    QString language;     // code
    std::vector<MDBlock> blocks; // quote
    std::vector<MDItem> items;   // list
    MDTable table;

    bool operator==(const MDBlock &other) const;

    static MDBlock heading(int level, const QString &text);
    static MDBlock paragraph(const QString &text);
    static MDBlock code(const QString &text, const QString &language);
    static MDBlock quote(std::vector<MDBlock> blocks);
    static MDBlock rule();
    static MDBlock list(std::vector<MDItem> items);
    static MDBlock makeTable(MDTable table);
};

namespace MarkdownParser {

// Quotes and lists deeper than this are kept as text: model output is outside input.
inline constexpr int maxNesting = 32;
// A table row's cells past this one join the last cell as text (a view makes only the columns
// in sight).
inline constexpr int maxColumns = 1000;
// A table is laid out in parts of about this many cells.
inline constexpr int tablePartCells = 48;
// The body rows of one part of a table of `columns` columns.
inline constexpr qsizetype tablePartRows(qsizetype columns) { return std::max<qsizetype>(1, tablePartCells / std::max<qsizetype>(1, columns)); }
// A table of `rows` body rows and `columns` columns cut into parts of `tablePartRows`: each
// part's rows [begin, end), in order, every row in one (a table without rows is one empty
// part). At most `most` parts: the last takes all the rows left.
std::vector<std::pair<qsizetype, qsizetype>> splitTable(qsizetype rows, qsizetype columns,
                                                        qsizetype most = std::numeric_limits<qsizetype>::max());

// Long texts are laid out in pieces, so that no one text item holds a huge text and a growing
// reply changes only its short last piece. A piece of running text ends near `pieceChars`
// characters (a mark that styles the text counts for `markWeight`: a piece thick with them
// makes rich text many times its length); a piece of code after `codePieceLines` lines, or at
// the end of a line past `pieceChars` characters, or inside one line at twice that.
inline constexpr qsizetype pieceChars = 2000;
inline constexpr qsizetype codePieceLines = 80;
inline constexpr qsizetype markWeight = 4;

// How the piece after a cut meets the one before it: on a line of its own (the text breaks
// there), or on the same line, after the space the cut took out or inside a word.
enum class Join : quint8 { lineBreak, space, word };
struct Cut
{
    qsizetype end = 0;  // where the piece before ends
    qsizetype next = 0; // where the next piece begins, after the line break or space taken out
    Join join = Join::lineBreak;

    bool operator==(const Cut &) const = default;
};
// The cuts of a block's running text (a paragraph, a heading, an item): at a line break, else
// at a space, else anywhere but inside a surrogate pair; only where no code span, `**` or link
// begun in the piece is still open, unless the piece has no such place. Each cut depends only
// on the text before it, so the cuts of a growing text stay put.
std::vector<Cut> textCuts(QStringView text);
// The cuts of a code block's text, at line ends or inside a very long line.
std::vector<Cut> codeCuts(QStringView code);
// What a cut took out of the text between its two pieces.
QString joinText(Join join);

struct Marker
{
    int indent = 0;
    std::optional<QString> number;
    QString text;
    // The bullet character or the number's delimiter: a list keeps one kind.
    QChar kind;
};

std::vector<MDBlock> parse(const QString &text);

// The top-level blocks of `text` from `from` on (the start of a line), each with the offset
// in `text` where it begins. A list comes as one block per item: the later ones continue the
// list before them. A block is final once a later one has begun after it, so a growing reply
// is parsed again only from its last blocks. `resumeListBase` (the marker indent of a list
// the text at `from` continues) parses again from a later item of a list. A top-level table
// likewise comes as one block per part (`tablePartRows`), the later ones with the header and
// alignment of the first and only their own body rows; `resumeTable` parses again from the
// first row of a later part.
struct TableResume
{
    QStringList header;        // as shown: at most `maxColumns` cells
    std::vector<MDAlign> align;
    qsizetype columns = 0;     // the header's cells before the cap

    bool operator==(const TableResume &) const = default;
};
// A long top-level paragraph or code block comes as one block per piece (`textCuts`,
// `codeCuts`), the later ones with how they join the piece before; `BlockResume` parses again
// from a later piece, which may begin inside a line: past `skip` of the spaces of its first
// character, a tab expanded from `column`.
struct BlockResume
{
    enum class Kind : quint8 { none, paragraph, code };
    Kind kind = Kind::none;
    // The piece begins inside its line (or on a line the paragraph took whatever it looked
    // like): the line is text of the block, not read for what it begins.
    bool takeLine = false;
    bool midLine = false; // inside its line: the spaces it begins with are the block's text
    int column = 0;
    int skip = 0;
    // A code block's opening fence, its indent and language.
    QString fence;
    int fenceIndent = 0;
    QString language;
    // How the piece joins the one before it, and where its line begins.
    Join join = Join::lineBreak;
    qsizetype lineStart = 0;

    bool operator==(const BlockResume &) const = default;
};
struct TopBlock
{
    qsizetype offset = 0;
    MDBlock block;
    bool continuesList = false; // items of the list the block before began
    int listBase = -1;          // for a list: the indent of its markers
    bool continuesTable = false; // rows of the table the block before began
    TableResume table;           // for a table: what a later part continues
    // The text of the paragraph or code block the block before began, joined to it as
    // `resume.join` says; `resume` parses again from `offset`.
    bool continuesParagraph = false;
    bool continuesCode = false;
    BlockResume resume;
    qsizetype lineStart = 0; // where the line the block begins in begins
};
std::vector<TopBlock> parseTop(const QString &text, qsizetype from = 0, int resumeListBase = -1,
                               const TableResume *resumeTable = nullptr, const BlockResume *resumeBlock = nullptr);

// Line recognisers, exposed for tests.
int leadingSpaces(const QString &line);
bool isRule(const QString &trimmedLine);
std::optional<std::pair<int, QString>> heading(const QString &trimmedLine);
std::optional<Marker> listMarker(const QString &line);
QStringList splitRow(const QString &line);
QStringList rowCells(const QString &line);
std::optional<std::vector<MDAlign>> delimiterRow(const QString &line, qsizetype expected);

} // namespace MarkdownParser
