#pragma once

#include "FillItem.h"

#include <QAbstractListModel>

// The candidates the fill panel lists, with the row texts chosen by field kind.
class AutoFillItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, HeadlineRole, SublineRole, MaskedRole, SymbolRole, FieldRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(QList<FillItem> items, const QString &language);
    const QList<FillItem> &items() const { return m_items; }
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<FillItem> m_items;
    QString m_language;
};
