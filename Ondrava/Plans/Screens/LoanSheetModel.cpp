#include "LoanSheetModel.h"

#include "AppLanguage.h"
#include "Money.h"

LoanSheetModel::LoanSheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave,
                               QObject *parent)
    : FormSheet(parent), m_item(std::move(item)), m_summary(summary), m_today(today), m_onSave(std::move(onSave))
{
}

void LoanSheetModel::setItem(PlanRepository::Item item, PlanSummary::Loan summary)
{
    m_item = std::move(item);
    m_summary = summary;
    update();
}

void LoanSheetModel::update()
{
    const PlanSheetRules::Check verdict = check();
    const QString message = PlanSheetRules::checkText(verdict);
    m_line.clear();
    m_lineAlert = false;
    bool previewed = false;
    if (!message.isEmpty()) {
        m_line = message;
        m_lineAlert = true;
    } else if (verdict.kind == PlanSheetRules::Check::Kind::Ok) {
        try {
            const PlanSheetRules::Impact impact = PlanSheetRules::impact(m_item, verdict.entry);
            const auto payment = [](const std::optional<qint64> &fen) {
                return fen ? formatFen(*fen) : QStringLiteral("-");
            };
            m_line = localizedText(QStringLiteral("剩余期数 %1 → %2 · 下一期 %3 → %4"))
                         .arg(impact.periodsBefore)
                         .arg(impact.periodsAfter)
                         .arg(payment(impact.paymentBefore), payment(impact.paymentAfter));
            if (impact.interestSaved >= 0) {
                m_line += localizedText(QStringLiteral(" · 省下利息 %1")).arg(formatFen(impact.interestSaved));
            } else {
                // The negation of the most negative amount does not fit; it saturates.
                const qint64 more = impact.interestSaved == std::numeric_limits<qint64>::min()
                    ? std::numeric_limits<qint64>::max() : -impact.interestSaved;
                m_line += localizedText(QStringLiteral(" · 多付利息 %1")).arg(formatFen(more));
            }
            previewed = true;
        } catch (const std::exception &) {
            m_line = calcFailedText();
            m_lineAlert = true;
        }
    }
    m_canSave = !m_busy && previewed;
    emit changed();
}

void LoanSheetModel::save()
{
    if (!m_canSave)
        return;
    const PlanSheetRules::Check verdict = check();
    if (verdict.kind == PlanSheetRules::Check::Kind::Ok && m_onSave)
        m_onSave(verdict.entry);
}
