#pragma once

#include "TypedRowsModel.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct GoalRow
{
    qint64 id = 0;
    QString title;
    bool finished = false;
    // "2/5", or 已完成 for a finished goal.
    QString progress;
    double fraction = 0;
    // The first open step's title: a step may have an empty one.
    bool hasNext = false;
    QString next;
    friend bool operator==(const GoalRow &, const GoalRow &) = default;
    // {id, title, finished, progress, fraction, hasNext, next}
    QVariantMap toMap() const;
};

// The goal cards of a list, a role per field: a card reads plain values, not a map the engine
// turns into a script object per card. A new list updates only the cards that differ.
class GoalRowsModel : public TypedRowsModelOf<GoalRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the goals model")

public:
    // "row": the same fields as one map, for a view that reads them so.
    enum Roles { GoalIdRole = Qt::UserRole + 1, TitleRole, FinishedRole, ProgressRole, FractionRole, HasNextRole, NextRole, RowRole };

    explicit GoalRowsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
