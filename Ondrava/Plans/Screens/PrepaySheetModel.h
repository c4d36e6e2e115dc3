#pragma once

#include "LoanSheetModel.h"

// The prepayment sheet of a loan: the amount, the period after which it applies, and whether
// it shortens the term or lowers the instalments (interest-only loans always lower them).
class PrepaySheetModel : public LoanSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan screens")
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
    Q_PROPERTY(QString after READ after WRITE setAfter NOTIFY changed)
    // "shorten" or "reduce"
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(bool showMode READ showMode CONSTANT)

public:
    PrepaySheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave,
                     QObject *parent = nullptr);

    QString amount() const { return m_amount; }
    void setAmount(const QString &amount);
    QString after() const { return m_after; }
    void setAfter(const QString &after);
    QString mode() const { return LoanCalc::prepayModeRawValue(m_mode); }
    void setMode(const QString &mode);
    bool showMode() const;
    PlanSheetRules::Check check() const override;

protected:
    QString calcFailedText() const override;

private:
    QString m_amount;
    QString m_after;
    LoanCalc::PrepayMode m_mode = LoanCalc::PrepayMode::Shorten;
};
