#include "PeriodRowsModel.h"

PeriodRowsModel::PeriodRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int PeriodRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PeriodRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case EventRole: return row.event;
    case PeriodRole: return row.period;
    case EntryIdRole: return row.entryId;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case TrailingRole: return row.trailing ? QVariant(*row.trailing) : QVariant();
    case ToneRole: return row.tone;
    case TappableRole: return row.tappable;
    default: return {};
    }
}

QHash<int, QByteArray> PeriodRowsModel::roleNames() const
{
    return {{EventRole, "event"},       {PeriodRole, "period"},     {EntryIdRole, "entryId"},
            {TitleRole, "title"},       {SubtitleRole, "subtitle"}, {TrailingRole, "trailing"},
            {ToneRole, "tone"},         {TappableRole, "tappable"}};
}

void PeriodRowsModel::setRows(std::vector<Row> rows)
{
    if (rows == m_rows)
        return;
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    // Same length: a payment or a new day changes a few rows, which are updated in place.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}
