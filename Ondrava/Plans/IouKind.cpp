/*
 * Computes what is still owed on a personal debt, in either direction, from its parameters and its
 * "repay" entries. A "method" parameter splits the work in two: instalment plans take their rows
 * from LoanCalc and let the pooled repayments cover them in order, while one-off debts add simple
 * interest to the principal and subtract the repayments. occurrences, summary and triggers all
 * choose between these two paths through isInstalment, so they agree on the state of the debt.
 * validate writes the normalised parameters that the other methods read.
 */
#include "IouKind.h"

#include "LoanKind.h"
#include "PlanError.h"
#include "PlanForm.h"

#include <algorithm>

namespace {

const QString kIouTooLarge = QStringLiteral("金额过大");

// Sums of amounts go through here so that an overflow ends in a PlanError instead of a wrapped
// total.
qint64 iouCheckedAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        throw PlanError(kIouTooLarge);
    return out;
}

// Counts repayments of every date, even after today; entries without an amount are ignored.
qint64 repaidTotal(const std::vector<PlanEntry> &entries)
{
    qint64 total = 0;
    for (const PlanEntry &entry : entries) {
        if (entry.type == QLatin1String("repay") && entry.amount)
            total = iouCheckedAdd(total, *entry.amount);
    }
    return total;
}

} // namespace

bool IouKind::isInstalment(const JSONObject &params)
{
    return argString(params, QStringLiteral("method")).has_value();
}

bool IouKind::lends(const JSONObject &params)
{
    const auto it = params.find(QStringLiteral("direction"));
    // Only the text "borrow" means borrowing; a missing or different value counts as lending.
    return !(it != params.end() && it->second.isString() && it->second.stringValue() == QLatin1String("borrow"));
}

qint64 IouKind::interest(const Day &to, qint64 principal, const LoanCalc::PlatformDecimal &rate, const Day &from)
{
    using Decimal = LoanCalc::PlatformDecimal;
    // A day before the start counts as zero days, so interest is never charged backwards.
    const qint64 days = std::max<qint64>(0, to.dayNumber() - from.dayNumber());
    // The rate is a yearly percentage over 365 days, leap years included: 100000 at 3.65 for 73
    // days is 100000 × 3.65 / 100 × 73 / 365 = 730.
    const Decimal value = Decimal(principal) * rate / 100 * days / 365;
    // The limit is 2^62 − 1, well inside qint64, so the rounding and conversion below cannot leave
    // its range.
    if (value >= Decimal("4611686018427387903") || value <= Decimal("-4611686018427387903"))
        throw PlanError(kIouTooLarge);
    // Halves away from zero: the only rounding of the interest.
    const Decimal rounded = value >= 0 ? boost::multiprecision::floor(value + Decimal("0.5"))
                                       : boost::multiprecision::ceil(value - Decimal("0.5"));
    return rounded.convert_to<qint64>();
}

qint64 IouKind::oneOffInterest(const JSONObject &params, const std::vector<PlanEntry> &entries, const Day &today)
{
    // Instalment interest comes from the schedule rows, not from this formula.
    if (isInstalment(params))
        return 0;
    const auto rateText = argString(params, QStringLiteral("rate"));
    const auto start = parseDay(argString(params, QStringLiteral("startDate")).value_or(QString()));
    const auto principal = paramInt(QStringLiteral("principal"), params);
    if (!rateText || !start || !principal)
        return 0;
    LoanCalc::PlatformDecimal rate;
    try {
        rate = LoanCalc::parseDecimal(*rateText, QStringLiteral("年利率"));
    } catch (const PlanError &) {
        // An unreadable rate is treated as no interest, so a summary can still be made.
        return 0;
    }
    std::vector<const PlanEntry *> repayments;
    for (const PlanEntry &entry : entries) {
        if (entry.type == QLatin1String("repay") && entry.amount && entry.date <= today)
            repayments.push_back(&entry);
    }
    // The running sum must follow the calendar, whatever order the entries were recorded in.
    std::stable_sort(repayments.begin(), repayments.end(), [](const PlanEntry *a, const PlanEntry *b) { return a->date < b->date; });
    qint64 sum = 0;
    for (const PlanEntry *entry : repayments) {
        sum = iouCheckedAdd(sum, *entry->amount);
        const qint64 owed = interest(entry->date, *principal, rate, *start);
        // Interest stops on the day the repayments first cover the principal plus the interest up
        // to then. At 100000 and 3.65, which is 10 a day, 50000 on day 10 falls short of 100100,
        // but a further 50300 on day 30 reaches 100300, so the interest stays at 300. Part
        // payments do not reduce the principal that earns interest.
        if (sum >= iouCheckedAdd(*principal, owed))
            return owed;
    }
    // The debt was not covered by any repayment so far, so interest runs on to today.
    return interest(today, *principal, rate, *start);
}

LoanCalc::Params IouKind::calcParams(const JSONObject &params)
{
    const auto principal = paramInt(QStringLiteral("principal"), params);
    if (!principal)
        throw PlanError(QStringLiteral("缺少金额"));
    const auto months = argInt(params, QStringLiteral("months"));
    if (!months)
        throw PlanError(QStringLiteral("缺少期数"));
    LoanCalc::Params out;
    // This fills the method and the first date, so it has to run before the method check and
    // before the day is taken from firstDate.
    LoanKind::readFirstDateAndMethod(params, out);
    if (out.method == LoanCalc::Method::EqualPrincipalFee)
        throw PlanError(QStringLiteral("借贷的分期方式只能是等额本息、等额本金或先息后本"));
    out.principal = *principal;
    out.months = *months;
    // Without a rate the instalments are computed as interest-free.
    out.rate = argString(params, QStringLiteral("rate")).value_or(QStringLiteral("0"));
    out.day = out.firstDate.day;
    return out;
}

std::vector<Occurrence> IouKind::schedule(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today)
{
    const LoanCalc::Result result = LoanCalc::compute(calcParams(plan.params));
    // Repayments are matched by total only; the period of an entry plays no part.
    qint64 pool = repaidTotal(entries);
    std::vector<Occurrence> out;
    out.reserve(result.periods.size());
    for (const LoanCalc::Period &row : result.periods) {
        Occurrence o = LoanKind::occurrence(row);
        // With rows of 1000 and 2500 repaid, the first two rows are paid, the third carries a
        // paidAmount of 500 and the rest get nothing. A partly covered row still takes its state
        // from its date.
        if (pool >= row.payment) {
            o.state = OccState::Paid;
            pool -= row.payment;
        } else {
            if (pool > 0) {
                o.paidAmount = pool;
                pool = 0;
            }
            o.state = unpaidState(row.date, today);
        }
        out.push_back(o);
    }
    return out;
}

PlanSummary::Iou IouKind::instalmentSummary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today)
{
    const auto list = schedule(plan, entries, today);
    PlanSummary::Iou iou;
    iou.lend = lends(plan.params);
    iou.repaid = repaidTotal(entries);
    PlanSummary::Loan loan;
    loan.count = int(list.size());
    // Starts at the full principal and is replaced by the balance of each paid row, so the last
    // paid one decides. A part payment does not lower it.
    loan.remainingPrincipal = paramInt(QStringLiteral("principal"), plan.params).value_or(0);
    for (const Occurrence &o : list) {
        const qint64 interest = o.interest.value_or(0);
        loan.totalInterest += interest;
        if (o.state == OccState::Paid) {
            ++loan.paidCount;
            loan.remainingPrincipal = o.balance.value_or(0);
            continue;
        }
        // Only the uncovered part of a row is still owed, yet its whole interest counts as
        // remaining.
        const qint64 rest = o.amount.value_or(0) - o.paidAmount.value_or(0);
        iou.remaining = iouCheckedAdd(iou.remaining, rest);
        loan.remainingInterest += interest;
        // The first unpaid row is the next one, even when its date has already passed.
        if (!loan.nextPeriod) {
            loan.nextPeriod = o.period;
            loan.nextDate = o.date;
            loan.nextAmount = rest;
        }
        if (o.state == OccState::Overdue)
            ++loan.overdueCount;
    }
    iou.interest = loan.totalInterest;
    if (!list.empty())
        iou.dueDate = list.back().date;
    iou.isOverdue = loan.overdueCount > 0;
    iou.schedule = loan;
    return iou;
}

PlanSummary::Iou IouKind::oneOffSummary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today)
{
    PlanSummary::Iou iou;
    iou.lend = lends(plan.params);
    iou.repaid = repaidTotal(entries);
    iou.interest = oneOffInterest(plan.params, entries, today);
    const qint64 total = iouCheckedAdd(paramInt(QStringLiteral("principal"), plan.params).value_or(0), iou.interest);
    qint64 remaining = 0;
    if (__builtin_sub_overflow(total, iou.repaid, &remaining))
        throw PlanError(kIouTooLarge);
    // Overpaying leaves nothing owed, never a negative amount.
    iou.remaining = std::max<qint64>(0, remaining);
    iou.dueDate = parseDay(argString(plan.params, QStringLiteral("dueDate")).value_or(QString()));
    iou.isOverdue = iou.remaining > 0 && iou.dueDate && *iou.dueDate < today;
    return iou;
}

std::vector<Occurrence> IouKind::occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    if (isInstalment(plan.params))
        return schedule(plan, entries, today);
    const PlanSummary::Iou iou = oneOffSummary(plan, entries, today);
    Occurrence o;
    o.period = 1;
    // The date falls back from the agreed day to the start day, and then to today.
    o.date = iou.dueDate ? *iou.dueDate
                         : parseDay(argString(plan.params, QStringLiteral("startDate")).value_or(QString())).value_or(today);
    // This is the amount still owed, not the original sum; at zero the debt is paid, whatever its
    // date. Without an agreed day an open debt stays Upcoming and cannot become overdue.
    o.amount = iou.remaining;
    if (iou.remaining == 0)
        o.state = OccState::Paid;
    else if (!iou.dueDate)
        o.state = OccState::Upcoming;
    else
        o.state = unpaidState(*iou.dueDate, today);
    if (iou.repaid > 0)
        o.paidAmount = iou.repaid;
    return {o};
}

PlanSummary IouKind::summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    if (isInstalment(plan.params))
        return PlanSummary{instalmentSummary(plan, entries, today)};
    return PlanSummary{oneOffSummary(plan, entries, today)};
}

std::vector<PlanTrigger> IouKind::triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    std::vector<PlanTrigger> out;
    if (isInstalment(plan.params)) {
        const Day from = today.adding(-30);
        const Day to = today.adding(60);
        for (const Occurrence &o : schedule(plan, entries, today)) {
            // Rows due more than 30 days ago or more than 60 days ahead get no reminders.
            if (o.state == OccState::Paid || o.date < from || o.date > to)
                continue;
            const auto made = planTriggers(plan.uid, o.period,
                                           {{QStringLiteral("d1"), o.date.adding(-1)}, {QStringLiteral("d0"), o.date},
                                            {QStringLiteral("over1"), o.date.adding(7)}},
                                           today);
            out.insert(out.end(), made.begin(), made.end());
        }
        return out;
    }
    const PlanSummary::Iou iou = oneOffSummary(plan, entries, today);
    // Without an agreed day there is nothing to count the stages from, and a settled debt needs
    // none.
    if (!iou.dueDate || iou.remaining < 1)
        return out;
    const Day due = *iou.dueDate;
    return planTriggers(plan.uid, 1,
                        {{QStringLiteral("d7"), due.adding(-7)}, {QStringLiteral("d1"), due.adding(-1)}, {QStringLiteral("d0"), due},
                         {QStringLiteral("over1"), due.adding(7)}, {QStringLiteral("over2"), due.adding(14)},
                         {QStringLiteral("over3"), due.adding(21)}, {QStringLiteral("over4"), due.adding(28)}},
                        today);
}

std::optional<Day> IouKind::optionalDay(const JSONObject &params, const QString &key)
{
    const auto text = argString(params, key);
    if (!text)
        return std::nullopt;
    // The length check demands padded dates: "2025-3-1" has 8 characters and is refused before
    // parseDay sees it.
    if (text->size() == 10) {
        if (const auto day = parseDay(*text))
            return day;
    }
    throw PlanError(QStringLiteral("日期格式应为 yyyy-MM-dd：") + *text);
}

JSONObject IouKind::validate(const JSONObject &params, const Day &today) const
{
    const auto direction = argString(params, QStringLiteral("direction"));
    if (!direction)
        throw PlanError(QStringLiteral("缺少方向（借出 lend / 借入 borrow）"));
    if (*direction != QLatin1String("lend") && *direction != QLatin1String("borrow"))
        throw PlanError(QStringLiteral("方向只能是 lend（我借出）或 borrow（我借入）"));
    const auto principal = paramInt(QStringLiteral("principal"), params);
    if (!principal)
        throw PlanError(QStringLiteral("缺少金额"));
    if (*principal < 1)
        throw PlanError(QStringLiteral("金额应大于 0"));
    const Day start = optionalDay(params, QStringLiteral("startDate")).value_or(today);
    const auto due = optionalDay(params, QStringLiteral("dueDate"));
    if (due && *due < start)
        throw PlanError(QStringLiteral("约定还款日不能早于借款日"));
    JSONObject out;
    out[QStringLiteral("v")] = JSON::number(1);
    out[QStringLiteral("direction")] = JSON(*direction);
    out[QStringLiteral("principal")] = JSON::number(double(*principal));
    out[QStringLiteral("startDate")] = JSON(planDayText(start));
    if (const auto rateText = argString(params, QStringLiteral("rate"))) {
        const auto rate = PlanForm::rate(*rateText);
        if (!rate)
            throw PlanError(QStringLiteral("年利率不是数字：") + *rateText);
        // Stores the text PlanForm::rate returns, not the one typed in.
        out[QStringLiteral("rate")] = JSON(*rate);
    }
    if (const auto method = argString(params, QStringLiteral("method"))) {
        const auto months = argInt(params, QStringLiteral("months"));
        if (!months)
            throw PlanError(QStringLiteral("分期还款缺少期数"));
        // Without a first date the instalments begin one month after the start day.
        const Day first = optionalDay(params, QStringLiteral("firstDate")).value_or(oneMonthLater(start));
        if (first < start)
            throw PlanError(QStringLiteral("首期还款日不能早于借款日"));
        out[QStringLiteral("method")] = JSON(*method);
        out[QStringLiteral("months")] = JSON::number(double(*months));
        out[QStringLiteral("firstDate")] = JSON(planDayText(first));
        // The result is dropped; the run makes unusable values throw here, before they are
        // returned. It reads from out, so the principal, rate, method, months and first date must
        // all be written by now.
        LoanCalc::compute(calcParams(out));
    } else if (due) {
        // The agreed day is kept only for a one-off debt. An instalment plan takes its end from
        // its last row, although a given day was still checked against the start.
        out[QStringLiteral("dueDate")] = JSON(planDayText(*due));
    }
    return out;
}
