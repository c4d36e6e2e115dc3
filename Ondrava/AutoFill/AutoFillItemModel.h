#pragma once

#include "FillItem.h"
#include "IncrementalListModel.h"

// The candidates the fill panel lists, with the row texts chosen by field kind. A keystroke
// updates the rows in place rather than resetting the list.
class AutoFillItemModel : public IncrementalListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, HeadlineRole, SublineRole, MaskedRole, SymbolRole, FieldRole };

    using IncrementalListModel::IncrementalListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(const QList<FillItem> &items, const QString &language);
    const QList<FillItem> &items() const { return m_items; }
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<FillItem> m_items;
    QString m_language;
};
