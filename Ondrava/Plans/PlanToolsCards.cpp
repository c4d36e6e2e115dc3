/*
 * Renders a stored plan as one line of text and as a card. Both work from the plan's summary and
 * still give a result without one: the line states the reason, and the card keeps its title and
 * kind but has no date or amount.
 */
#include "PlanToolsInternal.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "LoanKind.h"
#include "Money.h"
#include "PlanError.h"
#include "PlanForm.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "RecordNumbers.h"
#include "ToolText.h"

namespace PlanTools {

QString planLine(const PlanRepository::Item &item)
{
    if (item.summary)
        return describePlan(item.plan, *item.summary);
    return QStringLiteral("#%1 ").arg(item.plan.id) + item.plan.title + QStringLiteral("（")
        + (item.error ? QStringLiteral("参数有误：") + *item.error : QStringLiteral("需要更新 App 才能查看")) + QStringLiteral("）");
}

// Date and amount describe the next payment. A paid card bill or a fully repaid personal loan has
// neither.
chatcard::ChatCard planCard(const PlanRepository::Item &item)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("plan");
    card.id = item.plan.id;
    card.title = item.plan.title;
    card.category = item.plan.kind;
    card.note = planKindLabel(item.plan.kind, QStringLiteral("zh"));
    std::optional<Day> date;
    std::optional<qint64> amount;
    if (item.summary) {
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
            date = loan->nextDate;
            amount = loan->nextAmount;
        } else if (const auto *bill = std::get_if<PlanSummary::Card>(&item.summary->value)) {
            if (!bill->paid) {
                date = bill->dueDate;
                amount = bill->amount;
            }
        } else {
            const auto &iou = std::get<PlanSummary::Iou>(item.summary->value);
            if (iou.remaining != 0) {
                // Instalments come first, and each value falls back on its own: the date to the
                // agreed due date, the amount to all that remains.
                date = iou.schedule && iou.schedule->nextDate ? iou.schedule->nextDate : iou.dueDate;
                amount = iou.schedule && iou.schedule->nextAmount ? iou.schedule->nextAmount : std::optional<qint64>(iou.remaining);
            }
        }
    }
    if (date)
        card.date = planDayText(*date);
    // The card's amount is defined in yuan: converted from fen at the last step.
    if (amount)
        card.amount = double(*amount) / 100.0;
    return card;
}

} // namespace PlanTools
