#include "MarkdownDocument.h"

#include <QCoreApplication>

namespace {

struct Flattener
{
    QList<MarkdownDocument::Row> rows;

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
        if (rows.isEmpty())
            row.spacing = 0;
        rows << row;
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
            row.html = MarkdownCache::inlineHtml(block.text);
            push(row, spacing);
            break;
        case MDBlock::Kind::paragraph:
            row.kind = QStringLiteral("paragraph");
            row.html = MarkdownCache::inlineHtml(block.text);
            push(row, spacing);
            break;
        case MDBlock::Kind::code:
            row.kind = QStringLiteral("code");
            row.html = block.text;
            push(row, spacing);
            break;
        case MDBlock::Kind::rule:
            row.kind = QStringLiteral("rule");
            push(row, spacing);
            break;
        case MDBlock::Kind::quote: {
            const qsizetype before = rows.size();
            blocks(block.blocks, indent, quote + 1, 8);
            if (rows.size() > before && spacing >= 0)
                rows[before].spacing = before == 0 ? 0 : spacing;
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
            for (const QString &cell : block.table.header)
                row.header << MarkdownCache::inlineHtml(cell);
            for (const QStringList &cells : block.table.rows) {
                QStringList html;
                for (const QString &cell : cells)
                    html << MarkdownCache::inlineHtml(cell);
                row.rows << QVariant(html);
            }
            for (MDAlign a : block.table.align)
                row.align << int(a);
            push(row, spacing);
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
        row.html = MarkdownCache::inlineHtml(item.text);
        push(row, spacing);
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
    return f.rows;
}

void MarkdownDocument::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QList<Row> next = layout(MarkdownCache::blocks(text));

    const qsizetype common = std::min(m_rows.size(), next.size());
    if (next.size() < m_rows.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size() - 1));
        m_rows.resize(next.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < common; ++i) {
        if (!(m_rows[i] == next[i])) {
            m_rows[i] = next[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (next.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(next.size() - 1));
        for (qsizetype i = m_rows.size(); i < next.size(); ++i)
            m_rows << next[i];
        endInsertRows();
    }
    emit textChanged();
}

int MarkdownDocument::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case KindRole: return r.kind;
    case HtmlRole: return r.html;
    case LevelRole: return r.level;
    case IndentRole: return r.indent;
    case QuoteRole: return r.quote;
    case MarkerRole: return r.marker;
    case MarkerKindRole: return r.markerKind;
    case MarkerWidthRole: return r.markerWidth;
    case CheckedRole: return r.checked;
    case HeaderRole: return r.header;
    case RowsRole: return r.rows;
    case AlignRole: return r.align;
    case SpacingRole: return r.spacing;
    }
    return {};
}

QHash<int, QByteArray> MarkdownDocument::roleNames() const
{
    return {{KindRole, "kind"}, {HtmlRole, "html"}, {LevelRole, "level"}, {IndentRole, "indent"},
            {QuoteRole, "quote"}, {MarkerRole, "marker"}, {MarkerKindRole, "markerKind"},
            {MarkerWidthRole, "markerWidth"}, {CheckedRole, "checked"}, {HeaderRole, "header"},
            {RowsRole, "rows"}, {AlignRole, "align"}, {SpacingRole, "spacing"}};
}
