/*
 * Hands the fields of an inbox row to a view as seven typed roles; data and roleNames must cover
 * the same roles, or a delegate binds a name without a value.
 */
#include "InboxRowsModel.h"

InboxRowsModel::InboxRowsModel(QObject *parent) : TypedRowsModelOf(parent) {}

QVariant InboxRowsModel::data(const QModelIndex &index, int role) const
{
    // Null when the index names no row.
    const Row *found = rowAt(index);
    if (!found)
        return {};
    const Row &row = *found;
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
