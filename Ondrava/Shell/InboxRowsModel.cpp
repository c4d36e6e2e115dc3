#include "InboxRowsModel.h"

InboxRowsModel::InboxRowsModel(QObject *parent) : IncrementalListModel(parent) {}

int InboxRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InboxRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ItemIdRole: return row.id;
    case IconRole: return row.icon;
    case TitleRole: return row.title;
    case BodyRole: return row.body;
    case ReadRole: return row.read;
    case TimeRole: return row.time;
    case MergeableRole: return row.mergeable;
    default: return {};
    }
}

QHash<int, QByteArray> InboxRowsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {IconRole, "icon"}, {TitleRole, "title"},        {BodyRole, "body"},
            {ReadRole, "read"},     {TimeRole, "time"}, {MergeableRole, "mergeable"}};
}

void InboxRowsModel::setRows(const QList<Row> &rows)
{
    const int before = count();
    replaceRowsByKey(m_rows, rows, [](const Row &row) { return row.id; });
    if (count() != before)
        emit countChanged();
}
