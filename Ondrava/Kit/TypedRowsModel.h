#pragma once

#include "IncrementalListModel.h"

#include <QList>
#include <QObject>

// A list of typed rows with an `id`, one role per field: a delegate binds plain values instead of
// a map the engine turns into a script object per row. A new list changes only the rows that
// differ (matched by id), so the view keeps the other rows' items.
class TypedRowsModel : public IncrementalListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using IncrementalListModel::IncrementalListModel;
    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// The rows of one type: the subclass names its roles and reads them from `rows()`.
template<typename RowType>
class TypedRowsModelOf : public TypedRowsModel
{
public:
    using Row = RowType;
    using TypedRowsModel::TypedRowsModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows)
    {
        const int before = count();
        replaceRowsByKey(m_rows, rows, [](const Row &row) { return row.id; });
        if (count() != before)
            emit countChanged();
    }

protected:
    // The row at a valid index of this model, or none.
    const Row *rowAt(const QModelIndex &index) const
    {
        return index.isValid() && index.row() < int(m_rows.size()) ? &m_rows.at(index.row()) : nullptr;
    }

private:
    QList<Row> m_rows;
};
