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
    // Each row's key is taken once: a roster of thousands is compared at every family sync.
    QStringList oldKeyList;
    QStringList newKeyList;
    oldKeyList.reserve(m_rows.size());
    newKeyList.reserve(rows.size());
    for (const QVariant &row : std::as_const(m_rows))
        oldKeyList << keyOf(row);
    for (const QVariant &row : rows)
        newKeyList << keyOf(row);
    const QSet<QString> oldKeys(oldKeyList.cbegin(), oldKeyList.cend());
    const QSet<QString> newKeys(newKeyList.cbegin(), newKeyList.cend());
    // The rows both lists hold must keep their order for a change in place; keys are unique.
    QStringList oldKept;
    QStringList newKept;
    for (const QString &key : std::as_const(oldKeyList))
        if (newKeys.contains(key))
            oldKept << key;
    for (const QString &key : std::as_const(newKeyList))
        if (oldKeys.contains(key))
            newKept << key;
    const bool unique = oldKeys.size() == m_rows.size() && newKeys.size() == rows.size();
    if (!unique || oldKept != newKept) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else {
        // Rows that went, from the back so the indexes ahead stay valid.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (newKeys.contains(oldKeyList.at(i)))
                continue;
            int first = i;
            while (first > 0 && !newKeys.contains(oldKeyList.at(first - 1)))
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
            if (!oldKeys.contains(newKeyList.at(i))) {
                int last = i;
                while (last + 1 < rows.size() && !oldKeys.contains(newKeyList.at(last + 1)))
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
