/*
 * Checks the rules between typed text and a stored plan. Form values go through `PlanForm::check`,
 * which gives an outcome with either the parameters to store or the problem to show. The sheets
 * for prepayments and rate changes are checked against a loan item and its summary, and an
 * accepted check carries the entry that later steps reuse. A last test covers the guard that keeps
 * an action from running twice.
 */
#include "AppLanguage.h"
#include "Eventually.h"
#include "PlanBusy.h"
#include "PlanFormCheck.h"
#include "PlanSheetRules.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using PlanForm::Outcome;
using PlanForm::Problem;

namespace {

// Fixed, so that results do not depend on the day the tests run.
const Day kToday{2024, 5, 10};

Outcome loanOutcome(const char *amount, const char *term, bool byYears, const char *rate)
{
    // A fresh form fills in the fields a case does not set, such as the first date, so that the
    // four arguments alone decide the outcome.
    PlanForm::Loan loan = PlanForm::Loan::fresh(kToday);
    loan.amount = QString::fromUtf8(amount);
    loan.term = QString::fromUtf8(term);
    loan.byYears = byYears;
    loan.rate = QString::fromUtf8(rate);
    // No stored parameters and no records: the loan is checked as a new one.
    return PlanForm::check(loan, std::nullopt, kToday, false);
}

PlanRepository::Item loanItem(int months, const std::vector<PlanEntry> &entries = {}, const char *method = "equal_payment")
{
    PlanRepository::Item item;
    item.plan.kind = QStringLiteral("loan");
    // The principal is in fen: 1200000 is ¥12,000.
    item.plan.params = {{"principal", JSON::number(1200000)}, {"months", JSON::number(months)}, {"rate", "4.35"},
                        {"firstDate", "2024-06-10"}, {"method", JSON(QString::fromLatin1(method))}};
    item.entries = entries;
    item.kind = PlanKinds::find(QStringLiteral("loan"));
    // Worked out from the same entries the item holds. The sheet rules take item and summary
    // separately, so the two have to agree.
    item.summary = item.kind->summary(item.plan, item.entries, kToday);
    return item;
}

} // namespace

TEST(PlanFormCheck, EditorOutcomes)
{
    struct Case
    {
        const char *amount;
        const char *term;
        bool byYears;
        const char *rate;
        Outcome::Kind kind;
        Problem problem;
    };
    // Must outlive `cases`, which keeps just a pointer to its characters.
    const std::string tenThousand(10000, '9');
    // Both ways of giving the term meet the same limit of 600 months: 50 years is exactly 600,
    // while 51 years is 612 and refused. When amount and rate are both unreadable, the amount is
    // the problem reported. Rows that are not Bad carry `Problem::Invalid` as a filler.
    const Case cases[] = {
        {"100万", "50", true, "3.1", Outcome::Kind::Ok, Problem::Invalid},
        {"100万", "51", true, "3.1", Outcome::Kind::Bad, Problem::Term},
        {"100万", "600", false, "3.1", Outcome::Kind::Ok, Problem::Invalid},
        {"100万", "601", false, "3.1", Outcome::Kind::Bad, Problem::Term},
        {"100万", "0", false, "3.1", Outcome::Kind::Bad, Problem::Term},
        {"100万", "1234", false, "3.1", Outcome::Kind::Bad, Problem::Term},
        {"１２３４５", "12", false, "3.1", Outcome::Kind::Ok, Problem::Invalid},
        {"0", "12", false, "3.1", Outcome::Kind::Bad, Problem::Amount},
        {tenThousand.c_str(), "12", false, "3.1", Outcome::Kind::Bad, Problem::Amount},
        {"100万", "12", false, "100.01%", Outcome::Kind::Bad, Problem::Rate},
        {"abc", "12", false, "x", Outcome::Kind::Bad, Problem::Amount},
        {"", "12", false, "x", Outcome::Kind::Incomplete, Problem::Invalid},
    };
    for (const Case &c : cases) {
        // Cut to 20 bytes, so that the amount of ten thousand digits does not flood the trace.
        SCOPED_TRACE(std::string(c.amount).substr(0, 20) + " " + c.term + " " + c.rate);
        const Outcome outcome = loanOutcome(c.amount, c.term, c.byYears, c.rate);
        EXPECT_EQ(outcome.kind, c.kind);
        // The problem has a meaning for a Bad outcome alone, so it is not compared for the others.
        if (c.kind == Outcome::Kind::Bad) {
            EXPECT_EQ(outcome.problem, c.problem);
        }
    }

    // A stored loan keeps keys the form never shows; a changed first date drops the stored pay day.
    const JSONObject stored{{"principal", JSON::number(100000)}, {"months", JSON::number(12)}, {"rate", "3"}, {"firstDate", "2024-06-10"},
                            {"day", JSON::number(10)}, {"feeRate", "0.5"}};
    PlanForm::Loan loan = PlanForm::Loan::fromParams(stored, kToday);
    // Twelve months are a whole number of years, so the form opens them as 1 year.
    EXPECT_EQ(loan.term, QStringLiteral("1"));
    EXPECT_TRUE(loan.byYears);
    Outcome same = PlanForm::check(loan, stored, kToday, false);
    ASSERT_EQ(same.kind, Outcome::Kind::Ok);
    EXPECT_FALSE(same.params.count("feeRate"));
    loan.firstDate = Day{2024, 6, 20};
    // The stored day was 10. Had it been kept, the later periods would not follow the new first
    // date of the 20th.
    EXPECT_EQ(PlanForm::check(loan, stored, kToday, false).params.at("day").numberValue(), 20);

    // A card with records keeps its first statement month.
    const JSONObject card{{"startMonth", "2024-01"}, {"statementDay", JSON::number(5)}, {"dueDay", JSON::number(25)}, {"issuer", "招行"}};
    PlanForm::Card form = PlanForm::Card::fromParams(card);
    form.startMonth = PlanForm::Month{2024, 2};
    // The last argument says that the card has records. Their period numbers count from the start
    // month, so moving it would shift each record to another bill.
    EXPECT_EQ(PlanForm::check(form, card, kToday, true).problem, Problem::StartMonthLocked);
    form.startMonth = PlanForm::Month{2024, 1};
    form.dueByDay = false;
    form.due = QStringLiteral("20");
    const Outcome switched = PlanForm::check(form, card, kToday, true);
    ASSERT_EQ(switched.kind, Outcome::Kind::Ok);
    // `due` now means days after the statement, so the old day of the month must go; a key the
    // form does not know, such as the issuer, stays.
    EXPECT_FALSE(switched.params.count("dueDay"));
    EXPECT_EQ(switched.params.at("issuer").stringValue(), QStringLiteral("招行"));

    // A personal loan due the day it was lent passes; a day earlier does not.
    PlanForm::Iou iou = PlanForm::Iou::fresh(kToday);
    iou.amount = QStringLiteral("500");
    iou.dueDate = kToday;
    EXPECT_EQ(PlanForm::check(iou, std::nullopt, kToday, false).kind, Outcome::Kind::Ok);
    iou.dueDate = kToday.adding(-1);
    EXPECT_EQ(PlanForm::check(iou, std::nullopt, kToday, false).problem, Problem::DueBeforeStart);
}

TEST(PlanFormCheck, SheetVerdictsAndImpact)
{
    using Kind = PlanSheetRules::Check::Kind;
    const auto item = loanItem(12);
    const auto &summary = std::get<PlanSummary::Loan>(item.summary->value);
    const auto mode = LoanCalc::PrepayMode::Reduce;
    // A prepayment needs a period after it to act on, so 12 periods allow at most period 11.
    EXPECT_EQ(PlanSheetRules::prepay("1000", "12", mode, item, summary, kToday).max, 11);
    EXPECT_EQ(PlanSheetRules::prepay("1000", "12", mode, item, summary, kToday).kind, Kind::BadPeriod);
    const auto ok = PlanSheetRules::prepay("1000", "11", mode, item, summary, kToday);
    ASSERT_EQ(ok.kind, Kind::Ok);
    // ¥1,000 typed is 100000 fen in the entry.
    EXPECT_EQ(ok.entry.amount, 100000);
    EXPECT_EQ(PlanSheetRules::prepay("0", "3", mode, item, summary, kToday).kind, Kind::BadAmount);
    EXPECT_EQ(PlanSheetRules::prepay(QString(10000, u'9'), "3", mode, item, summary, kToday).kind, Kind::BadAmount);

    const auto single = loanItem(1);
    // The block is reported even though both texts are unreadable: a loan that cannot be prepaid
    // is refused whatever is typed.
    EXPECT_EQ(PlanSheetRules::prepay("x", "x", mode, single, std::get<PlanSummary::Loan>(single.summary->value), kToday).block,
              PlanRules::PrepayBlock::SinglePeriod);
    const auto fee = loanItem(12, {}, "equal_principal_fee");
    EXPECT_EQ(PlanSheetRules::prepay("1", "1", mode, fee, std::get<PlanSummary::Loan>(fee.summary->value), kToday).block,
              PlanRules::PrepayBlock::FeeMethod);

    // Unlike a prepayment, a new rate may start at the last period, which it still affects.
    EXPECT_EQ(PlanSheetRules::rate("3.5", "12", item, summary, kToday).kind, Kind::Ok);
    const auto withRate = loanItem(12, {PlanSheetRules::rate("3.5", "12", item, summary, kToday).entry});
    // The clash is over the starting period, not the rate: 3.6 is refused because 3.5 already
    // starts at period 12.
    const auto duplicate = PlanSheetRules::rate("3.6", "12", withRate, std::get<PlanSummary::Loan>(withRate.summary->value), kToday);
    EXPECT_EQ(duplicate.kind, Kind::Duplicate);
    {
        LanguageOverride chinese(QStringLiteral("zh"));
        // The text quotes the existing 3.5%, not the 3.6 just typed.
        EXPECT_EQ(PlanSheetRules::checkText(duplicate), QStringLiteral("第 12 期起已有利率调整（3.5%），要改请先删除那条记录"));
    }
    EXPECT_EQ(PlanSheetRules::rate("100.01", "3", item, summary, kToday).kind, Kind::BadRate);
    // `std::get` throws unless the period was refused, so this line also checks the refusal.
    EXPECT_EQ(std::get<PlanSheetRules::Check>(PlanSheetRules::period("5", {}, 1, "prepay")).max, 0);

    const auto preview = PlanSheetRules::impact(item, ok.entry);
    // After period 11 just one period is left. About ¥1,020 is still owed then, so prepaying
    // ¥1,000 takes away nearly all of its interest of roughly ¥3.70.
    EXPECT_EQ(preview.periodsBefore, 1);
    EXPECT_GT(preview.interestSaved, 0);
}

TEST(PlanBusyTest, RunsOnceUntilItSettles)
{
    PlanBusy busy;
    int runs = 0;
    busy.run([&] { ++runs; });
    EXPECT_TRUE(busy.isOn());
    QTest::qWait(100);
    // Still busy after 100 ms, so this action is dropped. It is not queued either: the count after
    // the third call is 2, not 3.
    busy.run([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    ASSERT_EVENTUALLY_EQ(busy.isOn(), false);
    busy.run([&] { ++runs; });
    EXPECT_EQ(runs, 2);
}
