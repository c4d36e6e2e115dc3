/*
 * Turns a loan plan's JSON parameters and its recorded entries into calculator input, and the
 * calculated rows into occurrences, a summary and reminder triggers. The schedule is not kept:
 * occurrences computes it afresh on each call, and both summary and triggers start from that list.
 * Prepayments and rate changes alter the schedule itself, while paid entries only alter the state
 * of a row. Missing or unusable parameters surface as PlanError, either from reading them here or
 * from the calculator.
 */
#include "LoanKind.h"

#include "PlanError.h"

#include <QHash>

// Checks only that the required values are present; ranges, the rate text and the fee rate are
// left to LoanCalc::compute. A missing day or feeRate stays empty, and compute supplies its own
// default.
LoanCalc::Params LoanKind::params(const JSONObject &params)
{
    LoanCalc::Params out;
    const auto principal = paramInt(QStringLiteral("principal"), params);
    if (!principal)
        throw PlanError(QStringLiteral("缺少贷款金额"));
    const auto months = argInt(params, QStringLiteral("months"));
    if (!months)
        throw PlanError(QStringLiteral("缺少期数"));
    const auto rate = argString(params, QStringLiteral("rate"));
    if (!rate)
        throw PlanError(QStringLiteral("缺少年利率"));
    readFirstDateAndMethod(params, out);
    out.principal = *principal;
    out.months = *months;
    out.rate = *rate;
    out.day = argInt(params, QStringLiteral("day"));
    out.feeRate = argString(params, QStringLiteral("feeRate"));
    return out;
}

// Copies only what the row itself knows. Fee, prepaid amount and state are filled in by
// occurrences, so a caller using this alone has to set them.
Occurrence LoanKind::occurrence(const LoanCalc::Period &row)
{
    Occurrence o;
    o.period = row.period;
    o.date = row.date;
    o.amount = row.payment;
    o.principal = row.principal;
    o.interest = row.interest;
    o.balance = row.balance;
    return o;
}

// A missing method means equal_payment, but an unknown one is an error. The output is written only
// after both values have been read, so a throw leaves it untouched.
void LoanKind::readFirstDateAndMethod(const JSONObject &params, LoanCalc::Params &out)
{
    const auto first = parseDay(argString(params, QStringLiteral("firstDate")).value_or(QString()));
    if (!first)
        throw PlanError(QStringLiteral("缺少首期还款日"));
    const QString methodText = argString(params, QStringLiteral("method")).value_or(QStringLiteral("equal_payment"));
    const auto method = LoanCalc::methodFromRawValue(methodText);
    if (!method)
        throw PlanError(QStringLiteral("未知的还款方式：") + methodText);
    out.firstDate = *first;
    out.method = *method;
}

// Keeps the order of the entries, which matters because compute lets the last event of a kind win
// within a period. Entries without a period, prepayments without an amount and rate entries
// without a rate are skipped silently.
std::vector<LoanCalc::Event> LoanKind::events(const std::vector<PlanEntry> &entries)
{
    std::vector<LoanCalc::Event> out;
    for (const PlanEntry &entry : entries) {
        if (!entry.period)
            continue;
        if (entry.type == QLatin1String("prepay") && entry.amount) {
            const auto mode = entry.data.find(QStringLiteral("mode"));
            // Only the exact text "shorten" selects that mode; a missing, non-string or unknown
            // value falls back to Reduce.
            const bool shorten = mode != entry.data.end() && mode->second.isString()
                && mode->second.stringValue() == QLatin1String("shorten");
            out.push_back(LoanCalc::Event::prepay(*entry.period, *entry.amount,
                                                  shorten ? LoanCalc::PrepayMode::Shorten : LoanCalc::PrepayMode::Reduce));
        } else if (entry.type == QLatin1String("rate")) {
            if (const auto rate = argString(entry.data, QStringLiteral("rate")))
                out.push_back(LoanCalc::Event::rateChange(*entry.period, *rate));
        }
    }
    return out;
}

// On unless switched off explicitly: only the boolean false and the text "false" count. A missing
// key, the number 0 or "False" leave it on.
bool LoanKind::autoDebit(const JSONObject &params)
{
    const auto it = params.find(QStringLiteral("autoDebit"));
    if (it == params.end())
        return true;
    const JSON &value = it->second;
    return !((value.isBool() && !value.boolValue()) || (value.isString() && value.stringValue() == QLatin1String("false")));
}

std::vector<Occurrence> LoanKind::occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    // Points into the caller's entries, which outlive this call. A second paid entry for the same
    // period replaces the first.
    QHash<int, const PlanEntry *> paid;
    for (const PlanEntry &entry : entries) {
        if (entry.type == QLatin1String("paid") && entry.period)
            paid.insert(*entry.period, &entry);
    }
    const LoanCalc::Result schedule = LoanCalc::compute(params(plan.params), events(entries));
    const bool automatic = autoDebit(plan.params);
    std::vector<Occurrence> out;
    out.reserve(schedule.periods.size());
    for (const LoanCalc::Period &row : schedule.periods) {
        Occurrence o = occurrence(row);
        o.fee = row.fee;
        o.prepaid = row.prepaid;
        const PlanEntry *entry = paid.value(row.period);
        // A recorded payment wins over the date rules, so a row can be paid ahead of time. With
        // automatic debit a row without an entry counts as paid from the day after its date; on
        // the day itself unpaidState still decides.
        if (entry) {
            o.paidAmount = entry->amount;
            o.state = OccState::Paid;
        } else if (automatic && row.date < today) {
            o.state = OccState::Paid;
        } else {
            o.state = unpaidState(row.date, today);
        }
        out.push_back(o);
    }
    return out;
}

// Expects the occurrences in period order, as the calculator produces them, because both the
// remaining principal and the next payment depend on it.
PlanSummary::Loan LoanKind::summaryOf(const std::vector<Occurrence> &occurrences, qint64 principal)
{
    PlanSummary::Loan loan;
    loan.count = int(occurrences.size());
    loan.remainingPrincipal = principal;
    for (const Occurrence &o : occurrences) {
        const qint64 interest = o.interest.value_or(0);
        // Interest sums of a computed schedule fit 64 bits: the calculator checked their total.
        loan.totalInterest += interest;
        if (o.state == OccState::Paid) {
            ++loan.paidCount;
            // The last paid row sets the figure, and its balance already has that period's
            // prepayment taken off. If period 3 is paid and period 2 is not, the balance after
            // period 3 is shown.
            loan.remainingPrincipal = o.balance.value_or(0);
        } else {
            loan.remainingInterest += interest;
            // The first unpaid row is the next one even when it is overdue, so nextDate can lie in
            // the past.
            if (!loan.nextPeriod) {
                loan.nextPeriod = o.period;
                loan.nextDate = o.date;
                loan.nextAmount = o.amount;
            }
        }
        if (o.state == OccState::Overdue)
            ++loan.overdueCount;
    }
    return loan;
}

PlanSummary LoanKind::summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    const auto list = occurrences(plan, entries, today);
    return PlanSummary{summaryOf(list, params(plan.params).principal)};
}

std::vector<PlanTrigger> LoanKind::triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    const auto list = occurrences(plan, entries, today);
    const bool automatic = autoDebit(plan.params);
    // The window is tested against the due date, both ends included, not against the stage dates:
    // a payment due in 61 days yields nothing yet, though its d1 stage falls on day 60.
    const Day from = today.adding(-30);
    const Day to = today.adding(60);
    std::vector<PlanTrigger> out;
    for (const Occurrence &o : list) {
        if (o.state == OccState::Paid || o.date < from || o.date > to)
            continue;
        // A payment due on 10 March gets stages on the 9th and 10th, and on the 11th as well when
        // it is not debited automatically. With automatic debit the row counts as paid by then, so
        // that stage is left out.
        std::vector<std::pair<QString, Day>> stages{{QStringLiteral("d1"), o.date.adding(-1)}, {QStringLiteral("d0"), o.date}};
        if (!automatic)
            stages.emplace_back(QStringLiteral("over"), o.date.adding(1));
        const auto made = planTriggers(plan.uid, o.period, stages, today);
        out.insert(out.end(), made.begin(), made.end());
    }
    return out;
}

// Builds a fresh object from the values read instead of passing the input on, so unknown keys are
// dropped and defaults are written out, such as the day taken from firstDate.
JSONObject LoanKind::validate(const JSONObject &input, const Day &) const
{
    LoanCalc::Params p = params(input);
    // Run only for its exceptions: a plan whose schedule cannot be computed is refused before
    // anything is returned. No events take part.
    LoanCalc::compute(p);
    JSONObject out;
    out[QStringLiteral("v")] = JSON::number(1);
    out[QStringLiteral("principal")] = JSON::number(double(p.principal));
    out[QStringLiteral("months")] = JSON::number(double(p.months));
    out[QStringLiteral("rate")] = JSON(p.rate);
    out[QStringLiteral("method")] = JSON(LoanCalc::methodRawValue(p.method));
    out[QStringLiteral("firstDate")] = JSON(planDayText(p.firstDate));
    out[QStringLiteral("day")] = JSON::number(double(p.day.value_or(p.firstDate.day)));
    out[QStringLiteral("autoDebit")] = JSON::boolean(autoDebit(input));
    // The other methods never read the fee rate, so it is dropped for them.
    if (p.method == LoanCalc::Method::EqualPrincipalFee)
        out[QStringLiteral("feeRate")] = JSON(p.feeRate.value_or(QStringLiteral("0")));
    return out;
}
