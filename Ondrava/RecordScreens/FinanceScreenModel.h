#pragma once

#include "AddExpenseSheetModel.h"
#include "BudgetSheetModel.h"
#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QVariantList>

// The month's spending against the budget, spending per category, the repayments line and the
// ledger (newest 100), with the add and budget sheets and the delete confirmation.
class FinanceScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString monthName READ monthName NOTIFY summaryChanged)
    Q_PROPERTY(QString spentText READ spentText NOTIFY summaryChanged)
    Q_PROPERTY(QString secondValue READ secondValue NOTIFY summaryChanged)
    Q_PROPERTY(QString secondLabel READ secondLabel NOTIFY summaryChanged)
    Q_PROPERTY(bool overspent READ overspent NOTIFY summaryChanged)
    Q_PROPERTY(bool hasBudget READ hasBudget NOTIFY summaryChanged)
    Q_PROPERTY(double ratio READ ratio NOTIFY summaryChanged)
    // "danger", "warning" or "accent".
    Q_PROPERTY(QString level READ level NOTIFY summaryChanged)
    Q_PROPERTY(QString budgetLine READ budgetLine NOTIFY summaryChanged)
    // Empty while there is no repayment plan (or nothing reports them).
    Q_PROPERTY(QString repaymentsLine READ repaymentsLine NOTIFY summaryChanged)
    // {label, value, fraction} per category of the month, largest first.
    Q_PROPERTY(KeyedRowsModel *categoryModel READ categoryModel CONSTANT)
    // Role "row": {id, title, subtitle, trailing, income} per row, keyed by id.
    Q_PROPERTY(KeyedRowsModel *ledgerModel READ ledgerModel CONSTANT)
    Q_PROPERTY(bool adding READ adding WRITE setAdding NOTIFY presentationChanged)
    Q_PROPERTY(bool budgetSheet READ budgetSheet WRITE setBudgetSheet NOTIFY presentationChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY presentationChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY presentationChanged)
    Q_PROPERTY(AddExpenseSheetModel *addSheet READ addSheet CONSTANT)
    Q_PROPERTY(BudgetSheetModel *budget READ budgetModel CONSTANT)

public:
    static constexpr int ledgerLimit = 100;
    // The ledger's rows shown at first; more as the view nears its end, up to the limit.
    static constexpr int ledgerPage = 25;

    explicit FinanceScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QString monthName() const { return m_monthName; }
    QString spentText() const { return m_spentText; }
    QString secondValue() const { return m_secondValue; }
    QString secondLabel() const { return m_secondLabel; }
    bool overspent() const { return m_overspent; }
    bool hasBudget() const { return m_hasBudget; }
    double ratio() const { return m_ratio; }
    QString level() const { return m_level; }
    QString budgetLine() const { return m_budgetLine; }
    QString repaymentsLine() const { return m_repaymentsLine; }
    QVariantList categories() const { return m_categories.rows(); }
    KeyedRowsModel *categoryModel() { return &m_categories; }
    QVariantList ledger() const { return m_ledger.rows(); }
    KeyedRowsModel *ledgerModel() { return &m_ledger; }
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    bool budgetSheet() const { return m_budgetSheet; }
    void setBudgetSheet(bool shown);
    bool confirming() const { return m_selected != 0; }
    QString selectedTitle() const { return m_selectedTitle; }
    AddExpenseSheetModel *addSheet() { return &m_add; }
    BudgetSheetModel *budgetModel() { return &m_budget; }

    Q_INVOKABLE void askForAdvice();
    Q_INVOKABLE void openRepayments();
    Q_INVOKABLE void select(qint64 id);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void deleteSelected();

signals:
    void summaryChanged();
    void presentationChanged();

protected:
    void loadRecords() override;

private:
    double budget() const;
    void readRepaymentsLine();
    void add(const std::shared_ptr<ExpenseRecord> &record);
    void storeBudget(double value);

    AddExpenseSheetModel m_add;
    BudgetSheetModel m_budget;
    QString m_monthName;
    QString m_spentText;
    QString m_secondValue;
    QString m_secondLabel;
    bool m_overspent = false;
    bool m_hasBudget = false;
    double m_ratio = 0;
    QString m_level;
    QString m_budgetLine;
    QString m_repaymentsLine;
    KeyedRowsModel m_categories{QStringLiteral("label")};
    KeyedRowsModel m_ledger{QStringLiteral("id")};
    bool m_adding = false;
    bool m_budgetSheet = false;
    qint64 m_selected = 0;
    QString m_selectedTitle;
};
