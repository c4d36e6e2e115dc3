#include "PlanRowsModel.h"

PlanRowsModel::PlanRowsModel(QObject *parent) : IncrementalListModel(parent) {}

int PlanRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlanRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case PlanIdRole: return row.id;
    case SectionRole: return row.section;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case TrailingRole: return row.trailing ? QVariant(*row.trailing) : QVariant();
    case AlertRole: return row.alert;
    case ProgressRole: return row.progress;
    default: return {};
    }
}

QHash<int, QByteArray> PlanRowsModel::roleNames() const
{
    return {{PlanIdRole, "planId"},     {SectionRole, "section"},   {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {TrailingRole, "trailing"}, {AlertRole, "alert"},       {ProgressRole, "progress"}};
}

void PlanRowsModel::setRows(const QList<Row> &rows)
{
    const int before = count();
    // A payment or a new day changes a few rows: the view keeps the others' items.
    replaceRowsByKey(m_rows, rows, [](const Row &row) { return row.id; });
    if (count() != before)
        emit countChanged();
}
