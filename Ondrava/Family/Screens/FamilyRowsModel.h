#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rows of the family people section, each a map with a unique "key". A new list changes
// only what differs: rows whose content changed, rows that came and rows that went, so the
// view keeps its other rows and its scroll position.
class FamilyRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the joined family model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }
    const QVariantList &rows() const { return m_rows; }
    void setRows(const QVariantList &rows);

signals:
    void countChanged();

private:
    QVariantList m_rows;
};
