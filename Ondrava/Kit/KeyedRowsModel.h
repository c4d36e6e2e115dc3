#pragma once

#include "IncrementalListModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A list of rows for a view, each a map under the role "row" with a unique value under
// `keyField`. A new list changes only what differs: a row whose content changed is updated in
// place, rows that came, went or moved are inserted or removed there alone, so the view keeps
// its other delegates and its scroll position.
class KeyedRowsModel : public IncrementalListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { RowRole = Qt::UserRole + 1 };

    explicit KeyedRowsModel(QString keyField, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    QVariantList rows() const;
    void setRows(const QVariantList &rows);
    // A list of other rows altogether (a search's results for a new query): a row in both keeps
    // its delegate, and the others' delegates show the new rows, instead of every one going and
    // a new one being made.
    void replaceRowsInPlace(const QVariantList &rows);

signals:
    void countChanged();

private:
    void setRows(const QVariantList &rows, bool byKey);

    // Each row with its key, taken once when the row comes: lists of thousands are compared
    // at every change.
    struct Entry
    {
        QString key;
        QVariant row;
        bool operator==(const Entry &other) const { return row == other.row; }
    };

    QString m_keyField;
    QList<Entry> m_rows;
};
