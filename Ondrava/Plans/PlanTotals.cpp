/*
 * Adds up what is owed, lent, overdue and due this month, and finds the debt that falls due next.
 * compute() walks the plans once and leaves the differences between loans, cards and ious to small
 * helpers that branch on the summary's variant. monthSummaryLine() turns the result into one line
 * of text, and calls nextDueDay() and nextAmount() again so that the text follows the same rules
 * as the totals.
 */
#include "PlanTotals.h"

#include "Money.h"
#include "PlanTexts.h"

#include <limits>

namespace PlanTotals {

namespace {

// An addition can overflow only when both operands have the same sign, so the sign of value tells
// which end to clamp to. A sum 10 below the maximum plus 25 ends at the maximum.
void addSaturating(qint64 &sum, qint64 value)
{
    if (__builtin_add_overflow(sum, value, &sum))
        sum = value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// A card always counts, even when paid or without an amount; debtOf() then gives 0 for it. Money
// lent is not a debt.
bool isDebt(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->nextPeriod.has_value();
    if (std::holds_alternative<PlanSummary::Card>(summary.value))
        return true;
    const auto &iou = std::get<PlanSummary::Iou>(summary.value);
    return !iou.lend && iou.remaining != 0;
}

qint64 debtOf(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->remainingPrincipal;
    // A paid card, or one whose amount is not known, contributes nothing.
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return !card->paid && card->amount ? *card->amount : 0;
    return std::get<PlanSummary::Iou>(summary.value).remaining;
}

bool isOverdue(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->overdueCount > 0;
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return card->isOverdue;
    return std::get<PlanSummary::Iou>(summary.value).isOverdue;
}

} // namespace

std::optional<Day> nextDueDay(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->nextDate;
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return card->paid ? std::nullopt : std::optional<Day>(card->dueDate);
    const auto &iou = std::get<PlanSummary::Iou>(summary.value);
    // A settled iou has no due day, even if its stored dueDate is still set.
    if (iou.remaining == 0)
        return std::nullopt;
    if (iou.schedule && iou.schedule->nextDate)
        return iou.schedule->nextDate;
    return iou.dueDate;
}

std::optional<qint64> nextAmount(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->nextAmount;
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return !card->paid && card->amount ? card->amount : std::nullopt;
    const auto &iou = std::get<PlanSummary::Iou>(summary.value);
    // Without a schedule the whole remaining sum is due at once. The same fallback applies when
    // the schedule has no next amount.
    if (!iou.schedule)
        return iou.remaining;
    return iou.schedule->nextAmount ? iou.schedule->nextAmount : std::optional<qint64>(iou.remaining);
}

Totals compute(const std::vector<std::pair<Plan, PlanSummary>> &plans, const Day &today)
{
    Totals totals;
    std::optional<Day> earliest;
    for (const auto &pair : plans) {
        const PlanSummary &summary = pair.second;
        ++totals.count;
        if (isOverdue(summary))
            ++totals.overdue;
        // Lent money is added before the debt test, because that test skips these plans.
        if (const auto *iou = std::get_if<PlanSummary::Iou>(&summary.value); iou && iou->lend)
            addSaturating(totals.lent, iou->remaining);
        if (!isDebt(summary))
            continue;
        addSaturating(totals.debt, debtOf(summary));
        const auto due = nextDueDay(summary);
        // Compares year and month only, so days already past in this month count too. On 15 March,
        // a debt due on 3 March is added here but cannot become next, while one due on 2 April can
        // be next but is not added.
        if (due && due->year == today.year && due->month == today.month)
            addSaturating(totals.monthDue, nextAmount(summary).value_or(0));
        // The strict comparison keeps the first plan in the list when two fall due on the same
        // day.
        if (due && *due >= today && (!earliest || *due < *earliest)) {
            earliest = due;
            totals.next = pair;
        }
    }
    return totals;
}

} // namespace PlanTotals

QString monthSummaryLine(const PlanTotals::Totals &totals, const QString &language)
{
    const bool en = language == QLatin1String("en");
    if (totals.count == 0)
        return en ? QStringLiteral("No repayments yet") : QStringLiteral("还没有还款计划");
    QString line;
    if (totals.monthDue > 0)
        line = (en ? QStringLiteral("Due this month ") : QStringLiteral("本月待还 ")) + formatFen(totals.monthDue);
    else
        line = en ? QStringLiteral("Nothing due this month") : QStringLiteral("本月没有待还");
    if (totals.next) {
        const auto &[plan, summary] = *totals.next;
        if (const auto due = PlanTotals::nextDueDay(summary)) {
            line += en ? QStringLiteral(" · Next ") + planMonthDay(due->month, due->day, language)
                       : QStringLiteral(" · 下一笔 %1/%2").arg(due->month).arg(due->day);
            line += QStringLiteral(" ") + plan.title;
            // The amount is left out when unknown, as for a card without a statement amount.
            if (const auto amount = PlanTotals::nextAmount(summary))
                line += QStringLiteral(" ") + formatFen(*amount);
        }
    }
    return line;
}
