#pragma once

#include "Markdown.h"
#include "MarkdownChunks.h"

#include <QAbstractListModel>
#include <QVariantList>

#include <optional>
#include <vector>
#include <QtQml/qqmlregistration.h>

// A reply's block tree laid out as flat rows for one QML column. Setting a longer text
// while a reply streams only changes the rows that differ, so the rows above keep their
// delegates and their rich text.
class MarkdownDocument : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The same rows in runs, for a view that builds only the runs near what is in sight.
    Q_PROPERTY(MarkdownChunks *chunks READ chunks CONSTANT)

public:
    // How a later row of a long text meets the row above it.
    enum Join { OwnLine, AfterSpace, InsideWord };
    Q_ENUM(Join)

    struct Row
    {
        QString kind;       // heading, paragraph, code, rule, item, table
        QString html;       // inline rich text; the verbatim code for "code"
        int level = 0;      // heading level
        int indent = 0;     // list depth
        int quote = 0;      // quote depth
        QString marker;     // bullet character or number
        QString markerKind; // bullet, number, task; continuation for the later rows of a long item
        int markerWidth = 0;
        bool checked = false;
        // A table part: the plain text of the header's cells, and its body rows held compact,
        // the plain text of every cell one after another in `cells`, cell i ending at
        // `cellEnds[i]`, row r's cells ending at `rowEnds[r]` among them: a long table has
        // hundreds of thousands of cells, and a string or list for each made many small blocks.
        // The view's rich text is made from this when it builds the part.
        QStringList header;
        QString cells;
        QList<int> cellEnds;
        QList<int> rowEnds;
        QVariantList align; // 0 leading, 1 center, 2 trailing
        int spacing = 8;    // space above the row
        int part = 0;       // a block laid out in several rows: 1 first, 2 middle, 3 last
        // How a later row of a long text meets the row above (`Join`): the text has a line
        // break between them, or the row goes on that row's last line.
        int join = OwnLine;
        // A table part: the one-line width of each cell, the header's first and then the body's
        // in order (measured on the GUI thread, where the view's fonts live); and the widest of
        // each column in this part and the table's parts before it. Every part shows its
        // columns as wide as the table's last part says (up to `tableCellCap`). A code part:
        // its longest line and those of the block's parts before it, in characters.
        QList<qreal> naturals;
        QList<qreal> widest;
        // The row of the first part of the block (a table, code) that this row is a part of:
        // the parts of a long block scroll sideways as one.
        int firstPart = -1;

        qsizetype tableRowCount() const { return rowEnds.size(); }
        QStringView cell(qsizetype index) const
        {
            const int from = index == 0 ? 0 : cellEnds.at(index - 1);
            return QStringView(cells).sliced(from, cellEnds.at(index) - from);
        }
        // Body row `row`'s cells: from `cell(rowBegin(row))` up to before `cell(rowEnd(row))`.
        qsizetype rowBegin(qsizetype row) const { return row == 0 ? 0 : rowEnds.at(row - 1); }
        qsizetype rowEnd(qsizetype row) const { return rowEnds.at(row); }

        bool operator==(const Row &) const = default;
    };

    enum Roles {
        KindRole = Qt::UserRole + 1, HtmlRole, LevelRole, IndentRole, QuoteRole, MarkerRole,
        MarkerKindRole, MarkerWidthRole, CheckedRole, HeaderRole, RowsRole, AlignRole, SpacingRole, PartRole,
        WidthsRole, LinesRole, FirstPartRole, JoinRole,
        // A code block's longest line in characters, the same in every part of the block.
        ColumnsRole,
        // What a row's guessed height grows with: a code block's lines, a table's rows with its
        // header, else the length of its text. A view reading the text itself for its guess
        // copied it into the script heap at every delta, and those copies brought collections.
        ExtentRole
    };
    static int extentOf(const Row &row);
    // What a row not built yet guesses its height from, here and in the view's rows: a rule's
    // height, a table row's, a code line's and the frame around a block, a line of text's, and
    // the width of a character of it (wrapped at no less than the narrowest text).
    enum Guess {
        GuessRule = 9, GuessTableRow = 34, GuessCodeLine = 17, GuessCodeFrame = 24, GuessTextLine = 22,
        GuessCharWidth = 9, GuessNarrowestText = 120
    };
    Q_ENUM(Guess)

    explicit MarkdownDocument(QObject *parent = nullptr);
    ~MarkdownDocument() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    // A streamed delta: costs what the delta costs, however long the text already is.
    void append(const QString &delta);
    MarkdownChunks *chunks();
    // Every row of the text is laid out and announced to the views.
    bool settled() const { return m_jobSize < 0 && m_laidOutSize == m_text.size() && m_shown == m_rows.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every row of the text; the model may still be showing the first of them.
    const QList<Row> &rows() const { return m_rows; }
    static QList<Row> layout(const std::vector<MDBlock> &blocks);

    struct Top
    {
        qsizetype offset;   // where the block begins in the text
        qsizetype firstRow; // its first row
        int resumeListBase = -1; // an item of a list begun before it: the list's marker indent
        // A later part of a table begun before it: what it continues.
        std::optional<MarkdownParser::TableResume> resumeTable;
        // A later piece of a paragraph or code block: how to read on from it.
        MarkdownParser::BlockResume resume;
        qsizetype lineStart = 0; // where the line it begins in begins
    };
    // Block texts and their rich text.
    using Styled = QHash<QString, QString>;
    struct Layout
    {
        QList<Row> rows;
        std::vector<Top> tops;
        Styled styled; // what this layout styled, for the next layout of the same blocks
    };
    // The rows of `text` from `from` (where block number `blocksBefore` begins) on; texts in
    // `styledBefore` take the rich text found there instead of being styled again. A `from`
    // inside a list is given with the list's marker indent, one at a later part of a table with
    // that table.
    static Layout layoutFrom(const QString &text, qsizetype from = 0, qsizetype firstRow = 0, size_t blocksBefore = 0,
                             const Styled *styledBefore = nullptr, int resumeListBase = -1,
                             const MarkdownParser::TableResume *resumeTable = nullptr,
                             const MarkdownParser::BlockResume *resumeBlock = nullptr);

    // Where a row's text begins, `quote` levels of quote and then `indent` levels of list deep,
    // in a row `width` wide: 16 a level of quote and 20 of list for the first few, closer deeper
    // down, and never past 40 % of the row, so that a row nested deep still shows its text. A
    // quote's bar for level `quote` stands at `rowInset(quote, 0, width)`.
    static qreal rowInset(int quote, int indent, qreal width);
    Q_INVOKABLE qreal rowInsetOf(int quote, int indent, qreal width) const { return rowInset(quote, indent, width); }

    // The widest a table cell's text gets before it wraps.
    static constexpr qreal tableCellCap = 220;
    // Gives the rows that are parts of a longer block (a table, code) the row of their first
    // part, and table parts the widest cells of their table so far; `rows` are the document's
    // rows from `base` on, `above` the row before them (none at the start). Looks at no other
    // row, so a growing block costs what its last parts do.
    static void linkParts(QList<Row> &rows, qsizetype base, const Row *above);

    // A whole text longer than this is laid out off the GUI thread.
    static constexpr qsizetype layoutElsewhereFrom = 64 * 1024;

    // Where a row's text ends as its view laid it out: the end of its last line, that line's
    // height, and the width the row had. The row below, going on that line, starts there.
    struct Tail
    {
        qreal x = 0;
        qreal line = 0;
        qreal width = 0;

        bool operator==(const Tail &) const = default;
    };
    void setTail(int row, const Tail &tail);
    std::optional<Tail> tail(int row) const;

signals:
    void textChanged();
    // The end of a row's text moved, or is no longer known.
    void tailChanged(int row);

private:
    bool sharesStart(const QString &text, qsizetype length) const;
    size_t settledBefore(size_t keep) const;
    QVariantList linesOf(const Row &row) const;
    void remember();
    void update();
    void layOutElsewhere();
    void land(const Layout &layout);
    void applyRows(const QList<Row> &next, qsizetype firstRow);
    void showMore();

    // Only lengths of what the rows show and what is laid out elsewhere are kept, with whether
    // the text still begins with them: a copy would make every append copy the whole text.
    QString m_text; // the text asked for
    qsizetype m_laidOutSize = 0;
    bool m_extendsLaidOut = true;
    QList<Row> m_rows;
    qsizetype m_shown = 0; // rows the model has announced
    bool m_moreQueued = false;
    std::vector<Top> m_tops;
    Styled m_styled; // of the blocks laid out last
    qsizetype m_jobSize = -1; // length of the text being laid out elsewhere, -1 for none
    quint64 m_generation = 0;
    MarkdownChunks *m_chunks = nullptr;
    // Each table's column widths, by the row of its first part.
    QHash<int, QVariantList> m_tableWidths;
    // Each code block's longest line, by the row of its first part.
    QHash<int, int> m_codeColumns;
    QHash<int, Tail> m_tails;
};
