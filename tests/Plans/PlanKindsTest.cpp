/*
 * Checks the three kinds of plan, loan, card and personal loan, together with the readers they
 * share. Each test builds a plan and its entries in memory and passes an explicit day, so no store
 * or clock takes part. From these a kind works out occurrences, then a summary and the reminder
 * triggers, and `validate` turns raw parameters into the form to be stored. Refusals are compared
 * by the exact text of the `PlanError`.
 */
#include "CardKind.h"
#include "IouKind.h"
#include "LoanKind.h"
#include "PlanError.h"
#include "PlanForm.h"

#include <gtest/gtest.h>

namespace {

Plan planOf(const char *kind, JSONObject params)
{
    Plan plan;
    // The uid, not the id, ends up in trigger keys: period 4 on its due day gives "plan:u:4:d0".
    plan.id = 7;
    plan.uid = QStringLiteral("u");
    plan.kind = QString::fromLatin1(kind);
    plan.title = QStringLiteral("房贷");
    plan.params = std::move(params);
    return plan;
}

// Period and amount are optional, since an entry may lack either; the kinds have to cope with a
// "paid" entry that names no period.
PlanEntry entryOf(const char *type, std::optional<int> period, std::optional<qint64> amount, Day date = Day{2024, 1, 1},
                  JSONObject data = {})
{
    PlanEntry e;
    e.type = QString::fromLatin1(type);
    e.period = period;
    e.amount = amount;
    e.date = date;
    e.data = std::move(data);
    return e;
}

// An empty result means that nothing was refused. Other exception types are not caught and fail
// the test.
template<typename F>
QString kindErrorOf(F &&run)
{
    try {
        run();
    } catch (const PlanError &error) {
        return error.message();
    }
    return QString();
}

// ¥12,000 in fen over 12 months, first due on 2024-01-10. `autoDebit` decides whether past periods
// count as paid by themselves.
JSONObject loanParams(bool autoDebit = true)
{
    return {{"principal", JSON::number(1200000)}, {"months", JSON::number(12)}, {"rate", "4.35"},
            {"firstDate", "2024-01-10"}, {"autoDebit", JSON::boolean(autoDebit)}};
}

// Joins key and date, so that one comparison covers which reminders exist, their order and the day
// each falls on.
std::vector<QString> keysOf(const std::vector<PlanTrigger> &triggers)
{
    std::vector<QString> out;
    for (const auto &t : triggers)
        out.push_back(t.key + QStringLiteral("@") + planDayText(t.date));
    return out;
}

} // namespace

TEST(PlanModel, SharedReaders)
{
    EXPECT_EQ(parseDay(QStringLiteral("2024-5-7")), (Day{2024, 5, 7}));
    EXPECT_EQ(parseDay(QStringLiteral("2024-05-07T10:30:00")), (Day{2024, 5, 7}));
    // Reading is lenient about single digits, a time after the date and a doubled dash, but the
    // day must exist in the calendar.
    EXPECT_EQ(parseDay(QStringLiteral("2024--5-7")), (Day{2024, 5, 7}));
    for (const char *bad : {"2024-02-30", "2024-13-01", "20240507", "", "9999-99-99"})
        EXPECT_FALSE(parseDay(QString::fromLatin1(bad))) << bad;

    // Text may hold grouping commas, outer spaces or a zero fraction. A real fraction, a boolean
    // and a number far past the integer range give no value instead of a rounded one.
    const JSONObject params{{"a", JSON::number(24)}, {"b", "1,000"}, {"c", JSON::number(2.5)}, {"d", " 7 "},
                            {"e", JSON::boolean(true)}, {"f", "3.0"}, {"g", JSON::number(1e300)}};
    EXPECT_EQ(paramInt("a", params), 24);
    EXPECT_EQ(paramInt("b", params), 1000);
    EXPECT_FALSE(paramInt("c", params));
    EXPECT_EQ(paramInt("d", params), 7);
    EXPECT_FALSE(paramInt("e", params));
    EXPECT_EQ(paramInt("f", params), 3);
    EXPECT_FALSE(paramInt("g", params));

    const std::vector<std::pair<QString, Day>> stages{{"d1", Day{2024, 3, 9}}, {"d0", Day{2024, 3, 10}}};
    // On 12 March both stages have passed. Just the latest, d0, is still sent, moved to today, so
    // that a late start does not bring a pile of old reminders.
    EXPECT_EQ(keysOf(planTriggers("u", 3, stages, Day{2024, 3, 12})), (std::vector<QString>{"plan:u:3:d0@2024-03-12"}));
    EXPECT_EQ(keysOf(planTriggers("u", 3, stages, Day{2024, 3, 1})),
              (std::vector<QString>{"plan:u:3:d1@2024-03-09", "plan:u:3:d0@2024-03-10"}));
    // The stages lie 68 and 69 days ahead, beyond the span for which triggers are made.
    EXPECT_TRUE(planTriggers("u", 3, stages, Day{2024, 1, 1}).empty());

    // Keys match exactly: neither case nor spaces are forgiven.
    EXPECT_FALSE(PlanKinds::find(QStringLiteral("Loan")));
    EXPECT_FALSE(PlanKinds::find(QStringLiteral(" loan")));
    EXPECT_EQ(PlanKinds::find(QStringLiteral("loan"))->key(), QStringLiteral("loan"));
    // February has no 31st, so the day is held to the month's last, the 29th in a leap year.
    EXPECT_EQ(oneMonthLater(Day{2024, 1, 31}), (Day{2024, 2, 29}));
}

TEST(PlanForm, ReadsTypedNumbers)
{
    struct Case
    {
        const char *text;
        // In fen; `nullopt` means that the text must be refused.
        std::optional<qint64> fen;
    };
    // 万 multiplies by 10,000 and 百 by 100: 1.5万 is ¥15,000, or 1500000 fen. Parts of a fen are
    // refused, not rounded, as with 0.005. The largest 64-bit count of fen is
    // ¥92233720368547758.07, and one fen more is refused. Zero reads as 0 here; turning it down is
    // left to the form check.
    const Case amounts[] = {{"1.5万", 1500000}, {"¥1,200.50元", 120050}, {"￥ 3 000", 300000}, {"１２３．４５", 12345},
                            {"0.005", std::nullopt}, {"1e3", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
                            {"万", std::nullopt}, {"", std::nullopt}, {"100百", 1000000}, {"0", 0}, {"100万", 100000000},
                            {"1.005", std::nullopt}, {"92233720368547758.07", std::numeric_limits<qint64>::max()},
                            {"92233720368547758.08", std::nullopt}};
    for (const Case &c : amounts)
        EXPECT_EQ(PlanForm::fen(QString::fromUtf8(c.text)), c.fen) << c.text;
    EXPECT_FALSE(PlanForm::fen(QString(1'000'000, u'9')));

    EXPECT_EQ(PlanForm::rate(QStringLiteral("4.90%")), QStringLiteral("4.9"));
    // In a rate the full-width comma stands for the decimal point, while in an amount a comma
    // groups thousands.
    EXPECT_EQ(PlanForm::rate(QStringLiteral("３，１")), QStringLiteral("3.1"));
    EXPECT_EQ(PlanForm::rate(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(PlanForm::rate(QStringLiteral("0")), QStringLiteral("0"));
    // Typed text may leave out the leading zero, which `LoanDecimal::parse` refuses, so the form's
    // result is written in full as 0.5.
    EXPECT_EQ(PlanForm::rate(QStringLiteral(".5")), QStringLiteral("0.5"));
    EXPECT_FALSE(PlanForm::rate(QStringLiteral("100.01")));
    EXPECT_FALSE(PlanForm::rate(QStringLiteral("-1")));

    EXPECT_EQ(PlanForm::yuanText(0), QStringLiteral("0"));
    EXPECT_EQ(PlanForm::yuanText(5), QStringLiteral("0.05"));
    EXPECT_EQ(PlanForm::yuanText(100), QStringLiteral("1"));
    // Whole yuan are shown without decimals, other amounts with two, so the last zero of 123.50
    // stays.
    EXPECT_EQ(PlanForm::yuanText(12350), QStringLiteral("123.50"));
    EXPECT_EQ(PlanForm::yuanText(std::nullopt), QString());

    EXPECT_EQ(PlanForm::Month::parse(QStringLiteral("2024--03")), (PlanForm::Month{2024, 3}));
    for (const char *bad : {"2024-13", "0-5", "2024", "2024-03-01", "99999-99"})
        EXPECT_FALSE(PlanForm::Month::parse(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(PlanForm::integer(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(PlanForm::integer(QStringLiteral("+7")), 7);
    EXPECT_FALSE(PlanForm::integer(QStringLiteral("12.0")));
    // Keeps digits up to the limit, turns full-width ones into plain ones and skips the rest: 1,
    // 2, then 3 after the dropped letter.
    EXPECT_EQ(PlanForm::digits(QStringLiteral("1２a34"), 3), QStringLiteral("123"));
}

TEST(LoanKindTest, StatesSummaryAndTriggers)
{
    const LoanKind kind;
    const Day today{2024, 4, 10};
    // Automatic debit: past periods count as paid without an entry.
    const auto automatic = kind.occurrences(planOf("loan", loanParams()), {}, today);
    // Index 2 is period 3, due on 10 March. There is no entry behind its paid state, hence no paid
    // amount.
    EXPECT_EQ(automatic[2].state, OccState::Paid);
    EXPECT_FALSE(automatic[2].paidAmount);
    // Period 4 falls due today, and a debit counts as made once the day has passed.
    EXPECT_EQ(automatic[3].state, OccState::Due);

    // Without it they are overdue; a later "paid" entry marks only its own period.
    const Plan manual = planOf("loan", loanParams(false));
    // Of two entries for period 3 the later in the list wins, giving 200. The one without a period
    // counts for nothing.
    const std::vector<PlanEntry> entries{entryOf("paid", 3, 100), entryOf("paid", 3, 200), entryOf("paid", std::nullopt, 5)};
    const auto list = kind.occurrences(manual, entries, today);
    EXPECT_EQ(list[1].state, OccState::Overdue);
    EXPECT_EQ(list[2].state, OccState::Paid);
    EXPECT_EQ(list[2].paidAmount, 200);
    const auto summary = std::get<PlanSummary::Loan>(kind.summary(manual, entries, today).value);
    EXPECT_EQ(summary.paidCount, 1);
    // Taken from the balance after period 3, the latest paid one, although periods 1 and 2 are
    // still open.
    EXPECT_EQ(summary.remainingPrincipal, *list[2].balance);
    // The next period is the oldest unpaid one, not the one after the last payment.
    EXPECT_EQ(summary.nextPeriod, 1);
    // Periods 1 and 2; period 4 is due today and so not yet late.
    EXPECT_EQ(summary.overdueCount, 2);

    const auto triggers = kind.triggers(manual, entries, today);
    // Period 1 (due 2024-01-10) is 91 days back: out of the window; periods 2 and 4 get catch-ups.
    EXPECT_EQ(keysOf(triggers).front(), QStringLiteral("plan:u:4:d0@2024-04-10"));
    EXPECT_TRUE(std::any_of(triggers.begin(), triggers.end(), [](const PlanTrigger &t) { return t.stage == QLatin1String("over"); }));
    for (const auto &t : triggers)
        EXPECT_NE(t.period, 1);
    // A loan debited automatically has no late periods, so a reminder of one would be false.
    for (const auto &t : kind.triggers(planOf("loan", loanParams()), {}, today))
        EXPECT_NE(t.stage, QStringLiteral("over"));

    // Prepayment entries: "shorten" exactly shortens, anything else reduces.
    const auto shorten = kind.summary(manual, {entryOf("prepay", 2, 300000, today, {{"mode", "shorten"}})}, today);
    // The mode is compared with its case: "Shorten" is not "shorten" and falls back to a lower
    // payment over the same 12 periods.
    const auto reduce = kind.summary(manual, {entryOf("prepay", 2, 300000, today, {{"mode", "Shorten"}})}, today);
    EXPECT_LT(std::get<PlanSummary::Loan>(shorten.value).count, 12);
    EXPECT_EQ(std::get<PlanSummary::Loan>(reduce.value).count, 12);
}

TEST(LoanKindTest, ValidateNormalisesAndRefuses)
{
    const LoanKind kind;
    JSONObject input = loanParams();
    input["extra"] = "x";
    const JSONObject out = kind.validate(input, Day{2024, 1, 1});
    // Unknown keys are dropped, and so is a fee rate this method has no use for. Method, pay day
    // and version are filled in, the day taken from the first date, the 10th.
    EXPECT_FALSE(out.count("extra"));
    EXPECT_FALSE(out.count("feeRate"));
    EXPECT_EQ(out.at("method").stringValue(), QStringLiteral("equal_payment"));
    EXPECT_EQ(out.at("day").numberValue(), 10);
    EXPECT_EQ(out.at("v").numberValue(), 1);

    struct Case
    {
        const char *key;
        // A null value stands for leaving the key out, which the loop does by erasing it.
        JSON value;
        const char *message;
    };
    // 9.2e18 would still fit in 64 bits, yet it is refused as too large. A first date that cannot
    // be read is reported as missing.
    const Case cases[] = {{"principal", JSON(), "缺少贷款金额"},
                          {"months", JSON::number(0), "期数应在 1 到 600 之间"},
                          {"months", JSON::number(1e9), "期数应在 1 到 600 之间"},
                          {"rate", "abc", "年利率不是数字：abc"},
                          {"method", "foo", "未知的还款方式：foo"},
                          {"principal", JSON::number(9.2e18), "金额过大"},
                          {"firstDate", "99999-99", "缺少首期还款日"}};
    for (const Case &c : cases) {
        // Starts from good parameters on each pass, so that one case cannot hide or cause the
        // error of the next.
        JSONObject params = loanParams();
        if (c.value.isNull())
            params.erase(c.key);
        else
            params[c.key] = c.value;
        EXPECT_EQ(kindErrorOf([&] { kind.validate(params, Day{2024, 1, 1}); }), QString::fromUtf8(c.message)) << c.key;
    }
}

TEST(CardKindTest, PeriodsAndBills)
{
    const JSONObject params{{"startMonth", "2024-01"}, {"statementDay", JSON::number(31)}, {"dueDay", JSON::number(31)}};
    // Day 31 is held to 29 February for the statement. The due day in that month would be the 29th
    // too, not after the statement, so it moves on to 31 March.
    EXPECT_EQ(CardKind::periodDates(params, 2), std::make_pair(Day{2024, 2, 29}, Day{2024, 3, 31}));
    const JSONObject december{{"startMonth", "2024-12"}, {"statementDay", JSON::number(25)}, {"dueDay", JSON::number(5)}};
    // The 5th comes before the 25th, so the bill is due the month after, here across the year end.
    EXPECT_EQ(CardKind::periodDates(december, 1).second, (Day{2025, 1, 5}));
    const JSONObject after{{"startMonth", "2024-3"}, {"statementDay", JSON::number(20)}, {"dueAfter", JSON::number(20)},
                           {"dueDay", JSON::number(99)}};
    // 20 March plus 20 days is 9 April. With `dueAfter` given, `dueDay` is ignored, even an
    // impossible 99.
    EXPECT_EQ(CardKind::periodDates(after, 1).second, (Day{2024, 4, 9}));
    // The bound on the period number keeps the month arithmetic within limits.
    EXPECT_EQ(kindErrorOf([&] { CardKind::periodDates(params, 1001); }), QStringLiteral("期数超出范围"));
    EXPECT_EQ(kindErrorOf([&] { CardKind::periodDates({{"statementDay", JSON::number(-5)}, {"startMonth", "2024-01"}}, 1); }),
              QStringLiteral("账单日应在 1 到 31 号之间"));

    const CardKind kind;
    const Plan card = planOf("card", {{"startMonth", "2024-01"}, {"statementDay", JSON::number(5)}, {"dueDay", JSON::number(25)}});
    const Day today{2024, 3, 10};
    // The second statement for period 3 replaces the first, so the bill is 250.
    const std::vector<PlanEntry> entries{entryOf("statement", 3, 100), entryOf("statement", 3, 250), entryOf("paid", 1, 10)};
    const auto list = kind.occurrences(card, entries, today);
    ASSERT_EQ(list.size(), 4u); // three bills issued and the next one
    EXPECT_EQ(list[0].state, OccState::Paid);
    // The February bill was due on the 25th and has no payment, so on 10 March it is late.
    EXPECT_EQ(list[1].state, OccState::Overdue);
    EXPECT_EQ(list[2].amount, 250);
    EXPECT_EQ(list[3].state, OccState::Upcoming);
    const auto summary = std::get<PlanSummary::Card>(kind.summary(card, entries, today).value);
    // The oldest unpaid bill is the current one, even though the March bill is out as well.
    EXPECT_EQ(summary.currentPeriod, 2);
    EXPECT_TRUE(summary.isOverdue);
    const auto triggers = kind.triggers(card, entries, today);
    for (const auto &t : triggers)
        EXPECT_FALSE(t.period == 3 && t.stage == QLatin1String("stmt"));

    // Validation picks the oldest bill still payable as period 1.
    const auto out = kind.validate({{"statementDay", JSON::number(5)}, {"dueAfter", JSON::number(50)}, {"dueDay", JSON::number(3)}},
                                   Day{2024, 5, 10});
    // With 50 days to pay, the April bill of the 5th is due on 25 May and still open on 10 May.
    // The March one was due on 24 April, so counting starts with April.
    EXPECT_EQ(out.at("startMonth").stringValue(), QStringLiteral("2024-04"));
    EXPECT_FALSE(out.count("dueDay"));
    // Due on the 25th, April's bill is already past on 10 May, so May is period 1.
    EXPECT_EQ(kind.validate({{"statementDay", JSON::number(5)}, {"dueDay", JSON::number(25)}}, Day{2024, 5, 10}).at("startMonth").stringValue(),
              QStringLiteral("2024-05"));
    EXPECT_EQ(kindErrorOf([&] { kind.validate({{"statementDay", JSON::number(5)}}, today); }),
              QStringLiteral("缺少还款日（每月几号，或账单日后几天）"));
    EXPECT_EQ(kindErrorOf([&] { kind.validate({{"statementDay", JSON::number(5)}, {"dueDay", JSON::number(5)}, {"startMonth", "2024-13"}}, today); }),
              QStringLiteral("第 1 期账单月应是 yyyy-MM"));
    // A stored start month past 9999 stays bounded and refused.
    EXPECT_EQ(kindErrorOf([&] { kind.summary(planOf("card", {{"startMonth", "9999-12"}, {"statementDay", JSON::number(1)}, {"dueDay", JSON::number(2)}}),
                                         {}, Day{100000, 1, 1}); }),
              QStringLiteral("第 1 期账单月不合法"));
}

TEST(IouKindTest, OneOffInterestAndInstalments)
{
    const IouKind kind;
    const Plan oneOff = planOf("iou", {{"direction", "lend"}, {"principal", JSON::number(730)}, {"rate", "10"},
                                       {"startDate", "2024-03-01"}, {"dueDate", "2024-05-01"}});
    const auto cleared = std::get<PlanSummary::Iou>(kind.summary(oneOff, {entryOf("repay", 1, 738, Day{2024, 4, 10})}, Day{2024, 4, 20}).value);
    // 1 March to 10 April is 40 days: 730 × 10% × 40 / 365 = 8. The 738 repaid covers principal
    // and interest, so interest stops on that day and not on 20 April.
    EXPECT_EQ(cleared.interest, 8);
    EXPECT_EQ(cleared.remaining, 0);
    const auto open = std::get<PlanSummary::Iou>(kind.summary(oneOff, {entryOf("repay", 1, 737, Day{2024, 4, 10})}, Day{2024, 4, 20}).value);
    // One fen short leaves the loan open, and interest runs on to 20 April: 50 days on the full
    // 730 make 10. That leaves 740 - 737 = 3.
    EXPECT_EQ(open.interest, 10);
    EXPECT_EQ(open.remaining, 3);
    // Due on 1 May, so seven days before is 24 April, the first reminder still ahead.
    EXPECT_EQ(kind.triggers(oneOff, {}, Day{2024, 4, 20}).front().key, QStringLiteral("plan:u:1:d7"));

    const Plan instalments = planOf("iou", {{"direction", "borrow"}, {"principal", JSON::number(9000)}, {"method", "equal_principal"},
                                            {"months", JSON::number(3)}, {"firstDate", "2024-02-01"}});
    // Each period takes 3000. The 4000 repaid fills period 1 and the other 1000 flows into period
    // 2, although the entry names period 1. Period 2 was due on 1 March, so it is late in spite of
    // the part paid.
    const auto list = kind.occurrences(instalments, {entryOf("repay", 1, 4000)}, Day{2024, 3, 15});
    EXPECT_EQ(list[0].state, OccState::Paid);
    EXPECT_EQ(list[1].paidAmount, 1000);
    EXPECT_EQ(list[1].state, OccState::Overdue);
    const auto summary = std::get<PlanSummary::Iou>(kind.summary(instalments, {entryOf("repay", 1, 4000)}, Day{2024, 3, 15}).value);
    EXPECT_EQ(summary.remaining, 5000);
    // What is left of period 2: 3000 less the 1000 already credited.
    EXPECT_EQ(summary.schedule->nextAmount, 2000);
    EXPECT_FALSE(summary.lend);

    const auto validated = kind.validate({{"direction", "lend"}, {"principal", JSON::number(100)}, {"startDate", "2024-01-31"},
                                          {"method", "equal_payment"}, {"months", JSON::number(2)}, {"dueDate", "2024-03-01"}},
                                         Day{2024, 5, 1});
    // With no first date given, it is one month after the start, held to the end of February. The
    // single due date is dropped, since the instalments set their own.
    EXPECT_EQ(validated.at("firstDate").stringValue(), QStringLiteral("2024-02-29"));
    EXPECT_FALSE(validated.count("dueDate"));
    EXPECT_EQ(kindErrorOf([&] { kind.validate({{"direction", "Lend"}, {"principal", JSON::number(1)}}, Day{2024, 1, 1}); }),
              QStringLiteral("方向只能是 lend（我借出）或 borrow（我借入）"));
    // Stricter than `parseDay`, which reads 2024-5-7: parameters about to be stored must have
    // two-digit months and days.
    EXPECT_EQ(kindErrorOf([&] { kind.validate({{"direction", "lend"}, {"principal", JSON::number(1)}, {"startDate", "2024-1-5"}}, Day{2024, 1, 1}); }),
              QStringLiteral("日期格式应为 yyyy-MM-dd：2024-1-5"));
    EXPECT_EQ(kindErrorOf([&] { kind.validate({{"direction", "lend"}, {"principal", JSON::number(1)}, {"startDate", "2024-01-05"},
                                           {"dueDate", "2024-01-04"}}, Day{2024, 1, 1}); }),
              QStringLiteral("约定还款日不能早于借款日"));
    // Repayments past 64 bits are refused instead of wrapping.
    const std::vector<PlanEntry> huge{entryOf("repay", 1, std::numeric_limits<qint64>::max()), entryOf("repay", 1, 1)};
    // The two repayments add up to one more than the 64-bit maximum; wrapped, the sum would be
    // negative and the loan would seem to owe a vast amount.
    EXPECT_EQ(kindErrorOf([&] { kind.summary(oneOff, huge, Day{2024, 4, 1}); }), QStringLiteral("金额过大"));
}

TEST(IouKindTest, InstalmentTermsReadLikeALoansAndRefuseTheFeeMethod)
{
    // Leaves out method, day and rate, so the reads below show their defaults: equal payment, the
    // day of the first date, and a rate of zero.
    const JSONObject base = {{"principal", JSON::number(1200)}, {"months", JSON::number(3)}, {"firstDate", "2024-02-15"}};
    const LoanCalc::Params read = IouKind::calcParams(base);
    EXPECT_EQ(read.method, LoanCalc::Method::EqualPayment);
    EXPECT_EQ(read.firstDate, (Day{2024, 2, 15}));
    EXPECT_EQ(read.day, 15);
    EXPECT_EQ(read.rate, QStringLiteral("0"));

    struct Case
    {
        const char *key;
        JSON value;
        const char *message;
    };
    // The fee method is a known one for loans, so it gets its own refusal here instead of the one
    // for an unknown name.
    const Case cases[] = {{"firstDate", JSON(), "缺少首期还款日"},
                          {"method", "foo", "未知的还款方式：foo"},
                          {"method", "equal_principal_fee", "借贷的分期方式只能是等额本息、等额本金或先息后本"},
                          {"months", JSON(), "缺少期数"},
                          {"principal", JSON(), "缺少金额"}};
    for (const Case &c : cases) {
        JSONObject params = base;
        if (c.value.isNull())
            params.erase(c.key);
        else
            params[c.key] = c.value;
        EXPECT_EQ(kindErrorOf([&] { IouKind::calcParams(params); }), QString::fromUtf8(c.message)) << c.key;
    }
}
