#include "KeyedRowsModel.h"

KeyedRowsModel::KeyedRowsModel(QString keyField, QObject *parent)
    : IncrementalListModel(parent), m_keyField(std::move(keyField))
{
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{RowRole, "row"}};
}

void KeyedRowsModel::setRows(const QVariantList &rows)
{
    const int before = count();
    const auto key = [this](const QVariant &row) { return row.toMap().value(m_keyField).toString(); };
    replaceRowsByKey(m_rows, rows, key);
    if (count() != before)
        emit countChanged();
}
