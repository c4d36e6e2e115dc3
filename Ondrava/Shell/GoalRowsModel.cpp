#include "GoalRowsModel.h"

QVariantMap GoalRowsModel::Row::toMap() const
{
    return {{"id", id},           {"title", title},     {"finished", finished}, {"progress", progress},
            {"fraction", fraction}, {"hasNext", hasNext}, {"next", next}};
}

GoalRowsModel::GoalRowsModel(QObject *parent) : IncrementalListModel(parent) {}

int GoalRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GoalRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows.at(index.row());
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
    return {{GoalIdRole, "goalId"},     {TitleRole, "title"},     {FinishedRole, "finished"}, {ProgressRole, "progress"},
            {FractionRole, "fraction"}, {HasNextRole, "hasNext"}, {NextRole, "next"},         {RowRole, "row"}};
}

void GoalRowsModel::setRows(const QList<Row> &rows)
{
    const int before = count();
    replaceRowsByKey(m_rows, rows, [](const Row &row) { return row.id; });
    if (count() != before)
        emit countChanged();
}
