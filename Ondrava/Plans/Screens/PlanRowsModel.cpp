/*
 * Serves the plan rows to views role by role. A delegate binds to the names in roleNames, so a new
 * role needs an entry there, a case in data and a value in the Roles enum.
 */
#include "PlanRowsModel.h"

PlanRowsModel::PlanRowsModel(QObject *parent) : TypedRowsModelOf(parent) {}

QVariant PlanRowsModel::data(const QModelIndex &index, int role) const
{
    const Row *found = rowAt(index);
    if (!found)
        return {};
    const Row &row = *found;
    switch (role) {
    case PlanIdRole: return row.id;
    case SectionRole: return row.section;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    // A row without trailing text gives an invalid QVariant, which QML sees as undefined, so a
    // delegate can tell it from an empty text.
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
