#include "AutoFillItemModel.h"

AutoFillRow AutoFillRow::of(const FillItem &item, const QString &language)
{
    const bool documentField = item.field == FillItem::Field::number || item.field == FillItem::Field::holder;
    AutoFillRow row;
    row.id = item.id;
    row.headline = documentField ? item.title : item.label(language);
    row.subline = documentField ? item.fieldLabel + QStringLiteral(" · ") + item.owner : item.owner;
    row.masked = item.masked;
    row.field = item.field;
    switch (item.field) {
    case FillItem::Field::number:
        row.symbol = QStringLiteral("person.text.rectangle");
        break;
    case FillItem::Field::holder:
    case FillItem::Field::name:
        row.symbol = QStringLiteral("person");
        break;
    case FillItem::Field::phone:
        row.symbol = QStringLiteral("phone");
        break;
    case FillItem::Field::address:
        row.symbol = QStringLiteral("house");
        break;
    case FillItem::Field::email:
        row.symbol = QStringLiteral("envelope");
        break;
    }
    return row;
}

QList<AutoFillRow> AutoFillRow::of(const QList<FillItem> &items, const QString &language)
{
    QList<AutoFillRow> rows;
    rows.reserve(items.size());
    for (const FillItem &item : items)
        rows.append(of(item, language));
    return rows;
}

int AutoFillItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AutoFillItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AutoFillRow &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case HeadlineRole:
        return row.headline;
    case SublineRole:
        return row.subline;
    case MaskedRole:
        return row.masked;
    case FieldRole:
        return FillItem::raw(row.field);
    case SymbolRole:
        return row.symbol;
    }
    return {};
}

QHash<int, QByteArray> AutoFillItemModel::roleNames() const
{
    return {{IdRole, "itemId"},     {HeadlineRole, "headline"}, {SublineRole, "subline"},
            {MaskedRole, "masked"}, {SymbolRole, "symbol"},     {FieldRole, "field"}};
}

void AutoFillItemModel::setRows(const QList<AutoFillRow> &rows)
{
    // Every text a row shows, so a language change updates the rows in place too.
    replaceRows(m_rows, rows);
}

void AutoFillItemModel::clear()
{
    beginResetModel();
    m_rows = QList<AutoFillRow>();
    endResetModel();
}

int AutoFillItemModel::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}
