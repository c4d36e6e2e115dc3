#pragma once

#include "TypedRowsModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct PlanRow
{
    qint64 id = 0;
    QString section;
    QString title;
    QString subtitle;
    std::optional<QString> trailing;
    bool alert = false;
    double progress = -1; // < 0: no bar
    friend bool operator==(const PlanRow &, const PlanRow &) = default;
};

// The rows of the list of plans, each under its section's title: a view makes only the rows
// it shows and their section headers, and a change of the plans updates the rows that differ.
class PlanRowsModel : public TypedRowsModelOf<PlanRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the repayments model")

public:
    enum Roles { PlanIdRole = Qt::UserRole + 1, SectionRole, TitleRole, SubtitleRole, TrailingRole, AlertRole, ProgressRole };

    explicit PlanRowsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
