/*
 * Splits a document's flat list of rows into runs of at most 64 and keeps both levels in step with
 * it. MarkdownChunks listens to the document's signals: a change in the number of rows goes
 * through `follow`, which adds or drops runs at the end and hands the new count to those that
 * stay, while changed contents go to the runs they overlap. Each MarkdownRange passes this on in
 * run-relative rows, and reads go through to the document.
 */
#include "MarkdownChunks.h"

#include "MarkdownDocument.h"

#include <algorithm>
#include <cmath>

// `m_count` is computed from `m_first`, so `m_first` must stay declared before it: members are
// initialised in declaration order.
MarkdownRange::MarkdownRange(MarkdownDocument *document, int first, QObject *parent)
    : QAbstractListModel(parent)
    , m_document(document)
    , m_first(first)
    , m_count(wanted(document->rowCount()))
{
}

int MarkdownRange::wanted(int documentRows) const
{
    // With 150 document rows the run starting at 128 holds 22; a document ending before the run
    // gives a negative difference, hence 0.
    return std::clamp(documentRows - m_first, 0, MarkdownChunks::size);
}

// `extent` counts lines for code, rows with the header for a table, and characters of rich text
// otherwise. Even an empty text takes one line, and a floor on the text width bounds the guess
// where the inset takes up most of a narrow view.
double MarkdownRange::guessedRowHeight(const QString &kind, int extent, int leftInset, int spacing, double width)
{
    using D = MarkdownDocument;
    const auto px = [](D::Guess g) { return double(g); };
    double height = 0;
    if (kind == u"rule")
        height = px(D::GuessRule);
    else if (kind == u"table")
        height = extent * px(D::GuessTableRow);
    else if (kind == u"code")
        height = extent * px(D::GuessCodeLine) + px(D::GuessCodeFrame);
    else
        height = std::max(1.0, std::ceil(extent * px(D::GuessCharWidth) / std::max(px(D::GuessNarrowestText), width - leftInset)))
                 * px(D::GuessTextLine);
    return height + spacing;
}

double MarkdownRange::guessedRowHeight(const MarkdownDocument &document, int index, double width)
{
    const MarkdownDocument::Row &row = document.rows().at(index);
    return guessedRowHeight(row.kind, MarkdownDocument::extentOf(row),
                            int(MarkdownDocument::rowInset(row.quote, row.indent, width)), row.spacing, width);
}

double MarkdownRange::guessedHeight(double width) const
{
    const qsizetype rows = m_document->rows().size();
    double sum = 0;
    for (int i = m_first; i < m_first + m_count && i < rows; ++i)
        sum += guessedRowHeight(*m_document, i, width);
    return sum;
}

int MarkdownRange::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant MarkdownRange::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    return m_document->data(m_document->index(m_first + index.row()), role);
}

QHash<int, QByteArray> MarkdownRange::roleNames() const
{
    return m_document->roleNames();
}

void MarkdownRange::documentChanged(int from, int documentRows)
{
    const int count = wanted(documentRows);
    const int kept = std::min(count, m_count);
    // Appending document row 70 to the run at 64, which holds 6 rows, gives 6 here and `kept` 6:
    // nothing is reported changed, only row 6 inserted.
    const int changedFrom = std::max(0, from - m_first);
    bool touched = false;
    // Rows moved up or down by an insertion or removal before them show other rows now.
    if (changedFrom < kept) {
        emit dataChanged(index(changedFrom), index(kept - 1));
        touched = true;
    }
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
        touched = true;
    } else if (count < m_count) {
        beginRemoveRows({}, count, m_count - 1);
        m_count = count;
        endRemoveRows();
        touched = true;
    }
    // Bumped after the count is final, so a guess taken again sees the new rows.
    if (touched) {
        ++m_revision;
        emit revisionChanged();
    }
}

void MarkdownRange::documentRowsChanged(int from, int to, const QList<int> &roles)
{
    // Clips the span to this run: rows 60 to 70 become 0 to 6 in a full run starting at 64. An
    // empty run gives `b` = -1 and returns.
    const int a = std::max(from, m_first) - m_first;
    const int b = std::min(to, m_first + m_count - 1) - m_first;
    if (a > b)
        return;
    emit dataChanged(index(a), index(b), roles);
    ++m_revision;
    emit revisionChanged();
}

MarkdownChunks::MarkdownChunks(MarkdownDocument *document)
    : QAbstractListModel(document)
    , m_document(document)
{
    follow(0);
    connect(document, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) { follow(first); });
    connect(document, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) { follow(first); });
    connect(document, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                const int from = topLeft.row();
                const int to = bottomRight.row();
                for (int i = from / size; i <= to / size && i < m_ranges.size(); ++i)
                    m_ranges[i]->documentRowsChanged(from, to, roles);
            });
    connect(document, &QAbstractItemModel::modelReset, this, [this] {
        beginResetModel();
        // Deletion waits for the event loop, as views may still be using the run's model.
        for (MarkdownRange *range : std::as_const(m_ranges))
            range->deleteLater();
        m_ranges.clear();
        endResetModel();
        follow(0);
    });
}

// The document's rows from `from` on changed in number: runs come and go at the end, and
// the runs from the one holding `from` on follow.
void MarkdownChunks::follow(int from)
{
    const int rows = m_document->rowCount();
    // Rounds up: 64 rows need one run, 65 need two, none need none.
    const int wanted = (rows + size - 1) / size;
    const int had = int(m_ranges.size());
    if (wanted < had) {
        beginRemoveRows({}, wanted, had - 1);
        for (int i = wanted; i < had; ++i)
            m_ranges[i]->deleteLater();
        m_ranges.resize(wanted);
        endRemoveRows();
    }
    // New runs are left out, as they take their count when made.
    for (int i = std::max(0, from / size); i < std::min<int>(wanted, had); ++i)
        m_ranges[i]->documentChanged(from, rows);
    if (wanted > had) {
        beginInsertRows({}, had, wanted - 1);
        for (int i = had; i < wanted; ++i)
            m_ranges << new MarkdownRange(m_document, i * size, this);
        endInsertRows();
    }
}

int MarkdownChunks::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ranges.size());
}

QVariant MarkdownChunks::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ranges.size())
        return {};
    switch (role) {
    case RangeRole: return QVariant::fromValue(static_cast<QObject *>(m_ranges[index.row()]));
    case FirstRole: return m_ranges[index.row()]->first();
    }
    return {};
}

QHash<int, QByteArray> MarkdownChunks::roleNames() const
{
    return {{RangeRole, "range"}, {FirstRole, "first"}};
}
