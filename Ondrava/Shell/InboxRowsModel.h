#pragma once

#include "TypedRowsModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

struct InboxRow
{
    qint64 id = 0;
    QString icon;
    QString title;
    QString body;
    bool read = false;
    QString time;
    // A same-person question that can be answered from the row.
    bool mergeable = false;
    friend bool operator==(const InboxRow &, const InboxRow &) = default;
};

// The inbox's items as a view shows them, one typed role per field: a delegate binds plain
// values instead of turning a map into a script object per row. A new list changes only the
// rows that differ (by the item's id), so the view keeps its other rows and their animations.
class InboxRowsModel : public TypedRowsModelOf<InboxRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the inbox's model")

public:
    enum Roles { ItemIdRole = Qt::UserRole + 1, IconRole, TitleRole, BodyRole, ReadRole, TimeRole, MergeableRole };

    explicit InboxRowsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
