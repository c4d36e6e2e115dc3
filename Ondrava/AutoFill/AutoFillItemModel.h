#pragma once

#include "FillItem.h"
#include "IncrementalListModel.h"

// What one row of the fill panel shows: the candidate's id and its texts, no search keys. Rows
// are made where the matching runs (a worker for long lists), so a keystroke only swaps these
// light rows on the GUI thread.
struct AutoFillRow
{
    QString id;
    QString headline;
    QString subline;
    QString masked;
    QString symbol;
    FillItem::Field field = FillItem::Field::number;

    // The texts are chosen by field kind, in that interface language.
    static AutoFillRow of(const FillItem &item, const QString &language);
    static QList<AutoFillRow> of(const QList<FillItem> &items, const QString &language);

    friend bool operator==(const AutoFillRow &, const AutoFillRow &) = default;
};

// The candidates the fill panel lists. A keystroke updates the rows in place rather than
// resetting the list.
class AutoFillItemModel : public IncrementalListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, HeadlineRole, SublineRole, MaskedRole, SymbolRole, FieldRole };

    using IncrementalListModel::IncrementalListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<AutoFillRow> &rows);
    // Lets go of the rows and their buffer.
    void clear();
    const QList<AutoFillRow> &rows() const { return m_rows; }
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<AutoFillRow> m_rows;
};
