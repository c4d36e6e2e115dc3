#pragma once

#include "StatementFile.h"

#include <QHash>

// The statement parser fed one row at a time: the readers hand each row over as they read it,
// so a large file is never held as a whole table of cells. Until the header row is found a
// row is only searched for it; below it every row is read at once, and only the direction of
// amounts that depends on the whole column (the majority of negatives) is settled at the end.
class StatementParser
{
public:
    explicit StatementParser(const QList<ExistingExpense> &existing);

    void add(const QStringList &row);
    // The statement, or none when no header row was found or no row was usable.
    std::optional<StatementImport> finish();

    // Usable rows so far.
    qsizetype rowCount() const { return m_rows.size(); }

private:
    struct Columns
    {
        int date = 0;
        std::optional<int> amount, expense, income, direction, category, type, counterparty, description, status,
            remark;
    };
    // A usable row whose direction may wait for the majority of negatives.
    struct Pending
    {
        StatementRow row;              // amount: the magnitude; category: as money spent
        std::optional<double> value;   // the amount cell, when the direction waits for the majority
        bool received = false;         // when it does not wait
        QString key;                   // what the duplicate test looks for in a recorded note
        bool noteEmpty = false;
    };

    bool findHeader(const QStringList &row);
    void addData(const QStringList &row);

    const QList<ExistingExpense> &m_existing;
    QHash<Day, QList<qsizetype>> m_byDay; // the recorded expenses by day, in their order
    std::optional<Columns> m_columns;
    StatementImport::Source m_source = StatementImport::Source::generic;
    qsizetype m_numbers = 0;
    qsizetype m_negatives = 0;
    bool m_anyDataRow = false;
    QList<Pending> m_rows;
};
