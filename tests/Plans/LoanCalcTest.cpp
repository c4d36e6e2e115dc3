/*
 * Checks the repayment schedule calculation: a loan's parameters and a list of prepayments and
 * rate changes go in, and rows per period with totals come out, or a PlanError whose message is
 * meant for the user. Amounts are whole fen, so nearly every expected figure depends on where
 * rounding happens and on which period takes up the remainder. Rates are passed as decimal text.
 * Periods count from 1 in events, while the rows are indexed from 0, so period 3 is `periods[2]`.
 */
#include "LoanCalc.h"
#include "PlanError.h"

#include <gtest/gtest.h>

using LoanCalc::Method;
using LoanCalc::PrepayMode;

namespace {

// Leaves the pay day and the fee rate unset; tests that need them assign them afterwards. Without
// a pay day the due dates follow the day of `first`.
LoanCalc::Params loan(qint64 principal, qint64 months, const char *rate, Method method, Day first = Day{2024, 1, 15})
{
    return {principal, months, QString::fromLatin1(rate), method, first, std::nullopt, std::nullopt};
}

// An empty string means that the calculation went through, so comparing with "" checks acceptance.
// Exceptions other than PlanError are not caught and fail the test.
QString errorOf(const LoanCalc::Params &params, const std::vector<LoanCalc::Event> &events = {})
{
    try {
        LoanCalc::compute(params, events);
    } catch (const PlanError &error) {
        return error.message();
    }
    return QString();
}

std::vector<qint64> payments(const LoanCalc::Result &result)
{
    std::vector<qint64> out;
    for (const auto &row : result.periods)
        out.push_back(row.payment);
    return out;
}

} // namespace

// Figures computed independently with Python's decimal module at 50 digits.
TEST(LoanCalc, MortgageMatchesIndependentFigures)
{
    // 1,000,000 yuan over 30 years. 359 payments of 427,016 and a last one of 427,259 make
    // 153,726,003, which is the principal plus the interest expected below.
    const auto level = LoanCalc::compute(loan(100'000'000, 360, "3.1", Method::EqualPayment));
    EXPECT_EQ(level.totals.count, 360);
    EXPECT_EQ(level.periods.front().payment, 427016);
    EXPECT_EQ(level.periods.back().payment, 427259);
    EXPECT_EQ(level.totals.interest, 53726003);
    for (size_t i = 0; i + 1 < level.periods.size(); ++i)
        ASSERT_EQ(level.periods[i].payment, 427016) << i;

    // The monthly principal is 277,778, rounded up, and the first interest 258,333, together
    // 536,111. The last period repays what 359 such parts leave, 277,698, plus 717 interest:
    // 278,415.
    const auto principal = LoanCalc::compute(loan(100'000'000, 360, "3.1", Method::EqualPrincipal));
    EXPECT_EQ(principal.periods.front().payment, 536111);
    EXPECT_EQ(principal.periods.back().payment, 278415);
    EXPECT_EQ(principal.totals.interest, 46629130);
    EXPECT_EQ(principal.periods.back().balance, 0);
}

TEST(LoanCalc, SmallSchedules)
{
    // 100 / 3 rounds down to 33, and the last period takes the missing fen.
    EXPECT_EQ(payments(LoanCalc::compute(loan(100, 3, "0", Method::EqualPayment))), (std::vector<qint64>{33, 33, 34}));
    EXPECT_EQ(payments(LoanCalc::compute(loan(100, 3, "0", Method::EqualPrincipal))), (std::vector<qint64>{33, 33, 34}));
    // A principal part of 2 fen clears 10 fen after five periods.
    EXPECT_EQ(LoanCalc::compute(loan(10, 6, "0", Method::EqualPrincipal)).totals.count, 5);

    // Each period repays 600 / 6 = 100 and adds 0.5 % of 600 = 3. The fee is taken from the
    // original principal, not the balance, or the six payments would not be equal.
    auto fee = loan(600, 6, "0", Method::EqualPrincipalFee);
    fee.feeRate = QStringLiteral("0.5");
    const auto withFee = LoanCalc::compute(fee);
    EXPECT_EQ(payments(withFee), (std::vector<qint64>(6, 103)));
    EXPECT_EQ(withFee.totals.fee, 18);
    EXPECT_EQ(withFee.totals.interest, 0);
    EXPECT_EQ(withFee.totals.payment, 618);

    // 12 % a year is 1 % a month: 1,200 on 120,000. The principal comes back whole with the last
    // payment.
    const auto interestOnly = LoanCalc::compute(loan(120000, 3, "12", Method::InterestOnly));
    EXPECT_EQ(payments(interestOnly), (std::vector<qint64>{1200, 1200, 121200}));
}

TEST(LoanCalc, DueDatesFollowThePayDay)
{
    // Each date is counted from the first one, not the previous one: February is cut to the 29th,
    // but March is back on the 31st.
    const auto end = LoanCalc::compute(loan(400, 4, "0", Method::EqualPayment, Day{2024, 1, 31}));
    EXPECT_EQ(end.periods[1].date, (Day{2024, 2, 29}));
    EXPECT_EQ(end.periods[2].date, (Day{2024, 3, 31}));
    EXPECT_EQ(end.periods[3].date, (Day{2024, 4, 30}));
    auto mid = loan(400, 4, "0", Method::EqualPayment, Day{2024, 1, 31});
    // The pay day replaces the day of the first date, even when that puts the first period earlier
    // than `first`.
    mid.day = 15;
    EXPECT_EQ(LoanCalc::compute(mid).periods[0].date, (Day{2024, 1, 15}));
    auto december = loan(400, 2, "0", Method::EqualPayment, Day{2024, 12, 5});
    EXPECT_EQ(LoanCalc::compute(december).periods[1].date, (Day{2025, 1, 5}));
}

TEST(LoanCalc, PrepaymentsAndRateChanges)
{
    const auto base = loan(1'200'000, 12, "4.35", Method::EqualPayment);
    const auto plain = LoanCalc::compute(base);
    const auto shorter = LoanCalc::compute(base, {LoanCalc::Event::prepay(3, 300'000, PrepayMode::Shorten)});
    EXPECT_LT(shorter.totals.count, 12);
    // Shortening keeps the level payment and drops periods from the end. Period 5 is compared
    // because it follows the prepayment and is not the last, which would hold the remainder.
    EXPECT_EQ(shorter.periods[4].payment, plain.periods[4].payment);
    EXPECT_EQ(shorter.periods[2].prepaid, 300'000);
    const auto lower = LoanCalc::compute(base, {LoanCalc::Event::prepay(3, 300'000, PrepayMode::Reduce)});
    EXPECT_EQ(lower.totals.count, 12);
    // Reducing keeps the 12 periods and lowers the payment from period 4 on, the first after the
    // prepayment.
    EXPECT_LT(lower.periods[3].payment, plain.periods[3].payment);
    // Holds only if the 300,000 prepaid is part of the total payment; without it the difference
    // would be 900,000.
    EXPECT_EQ(lower.totals.payment - lower.totals.interest, 1'200'000);

    // More than the balance prepays the balance and ends the schedule there.
    const auto all = LoanCalc::compute(base, {LoanCalc::Event::prepay(2, 99'999'999, PrepayMode::Reduce)});
    EXPECT_EQ(all.totals.count, 2);
    EXPECT_EQ(*all.periods[1].prepaid, plain.periods[1].balance);

    // The later of two rate events for one period counts.
    const auto twice = LoanCalc::compute(base, {LoanCalc::Event::rateChange(5, "9"), LoanCalc::Event::rateChange(5, "3")});
    const auto once = LoanCalc::compute(base, {LoanCalc::Event::rateChange(5, "3")});
    EXPECT_EQ(twice, once);

    auto fee = loan(600, 6, "0", Method::EqualPrincipalFee);
    // A loan with a fee per period ignores prepayments: the schedule stays the same.
    EXPECT_EQ(LoanCalc::compute(fee, {LoanCalc::Event::prepay(2, 100, PrepayMode::Reduce)}), LoanCalc::compute(fee));
    // The rate's text is checked even though period 9 lies beyond this loan's six.
    EXPECT_EQ(errorOf(fee, {LoanCalc::Event::rateChange(9, "abc")}), QStringLiteral("年利率不是数字：abc"));
    EXPECT_EQ(errorOf(base, {LoanCalc::Event::prepay(2, 0, PrepayMode::Reduce)}), QStringLiteral("提前还款金额应大于 0"));
    // An amount of 0 is refused for period 2 but passes for period 20, which a loan of 12 periods
    // does not reach.
    EXPECT_EQ(errorOf(base, {LoanCalc::Event::prepay(20, 0, PrepayMode::Reduce)}), QString());
}

TEST(LoanCalc, RefusesWithTheUsersMessage)
{
    struct Case
    {
        LoanCalc::Params params;
        // What the user is told, or "" for parameters that have to be accepted.
        const char *message;
    };
    // Valid apart from the day, so no other rule can refuse it first.
    auto badDay = loan(100, 1, "1", Method::EqualPayment);
    badDay.day = 32;
    auto badFee = loan(600, 6, "0", Method::EqualPrincipalFee);
    badFee.feeRate = QStringLiteral("-1");
    // Limits come in pairs where possible: 600 fen over 600 periods is just enough at one fen
    // each, 599 is not. In the last case half the 64-bit range passes, because at rate 0 the
    // payments add up to the principal and no more.
    const Case cases[] = {
        {loan(1000, 0, "1", Method::EqualPayment), "期数应在 1 到 600 之间"},
        {loan(1000, 601, "1", Method::EqualPayment), "期数应在 1 到 600 之间"},
        {loan(600, 600, "1", Method::EqualPayment), ""},
        {loan(599, 600, "1", Method::EqualPayment), "金额太小"},
        {badDay, "还款日应在 1 到 31 号之间"},
        {loan(1000, 12, "-1", Method::EqualPayment), "年利率不能为负"},
        {loan(1000, 12, "abc", Method::EqualPayment), "年利率不是数字：abc"},
        {badFee, "每期费率不能为负"},
        {loan(std::numeric_limits<qint64>::max(), 12, "10", Method::EqualPayment), "金额过大"},
        {loan(std::numeric_limits<qint64>::max() / 2, 2, "0", Method::InterestOnly), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(c.params), QString::fromUtf8(c.message));
    }
}

TEST(LoanCalc, KnownBoundariesHaveSoundAnswers)
{
    // 1 + r rounds to 1: computed as rate 0 instead of dividing by zero.
    const QString tiny = QStringLiteral("0.") + QString(60, u'0') + QStringLiteral("1");
    auto tinyRate = loan(100, 3, "0", Method::EqualPayment);
    // The first 1 stands at the 61st decimal place, too small to survive being added to 1.
    tinyRate.rate = tiny;
    EXPECT_EQ(payments(LoanCalc::compute(tinyRate)), (std::vector<qint64>{33, 33, 34}));

    // A principal part of 0 fen after a reduce prepayment cannot be shortened.
    const auto small = loan(1000, 10, "0", Method::EqualPrincipal);
    EXPECT_EQ(errorOf(small, {LoanCalc::Event::prepay(1, 898, PrepayMode::Reduce), LoanCalc::Event::prepay(2, 1, PrepayMode::Shorten)}),
              QStringLiteral("期数过多"));

    // Sums past 64 bits are refused, not wrapped.
    EXPECT_EQ(errorOf(loan(std::numeric_limits<qint64>::max() - 10, 2, "0", Method::EqualPayment),
                      {LoanCalc::Event::prepay(1, 5, PrepayMode::Reduce)}),
              QString());
    // One month's interest here is about 7.7e15 fen, while the principal leaves room for only 10
    // before the 64-bit limit.
    EXPECT_EQ(errorOf(loan(std::numeric_limits<qint64>::max() - 10, 3, "1", Method::InterestOnly)), QStringLiteral("金额过大"));
}
