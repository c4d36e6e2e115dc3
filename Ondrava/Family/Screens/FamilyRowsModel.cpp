#include "FamilyRowsModel.h"

#include <QSet>

namespace {

QString keyOf(const QVariant &row)
{
    return row.toMap().value(QStringLiteral("key")).toString();
}

} // namespace

int FamilyRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FamilyRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> FamilyRowsModel::roleNames() const
{
    return {{RowRole, "row"}};
}

void FamilyRowsModel::setRows(const QVariantList &rows)
{
    const int before = count();
    QSet<QString> oldKeys;
    QSet<QString> newKeys;
    for (const QVariant &row : std::as_const(m_rows))
        oldKeys.insert(keyOf(row));
    for (const QVariant &row : rows)
        newKeys.insert(keyOf(row));
    // The rows both lists hold must keep their order for a change in place; keys are unique.
    QStringList oldKept;
    QStringList newKept;
    for (const QVariant &row : std::as_const(m_rows))
        if (newKeys.contains(keyOf(row)))
            oldKept << keyOf(row);
    for (const QVariant &row : rows)
        if (oldKeys.contains(keyOf(row)))
            newKept << keyOf(row);
    const bool unique = oldKeys.size() == m_rows.size() && newKeys.size() == rows.size();
    if (!unique || oldKept != newKept) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else {
        // Rows that went, from the back so the indexes ahead stay valid.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (newKeys.contains(keyOf(m_rows.at(i))))
                continue;
            int first = i;
            while (first > 0 && !newKeys.contains(keyOf(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        // Now every old row is in the new list in the same order: insert the new ones in place
        // and update the kept ones that changed.
        for (int i = 0; i < rows.size(); ++i) {
            const QVariant &row = rows.at(i);
            if (!oldKeys.contains(keyOf(row))) {
                int last = i;
                while (last + 1 < rows.size() && !oldKeys.contains(keyOf(rows.at(last + 1))))
                    ++last;
                beginInsertRows({}, i, last);
                for (int j = i; j <= last; ++j)
                    m_rows.insert(j, rows.at(j));
                endInsertRows();
                i = last;
            } else if (m_rows.at(i) != row) {
                m_rows[i] = row;
                emit dataChanged(index(i), index(i), {RowRole});
            }
        }
    }
    if (count() != before)
        emit countChanged();
}
