/*
 * Records something that has already happened to a plan, such as a paid instalment, a prepayment,
 * a rate change or a statement amount. recordEntry checks the plan, type, date and amounts, then
 * takes one of two paths: "paid" goes through markPaid, which may report that nothing was added,
 * while the other types build a PlanEntry for addEntry. The argument checks come before the write
 * on both paths, so a refused call leaves the plan as it was. The plan is then read again, so that
 * the card and the reply show the new state.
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

namespace {

// Picks the period meant by a call that names none. A loan with no next period gives an empty
// result, which recordEntry has to handle. An iou never does: without a schedule, or with one that
// has no next period, it falls back to 1.
std::optional<int> currentPeriod(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->nextPeriod;
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return card->currentPeriod;
    const auto &iou = std::get<PlanSummary::Iou>(summary.value);
    if (iou.schedule && iou.schedule->nextPeriod)
        return iou.schedule->nextPeriod;
    return 1;
}

QString noPeriodText(const QString &kind)
{
    return kind == QLatin1String("card") ? QStringLiteral("这张卡还没有出过账单，没有可记录的期数")
                                         : QStringLiteral("这个计划现在没有可记录的期数");
}

} // namespace

QString recordEntry(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto id = planId(args);
    // Throws when the id is missing, so the later uses of *id are valid.
    const auto item = findPlan(id, *d.store, today);
    const auto type = argString(args, QStringLiteral("type"));
    if (!type)
        throw ToolError(QStringLiteral("缺少参数 type"));
    if (!item.kind)
        throw ToolError(QStringLiteral("计划 #%1 需要更新 App 才能记录").arg(*id));
    if (!item.summary)
        throw ToolError(QStringLiteral("计划 #%1 的参数有误（").arg(*id) + item.error.value_or(QStringLiteral("算不出来"))
                        + QStringLiteral("），先用 save_plan 修正"));
    const QString kind = item.plan.kind;
    const QStringList allowed = entryTypes().value(kind);
    if (!allowed.contains(*type))
        throw ToolError(planKindLabel(kind, QStringLiteral("zh")) + QStringLiteral("计划不能记「") + *type
                        + QStringLiteral("」，可用的类型：") + allowed.join(QStringLiteral("、")));
    // An absent date means today. The check below refuses later days, because entries describe
    // past events.
    const Day date = day(args, QStringLiteral("date"), today).value_or(today);
    if (date > today)
        throw ToolError(QStringLiteral("日期 ") + planDayText(date)
                        + QStringLiteral(" 在今天之后，只能记已经发生的事；没写年份的日期按最近的未来算，请带上年份"));
    const auto amount = fen(args, QStringLiteral("amount"));
    if ((*type == QLatin1String("prepay") || *type == QLatin1String("statement") || *type == QLatin1String("repay"))
        && (!amount || *amount < 1))
        throw ToolError(QStringLiteral("记「") + *type + QStringLiteral("」需要大于 0 的金额 amount"));
    const auto newRate = rate(args, QStringLiteral("rate"));
    if (*type == QLatin1String("rate") && !newRate)
        throw ToolError(QStringLiteral("记利率调整需要新的年利率 rate"));
    const PlanSummary &summary = *item.summary;
    const auto current = currentPeriod(summary);
    const auto givenPeriod = integer(args, QStringLiteral("period"), 1, 2000, QStringLiteral("period"));

    if (*type == QLatin1String("paid")) {
        const auto limit = PlanRules::periodLimit(item, summary, today);
        std::optional<int> period = givenPeriod ? std::optional<int>(checkedPeriod(*givenPeriod)) : current;
        if (!period && kind == QLatin1String("card"))
            throw ToolError(QStringLiteral("这张卡还没有出过账单，没有可标记已还的期数"));
        // The period can still be empty here for a loan with no next period. The range check is
        // then skipped and markPaid receives the empty period.
        if (period) {
            if (!limit || *limit < 1)
                throw ToolError(kind == QLatin1String("card") ? QStringLiteral("这张卡还没有出过账单，没有可记录的期数")
                                                              : QStringLiteral("这个计划现在没有可记录的期数"));
            if (*period < 1 || *period > *limit)
                throw ToolError(periodRangeText(*period, *limit));
        }
        // A false result is not treated as an error: the reply says nothing was added twice, and
        // the card and plan line are still produced.
        const bool recorded = d.store->markPaid(*id, period, today, date, std::nullopt);
        const auto after = findPlan(id, *d.store, today);
        context.sink->card = planCard(after);
        if (!recorded)
            return QStringLiteral("这一期已经记录过已还（或已还清），没有重复记录。") + planLine(after);
        return QStringLiteral("已记录。") + planLine(after);
    }

    std::optional<int> defaultPeriod;
    std::optional<int> limit = PlanRules::periodLimit(item, summary, today);
    const bool loanPrepay = kind == QLatin1String("loan") && *type == QLatin1String("prepay");
    if (loanPrepay) {
        const auto &loan = std::get<PlanSummary::Loan>(summary.value);
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清，不能提前还款"));
        if (loan.count < 2)
            throw ToolError(QStringLiteral("只有 1 期的贷款不能提前还款"));
        // A prepayment acts on the periods after the one it is filed under, so the default is the
        // last paid period, held between 1 and count - 1. With 12 periods, 0 paid gives 1 and 5
        // paid gives 5.
        defaultPeriod = std::min(loan.count - 1, std::max(loan.paidCount, 1));
        // The final period has nothing after it to reduce, so a limit of 12 becomes 11.
        if (limit)
            limit = *limit - 1;
    }
    if (*type == QLatin1String("rate") && !current)
        throw ToolError(QStringLiteral("这笔贷款已经还清，没有可调整利率的期数"));
    // A period from the arguments wins, then the prepayment default, then the current period.
    std::optional<int> period = givenPeriod ? std::optional<int>(checkedPeriod(*givenPeriod)) : (defaultPeriod ? defaultPeriod : current);
    if (!period)
        throw ToolError(QStringLiteral("没有可记录的期数，请用 period 指定"));
    // One period holds at most one prepayment and one rate change. Statement and repay entries are
    // not tested for duplicates here.
    if (*type == QLatin1String("prepay") || *type == QLatin1String("rate")) {
        if (const auto duplicate = PlanRules::entry(item.entries, *type, *period))
            throw ToolError(duplicateText(*duplicate, *period));
    }
    if (!limit || *limit < 1)
        throw ToolError(noPeriodText(kind));
    if (*period < 1 || *period > *limit)
        throw ToolError(periodRangeText(*period, *limit));

    PlanEntry entry;
    entry.type = *type;
    entry.date = date;
    entry.period = period;
    entry.amount = amount;
    QString modeNote;
    if (*type == QLatin1String("prepay")) {
        const auto [mode, noteText] = prepayMode(item, args);
        entry.data[QStringLiteral("mode")] = JSON(mode);
        modeNote = noteText;
    }
    if (newRate)
        entry.data[QStringLiteral("rate")] = JSON(*newRate);
    QString impact;
    // Worked out before the write, so an exception from impactText leaves nothing stored.
    // item.entries is still the list read at the start, without the new entry.
    if (*type == QLatin1String("prepay") || *type == QLatin1String("rate"))
        impact = impactText(item, item.entries, entry);
    d.store->addEntry(*id, entry, today);
    const auto after = findPlan(id, *d.store, today);
    context.sink->card = planCard(after);
    return QStringLiteral("已记录。") + (impact.isEmpty() ? QString() : impact + modeNote + u'\n') + planLine(after);
}

} // namespace PlanTools
