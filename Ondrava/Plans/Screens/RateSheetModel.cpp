/*
 * Holds the new rate and its first period as typed text, and has the sheet rules check them
 * against the loan.
 */
#include "RateSheetModel.h"

#include "AppLanguage.h"

// The period starts at the next one due: 5 when nextPeriod is 5, or 1 when the loan has none.
RateSheetModel::RateSheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave,
                               QObject *parent)
    : LoanSheetModel(std::move(item), summary, today, std::move(onSave), parent),
      m_from(QString::number(summary.nextPeriod.value_or(1)))
{
    update();
}

void RateSheetModel::setRate(const QString &rate)
{
    assign(m_rate, rate);
}

void RateSheetModel::setFrom(const QString &from)
{
    assign(m_from, from);
}

PlanSheetRules::Check RateSheetModel::check() const
{
    return PlanSheetRules::rate(m_rate, m_from, m_item, m_summary, m_today);
}

QString RateSheetModel::calcFailedText() const
{
    return localizedText(QStringLiteral("这些参数算不出来，检查一下数字"));
}
