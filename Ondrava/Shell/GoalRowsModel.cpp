/*
 * Turns goal rows into what QML reads, either one value per role or a whole row as a map. The base
 * class holds the rows, while data() and roleNames() here must cover the same roles.
 */
#include "GoalRowsModel.h"

QVariantMap GoalRow::toMap() const
{
    return {{"id", id},           {"title", title},     {"finished", finished}, {"progress", progress},
            {"fraction", fraction}, {"hasNext", hasNext}, {"next", next}};
}

GoalRowsModel::GoalRowsModel(QObject *parent) : TypedRowsModelOf(parent) {}

QVariant GoalRowsModel::data(const QModelIndex &index, int role) const
{
    const Row *found = rowAt(index);
    // An index with no row behind it yields an invalid QVariant.
    if (!found)
        return {};
    const Row &row = *found;
    switch (role) {
    case GoalIdRole: return row.id;
    case TitleRole: return row.title;
    case FinishedRole: return row.finished;
    case ProgressRole: return row.progress;
    case FractionRole: return row.fraction;
    case HasNextRole: return row.hasNext;
    case NextRole: return row.next;
    case RowRole: return row.toMap();
    default: return {};
    }
}

QHash<int, QByteArray> GoalRowsModel::roleNames() const
{
    // The id goes out as goalId, since id is a reserved word in QML, though the map from toMap()
    // keeps it as id.
    return {{GoalIdRole, "goalId"},     {TitleRole, "title"},     {FinishedRole, "finished"}, {ProgressRole, "progress"},
            {FractionRole, "fraction"}, {HasNextRole, "hasNext"}, {NextRole, "next"},         {RowRole, "row"}};
}
