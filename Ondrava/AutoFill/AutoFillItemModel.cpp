#include "AutoFillItemModel.h"

int AutoFillItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AutoFillItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FillItem &item = m_items.at(index.row());
    const bool documentField = item.field == FillItem::Field::number || item.field == FillItem::Field::holder;
    switch (role) {
    case IdRole:
        return item.id;
    case HeadlineRole:
        return documentField ? item.title : item.label(m_language);
    case SublineRole:
        return documentField ? item.fieldLabel + QStringLiteral(" · ") + item.owner : item.owner;
    case MaskedRole:
        return item.masked;
    case FieldRole:
        return FillItem::raw(item.field);
    case SymbolRole:
        switch (item.field) {
        case FillItem::Field::number:
            return QStringLiteral("person.text.rectangle");
        case FillItem::Field::holder:
        case FillItem::Field::name:
            return QStringLiteral("person");
        case FillItem::Field::phone:
            return QStringLiteral("phone");
        case FillItem::Field::address:
            return QStringLiteral("house");
        case FillItem::Field::email:
            return QStringLiteral("envelope");
        }
    }
    return {};
}

QHash<int, QByteArray> AutoFillItemModel::roleNames() const
{
    return {{IdRole, "itemId"},     {HeadlineRole, "headline"}, {SublineRole, "subline"},
            {MaskedRole, "masked"}, {SymbolRole, "symbol"},     {FieldRole, "field"}};
}

void AutoFillItemModel::setItems(const QList<FillItem> &items, const QString &language)
{
    if (language != m_language) {
        // Every row's texts change with the language.
        beginResetModel();
        m_items = items;
        m_language = language;
        endResetModel();
        return;
    }
    // Every text a row shows, not only what identifies the candidate.
    replaceRows(m_items, items, 0, [](const FillItem &a, const FillItem &b) {
        return a.id == b.id && a.title == b.title && a.fieldLabel == b.fieldLabel && a.owner == b.owner
               && a.masked == b.masked && a.field == b.field;
    });
}

int AutoFillItemModel::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return int(i);
    }
    return -1;
}
