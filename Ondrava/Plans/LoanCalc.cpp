// GCC 12 at -O2 reports a false overlap inside the decimal type's reading of text, which is
// instantiated at the end of this file.
#pragma GCC diagnostic ignored "-Wrestrict"

#include "LoanCalc.h"

#include "HorizontalSpace.h"
#include "PlanError.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <map>

namespace LoanCalc {

namespace {

const QString kTooLarge = QStringLiteral("金额过大");

// Rounds half up to a whole fen, so 50751.24 gives 50751 and 0.5 gives 1. The value must not be
// negative: toInt64 answers that with a logic_error, not with the PlanError thrown here for
// amounts beyond 64 bits.
qint64 toFen(const LoanDecimal &value)
{
    const auto fen = LoanDecimal::toInt64(value);
    if (!fen)
        throw PlanError(kTooLarge);
    return *fen;
}

// Signed overflow is undefined in C++, so the sum goes through the builtin and a total that does
// not fit becomes a PlanError.
qint64 checkedAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        throw PlanError(kTooLarge);
    return out;
}

// The amount must be non-negative; the cast would turn a negative one into a huge positive number.
LoanDecimal fenDecimal(qint64 fen)
{
    return LoanDecimal::fromInteger(std::uint64_t(fen));
}

int daysIn(qint64 year, int month)
{
    return Day{year, month, 1}.daysInMonth();
}

} // namespace

// methodFromRawValue finds a method by comparing against these texts, so a new method needs a case
// here and an entry in allMethods, or its text is not recognised.
QString methodRawValue(Method method)
{
    switch (method) {
    case Method::EqualPayment: return QStringLiteral("equal_payment");
    case Method::EqualPrincipal: return QStringLiteral("equal_principal");
    case Method::InterestOnly: return QStringLiteral("interest_only");
    case Method::EqualPrincipalFee: return QStringLiteral("equal_principal_fee");
    }
    return QString();
}

std::optional<Method> methodFromRawValue(const QString &raw)
{
    for (Method method : allMethods) {
        if (methodRawValue(method) == raw)
            return method;
    }
    return std::nullopt;
}

QString prepayModeRawValue(PrepayMode mode)
{
    return mode == PrepayMode::Shorten ? QStringLiteral("shorten") : QStringLiteral("reduce");
}

// The text is a percentage: "4.8" becomes 0.048 a year and 0.004 a month. Each division rounds to
// 50 digits. "-0" is accepted, because parse drops the sign of a zero.
LoanDecimal monthlyRate(const QString &annualRate)
{
    const LoanDecimal value = LoanDecimal::parse(annualRate, QStringLiteral("年利率"));
    if (value.negative)
        throw PlanError(QStringLiteral("年利率不能为负"));
    return LoanDecimal::divided(LoanDecimal::divided(value, LoanDecimal::fromInteger(100)), LoanDecimal::fromInteger(12));
}

// Uses balance · r · (1 + r)^n / ((1 + r)^n − 1) and rounds only the final quotient to a fen. For
// 100000 fen at r = 0.01 over 2 periods that is 1020.1 / 0.0201 = 50751.24, so 50751.
qint64 payment(qint64 balance, const LoanDecimal &r, qint64 n)
{
    if (n <= 0)
        return balance;
    const LoanDecimal b = fenDecimal(balance);
    const LoanDecimal count = LoanDecimal::fromInteger(std::uint64_t(n));
    // A zero rate would make the denominator below zero, and divided refuses a zero divisor; the
    // level instalment is then just an equal share.
    if (r.isZero())
        return toFen(LoanDecimal::divided(b, count));
    const LoanDecimal g = LoanDecimal::sum(LoanDecimal::fromInteger(1), r);
    const LoanDecimal gn = LoanDecimal::power(g, std::uint64_t(n));
    const LoanDecimal den = LoanDecimal::difference(gn, LoanDecimal::fromInteger(1));
    // A rate so small that 1 + r rounds to 1 leaves no denominator: it is a rate of 0.
    if (den.isZero())
        return toFen(LoanDecimal::divided(b, count));
    const LoanDecimal num = LoanDecimal::product(LoanDecimal::product(b, r), gn);
    return toFen(LoanDecimal::divided(num, den));
}

// Replays the schedule with interest rounded to the fen each period, as compute does, instead of
// solving a formula. With balance 1000, instalment 300 and r = 0.01 the principal parts are 290,
// 293, 296 and a last 121, so the answer is 4.
int periodsToRepay(qint64 balance, qint64 instalment, const LoanDecimal &r)
{
    if (balance < 1)
        return 0;
    int count = 0;
    while (true) {
        const qint64 interest = toFen(LoanDecimal::product(fenDecimal(balance), r));
        qint64 part = 0;
        // An instalment that repays less than 1 fen of principal never lowers the balance, so the
        // loop has to stop here with an error.
        const bool short_ = __builtin_sub_overflow(instalment, interest, &part) || part < 1;
        if (short_)
            throw PlanError(QStringLiteral("月供不足以支付利息，无法缩短期限"));
        // Tested before counting, so exactly maxPeriods periods are still accepted and one more
        // throws.
        if (count == maxPeriods)
            throw PlanError(QStringLiteral("期数过多"));
        part = std::min(part, balance);
        ++count;
        if (part >= balance)
            return count;
        balance -= part;
    }
}

// Walks the loan month by month. Within a period the order matters: a rate change takes effect
// first, then interest and principal are worked out, and a prepayment comes off last, so it saves
// interest only from the next period on.
Result compute(const Params &params, const std::vector<Event> &events)
{
    if (params.months < 1 || params.months > maxMonths)
        throw PlanError(QStringLiteral("期数应在 1 到 %1 之间").arg(maxMonths));
    // Demands at least 1 fen of principal per period, which also refuses zero and negative amounts
    // since months is at least 1 by now.
    if (params.principal < params.months)
        throw PlanError(QStringLiteral("金额太小"));
    // The payment day overrides the day of firstDate even in the first row: a first date of 15
    // January with day 31 gives a first payment on 31 January.
    const qint64 payDay = params.day.value_or(params.firstDate.day);
    if (payDay < 1 || payDay > 31)
        throw PlanError(QStringLiteral("还款日应在 1 到 31 号之间"));
    LoanDecimal r = monthlyRate(params.rate);
    const Method method = params.method;

    // The fee is a share of the original principal and stays the same in every row, however much
    // has been repaid: 1200000 fen at "0.6" percent is 7200 fen a period.
    qint64 fee = 0;
    if (method == Method::EqualPrincipalFee) {
        const LoanDecimal feeRate = LoanDecimal::parse(params.feeRate.value_or(QStringLiteral("0")), QStringLiteral("每期费率"));
        if (feeRate.negative)
            throw PlanError(QStringLiteral("每期费率不能为负"));
        fee = toFen(LoanDecimal::product(fenDecimal(params.principal),
                                         LoanDecimal::divided(feeRate, LoanDecimal::fromInteger(100))));
    }

    // Keyed by period, so a later event of the same kind for the same period replaces the earlier
    // one. Events for periods the loop never reaches have no effect on the schedule.
    std::map<qint64, QString> rates;
    std::map<qint64, std::pair<qint64, PrepayMode>> prepays;
    for (const Event &event : events) {
        if (event.type == Event::Type::Rate) {
            // Parsed only for its exception: a bad rate is refused even when its period is never
            // reached.
            monthlyRate(event.rate);
            rates[event.period] = event.rate;
        } else {
            prepays[event.period] = {event.amount, event.mode};
        }
    }

    qint64 balance = params.principal;
    qint64 plannedCount = params.months;
    qint64 instalment = 0;
    qint64 principalPart = 0;
    // InterestOnly needs neither figure. The equal principal share is rounded, so the schedule can
    // end early: 1000 fen over 600 months gives 2 fen a period and is repaid after 500.
    if (method == Method::EqualPayment)
        instalment = payment(params.principal, r, params.months);
    else if (method == Method::EqualPrincipal || method == Method::EqualPrincipalFee)
        principalPart = toFen(LoanDecimal::divided(fenDecimal(params.principal), LoanDecimal::fromInteger(std::uint64_t(params.months))));

    // Months are counted from year 0, so that adding k − 1 carries over year ends by plain
    // division.
    const qint64 firstMonth = params.firstDate.year * 12 + (params.firstDate.month - 1);
    Result result;
    result.periods.reserve(size_t(std::min<qint64>(plannedCount, maxPeriods)));
    for (int k = 1;; ++k) {
        if (const auto found = rates.find(k); found != rates.end()) {
            r = monthlyRate(found->second);
            // The current period already pays at the new rate, hence the + 1: a change in period
            // 13 of 24 spreads the balance over 12 instalments.
            if (method == Method::EqualPayment)
                instalment = payment(balance, r, plannedCount - k + 1);
        }
        const qint64 interest = method == Method::EqualPrincipalFee ? 0 : toFen(LoanDecimal::product(fenDecimal(balance), r));
        qint64 part = 0;
        switch (method) {
        case Method::EqualPayment:
            // The last planned period takes whatever is left, which absorbs the rounding of the
            // earlier instalments. Before that the principal part is capped at the balance.
            if (k < plannedCount) {
                part = instalment - interest; // both fit; the difference of two fen counts does too
                if (part < 0)
                    throw PlanError(QStringLiteral("月供不足以支付利息"));
                part = std::min(balance, part);
            } else {
                part = balance;
            }
            break;
        case Method::EqualPrincipal:
        case Method::EqualPrincipalFee:
            part = k < plannedCount ? std::min(balance, principalPart) : balance;
            break;
        case Method::InterestOnly:
            part = k < plannedCount ? 0 : balance;
            break;
        }
        const qint64 monthIndex = firstMonth + k - 1;
        // Division rounds towards negative infinity, so that the month stays within 1 to 12: index
        // −1 gives year −1 and month 12.
        const qint64 year = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
        const int month = int(monthIndex - year * 12) + 1;
        Period row;
        row.period = k;
        // Clipped per month from the original payment day, so day 31 gives 30 in April and 31
        // again in May.
        row.date = Day{year, month, int(std::min<qint64>(payDay, daysIn(year, month)))};
        row.principal = part;
        row.interest = interest;
        row.fee = fee;
        row.payment = checkedAdd(checkedAdd(part, interest), fee);
        balance -= part;

        // A prepayment is ignored for the fee method and when the regular part has already cleared
        // the loan. InterestOnly only lowers its balance, whatever the mode.
        if (const auto found = prepays.find(k); found != prepays.end() && method != Method::EqualPrincipalFee && balance > 0) {
            const auto [amount, mode] = found->second;
            if (amount < 1)
                throw PlanError(QStringLiteral("提前还款金额应大于 0"));
            const qint64 paid = std::min(amount, balance);
            balance -= paid;
            // Kept apart from row.payment; only the total payment adds the two together.
            row.prepaid = paid;
            if (balance > 0) {
                const qint64 left = plannedCount - k;
                // Reduce keeps the end date and lowers the instalment; Shorten keeps the
                // instalment and moves the end. The new plannedCount decides which later period
                // clears the balance.
                if (method == Method::EqualPayment) {
                    if (mode == PrepayMode::Reduce)
                        instalment = payment(balance, r, left);
                    else
                        plannedCount = k + periodsToRepay(balance, instalment, r);
                } else if (method == Method::EqualPrincipal) {
                    if (mode == PrepayMode::Reduce) {
                        principalPart = left > 0 ? toFen(LoanDecimal::divided(fenDecimal(balance), LoanDecimal::fromInteger(std::uint64_t(left))))
                                                 : balance;
                    } else {
                        // A principal part rounded to 0 fen never repays anything.
                        if (principalPart < 1)
                            throw PlanError(QStringLiteral("期数过多"));
                        // Division rounded up: a balance of 1000 with parts of 300 needs 4 more
                        // periods, the last one paying 100.
                        plannedCount = k + (balance + principalPart - 1) / principalPart;
                    }
                }
            }
        }
        row.balance = balance;
        result.periods.push_back(row);
        // The balance decides the end, not plannedCount, because a prepayment or a capped part can
        // clear the loan sooner.
        if (balance == 0)
            break;
        if (k == maxPeriods)
            throw PlanError(QStringLiteral("期数过多"));
    }

    Totals &totals = result.totals;
    totals.count = int(result.periods.size());
    for (const Period &row : result.periods) {
        totals.interest = checkedAdd(totals.interest, row.interest);
        totals.fee = checkedAdd(totals.fee, row.fee);
        totals.payment = checkedAdd(checkedAdd(totals.payment, row.payment), row.prepaid.value_or(0));
    }
    // There is at least one row, since the loop stores a row before it can leave. Neither figure
    // includes a prepayment.
    totals.firstPayment = result.periods.front().payment;
    totals.lastPayment = result.periods.back().payment;
    return result;
}

// Unlike monthlyRate, this lets negative numbers through; a caller that needs a positive amount
// has to check the sign.
PlatformDecimal parseDecimal(const QString &text, const QString &label)
{
    // Checked with the exact reader first, so both readers refuse the same texts.
    LoanDecimal::parse(text, label);
    try {
        return PlatformDecimal(trimmedHorizontalSpace(text).toStdString());
    } catch (const std::exception &) {
        throw PlanError(label + QStringLiteral("不是数字：") + text);
    }
}

} // namespace LoanCalc
