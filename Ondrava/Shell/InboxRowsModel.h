#pragma once

#include "IncrementalListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The inbox's items as a view shows them, one typed role per field: a delegate binds plain
// values instead of turning a map into a script object per row. A new list changes only the
// rows that differ (by the item's id), so the view keeps its other rows and their animations.
class InboxRowsModel : public IncrementalListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the inbox's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        qint64 id = 0;
        QString icon;
        QString title;
        QString body;
        bool read = false;
        QString time;
        // A same-person question that can be answered from the row.
        bool mergeable = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Roles { ItemIdRole = Qt::UserRole + 1, IconRole, TitleRole, BodyRole, ReadRole, TimeRole, MergeableRole };

    explicit InboxRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
