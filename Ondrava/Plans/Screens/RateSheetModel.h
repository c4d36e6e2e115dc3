#pragma once

#include "LoanSheetModel.h"

// The rate-change sheet of a loan: the new annual rate and the first period it applies to.
class RateSheetModel : public LoanSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan screens")
    Q_PROPERTY(QString rate READ rate WRITE setRate NOTIFY changed)
    Q_PROPERTY(QString from READ from WRITE setFrom NOTIFY changed)

public:
    RateSheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave,
                   QObject *parent = nullptr);

    QString rate() const { return m_rate; }
    void setRate(const QString &rate);
    QString from() const { return m_from; }
    void setFrom(const QString &from);
    PlanSheetRules::Check check() const override;

protected:
    QString calcFailedText() const override;

private:
    QString m_rate;
    QString m_from;
};
