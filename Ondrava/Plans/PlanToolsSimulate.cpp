/*
 * Shows what a prepayment or a rate change would do to a loan, without storing anything. It
 * applies checks like those of recordEntry, builds a PlanEntry that exists just for this call, and
 * lets impactText compare the schedule with and without it. Since the entry is not saved, repeated
 * calls start from the same recorded state.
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

QString simulateChange(const Deps &d, const JSONObject &args, ToolContext &)
{
    const Day today = d.today();
    const auto item = findPlan(planId(args), *d.store, today);
    if (item.plan.kind != QLatin1String("loan"))
        throw ToolError(QStringLiteral("只有贷款可以试算提前还款或利率调整"));
    if (!item.summary || !std::holds_alternative<PlanSummary::Loan>(item.summary->value))
        throw ToolError(item.error.value_or(QStringLiteral("这个计划暂时算不了")));
    // Refers into item, which therefore has to stay alive and unchanged for the rest of the
    // function.
    const auto &loan = std::get<PlanSummary::Loan>(item.summary->value);
    const auto type = argString(args, QStringLiteral("type"));
    if (!type)
        throw ToolError(QStringLiteral("缺少参数 type"));
    if (*type != QLatin1String("prepay") && *type != QLatin1String("rate"))
        throw ToolError(QStringLiteral("type 只能是 prepay 或 rate"));
    const auto amount = fen(args, QStringLiteral("amount"));
    if (*type == QLatin1String("prepay") && (!amount || *amount < 1))
        throw ToolError(QStringLiteral("试算提前还款需要大于 0 的金额 amount"));
    const auto newRate = rate(args, QStringLiteral("rate"));
    if (*type == QLatin1String("rate") && !newRate)
        throw ToolError(QStringLiteral("试算利率调整需要新的年利率 rate"));
    // Also the mode written into a rate entry, since prepayMode is consulted for prepayments
    // alone.
    QString mode = QStringLiteral("reduce");
    QString note;
    int defaultPeriod = 0;
    int limit = 0;
    if (*type == QLatin1String("prepay")) {
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清，不能提前还款"));
        if (loan.count < 2)
            throw ToolError(QStringLiteral("只有 1 期的贷款不能提前还款"));
        std::tie(mode, note) = prepayMode(item, args);
        // Same default as in recordEntry: the last paid period, held between 1 and count - 1. With
        // 24 periods and 24 - 1 = 23 as the limit, 7 paid gives 7.
        defaultPeriod = std::min(loan.count - 1, std::max(loan.paidCount, 1));
        limit = loan.count - 1;
    } else {
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清"));
        // A rate change covers its own period as well, so it starts at the next unpaid one and may
        // fall on the last.
        defaultPeriod = *loan.nextPeriod;
        limit = loan.count;
    }
    const auto given = integer(args, QStringLiteral("period"), 1, 2000, QStringLiteral("period"));
    const int period = given ? checkedPeriod(*given) : defaultPeriod;
    // Tested before the range, so a period that already has such an entry gets the more specific
    // message.
    if (const auto duplicate = PlanRules::entry(item.entries, *type, period))
        throw ToolError(duplicateText(*duplicate, period));
    if (limit < 1)
        throw ToolError(QStringLiteral("这个计划现在没有可记录的期数"));
    if (period < 1 || period > limit)
        throw ToolError(periodRangeText(period, limit));
    PlanEntry entry;
    entry.type = *type;
    entry.date = today;
    entry.period = period;
    entry.amount = amount;
    entry.data[QStringLiteral("mode")] = JSON(mode);
    if (newRate)
        entry.data[QStringLiteral("rate")] = JSON(*newRate);
    return impactText(item, item.entries, entry) + note;
}

} // namespace PlanTools
