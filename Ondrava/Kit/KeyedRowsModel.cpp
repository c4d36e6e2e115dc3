/*
 * Keeps a list of map rows beside their keys and turns each newly given list into changes on the
 * current one. Both public setters meet in the private overload, which keys the new rows and hands
 * old and new lists to the base class's helpers, and the view reads the result through data().
 */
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
    return m_rows.at(index.row()).row;
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{RowRole, "row"}};
}

QVariantList KeyedRowsModel::rows() const
{
    QVariantList out;
    out.reserve(m_rows.size());
    for (const Entry &entry : m_rows)
        out << entry.row;
    return out;
}

void KeyedRowsModel::setRows(const QVariantList &rows)
{
    setRows(rows, true);
}

void KeyedRowsModel::replaceRowsInPlace(const QVariantList &rows)
{
    setRows(rows, false);
}

void KeyedRowsModel::setRows(const QVariantList &rows, bool byKey)
{
    const int before = count();
    QList<Entry> next;
    next.reserve(rows.size());
    // A row that isn't a map, or lacks the field, gets an empty key.
    for (const QVariant &row : rows)
        next << Entry{row.value<QVariantMap>().value(m_keyField).value<QString>(), row};
    const auto key = [](const Entry &entry) -> const QString & { return entry.key; };
    if (byKey)
        replaceRowsByKey(m_rows, next, key);
    else
        reuseRowsByKey(m_rows, next, key);
    // Told once the rows are in place, and only when the length differs: swapping three rows for
    // three others stays silent.
    if (count() != before)
        emit countChanged();
}
