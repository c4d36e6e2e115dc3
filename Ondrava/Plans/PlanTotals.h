#pragma once

#include "Plan.h"

#include <optional>
#include <utility>
#include <vector>

// The month's totals over the active plans whose summary could be computed.
namespace PlanTotals {

struct Totals
{
    qint64 monthDue = 0;
    qint64 debt = 0;
    qint64 lent = 0;
    std::optional<std::pair<Plan, PlanSummary>> next;
    int overdue = 0;
    int count = 0;
};

// Sums saturate instead of wrapping: parameters that skipped validation cannot overflow them.
Totals compute(const std::vector<std::pair<Plan, PlanSummary>> &plans, const Day &today);

// When a debt falls due next, and how much; none when nothing does.
std::optional<Day> nextDueDay(const PlanSummary &summary);
std::optional<qint64> nextAmount(const PlanSummary &summary);

} // namespace PlanTotals

// "本月待还 ¥3,000.00 · 下一笔 3/15 房贷 ¥3,000.00"
QString monthSummaryLine(const PlanTotals::Totals &totals, const QString &language);
