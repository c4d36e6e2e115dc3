/*
 * Holds the prepayment form's input and passes it, with the loan and its summary, to the sheet
 * rules for judgement. Each setter goes through the base class's assign.
 */
#include "PrepaySheetModel.h"

#include "AppLanguage.h"
#include "LoanKind.h"

#include <algorithm>

// Starts the period at the last paid one, kept between 1 and count - 1. With 12 periods, 3 paid
// gives 3, none paid gives 1 and all 12 paid gives 11.
PrepaySheetModel::PrepaySheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave,
                                   QObject *parent)
    : LoanSheetModel(std::move(item), summary, today, std::move(onSave), parent),
      m_after(QString::number(std::min(std::max(summary.count - 1, 1), std::max(summary.paidCount, 1))))
{
    update();
}

void PrepaySheetModel::setAmount(const QString &amount)
{
    assign(m_amount, amount);
}

void PrepaySheetModel::setAfter(const QString &after)
{
    assign(m_after, after);
}

void PrepaySheetModel::setMode(const QString &mode)
{
    // Any text other than "reduce" selects Shorten.
    assign(m_mode, mode == QLatin1String("reduce") ? LoanCalc::PrepayMode::Reduce : LoanCalc::PrepayMode::Shorten);
}

bool PrepaySheetModel::showMode() const
{
    try {
        return LoanKind::params(m_item.plan.params).method != LoanCalc::Method::InterestOnly;
    } catch (const std::exception &) {
        // Parameters that cannot be read keep the choice visible.
        return true;
    }
}

PlanSheetRules::Check PrepaySheetModel::check() const
{
    return PlanSheetRules::prepay(m_amount, m_after, m_mode, m_item, m_summary, m_today);
}

QString PrepaySheetModel::calcFailedText() const
{
    return localizedText(QStringLiteral("这样提前还款算不出来，检查一下金额"));
}
