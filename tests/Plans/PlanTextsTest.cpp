/*
 * Pins down the sentences and sums shown for plans, with no store involved. Small builders make
 * plans and summaries by hand, so the text and total tests know the figures they expect, while the
 * merge and reminder tests let the rules work on real parameters and entries. Amounts go in as
 * whole fen and come out in the texts as yuan with two decimals.
 */
#include "CardKind.h"
#include "AppLanguage.h"
#include "Money.h"
#include "PlanReminders.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "PlanTotals.h"
#include "TestPlans.h"

#include <gtest/gtest.h>

namespace {

Plan textPlanOf(const char *kind, JSONObject params, const char *title = "房贷")
{
    Plan plan;
    // The number shows up as "#3" in descriptions and as refId in reminders, the uid in the
    // reminder keys.
    plan.id = 3;
    plan.uid = QStringLiteral("u");
    plan.kind = QString::fromLatin1(kind);
    plan.title = QString::fromUtf8(title);
    plan.params = std::move(params);
    return plan;
}

PlanSummary loanSummary(std::optional<Day> next, qint64 amount, qint64 remaining, int overdue = 0)
{
    PlanSummary::Loan loan;
    loan.count = 12;
    loan.paidCount = 2;
    loan.remainingPrincipal = remaining;
    // Without a next date the period and amount stay empty too, and the amount argument is
    // ignored. With two periods paid, the next is number 3.
    if (next) {
        loan.nextPeriod = 3;
        loan.nextDate = next;
        loan.nextAmount = amount;
    }
    loan.overdueCount = overdue;
    return PlanSummary{loan};
}

PlanSummary cardSummary(Day due, std::optional<qint64> amount, bool paid, bool overdue = false)
{
    PlanSummary::Card card;
    card.currentPeriod = 1;
    // Twenty days back from the due date: 25 May gives a statement on 5 May.
    card.statementDate = due.adding(-20);
    card.dueDate = due;
    card.amount = amount;
    card.paid = paid;
    card.isOverdue = overdue;
    return PlanSummary{card};
}

PlanSummary iouSummary(bool lend, qint64 remaining, std::optional<Day> due = std::nullopt, bool overdue = false)
{
    PlanSummary::Iou iou;
    iou.lend = lend;
    iou.remaining = remaining;
    iou.dueDate = due;
    iou.isOverdue = overdue;
    return PlanSummary{iou};
}

// The entry's date is the day the snooze was made; the day it lasts until travels as text in the
// data.
PlanEntry snooze(int period, Day from, Day until)
{
    PlanEntry e;
    e.type = QStringLiteral("snooze");
    e.period = period;
    e.date = from;
    e.data = {{"until", JSON(planDayText(until))}};
    return e;
}

// Joins key and date, so one string comparison checks both which reminder is due and on what day.
QStringList dueKeysOf(const std::vector<PlanReminders::Due> &dues)
{
    QStringList out;
    for (const auto &due : dues)
        out << due.trigger.dedupeKey + u'@' + planDayText(due.trigger.date);
    return out;
}

} // namespace

TEST(PlanTexts, DescribesEveryKind)
{
    EXPECT_EQ(formatFen(-1), QStringLiteral("-¥0.01"));
    EXPECT_EQ(formatFen(100000000), QStringLiteral("¥1,000,000.00"));
    // Empty parameters show the defaults: equal instalments and automatic debit, with nothing
    // before the percent sign. The next instalment of 427016 fen reads ¥4,270.16.
    EXPECT_EQ(describePlan(textPlanOf("loan", {}), loanSummary(Day{2024, 5, 10}, 427016, 90000000, 1)),
              QStringLiteral("#3 房贷（贷款·等额本息·年利率%·自动扣款）：剩余本金¥900,000.00，已还2/12期，下次2024-05-10 ¥4,270.16，逾期1期"));
    // The summary is both paid and overdue, and paid wins. A missing amount is spelled out rather
    // than shown as zero.
    EXPECT_EQ(describePlan(textPlanOf("card", {{"statementDay", JSON::number(5)}, {"dueAfter", JSON::number(20)}, {"autoDebit", JSON::boolean(true)}}, "招行"),
                           cardSummary(Day{2024, 5, 25}, std::nullopt, true, true)),
              QStringLiteral("#3 招行（信用卡·账单日5日·账单日后20天还款·自动还款）：本期2024-05-05出账，2024-05-25到期，金额未填，已还"));
    EXPECT_EQ(describePlan(textPlanOf("iou", {}, "小王"), iouSummary(true, 500)),
              QStringLiteral("#3 小王（借出）：剩余¥5.00，没约定日期"));
    EXPECT_EQ(planMonthDay(12, 5, "en"), QStringLiteral("Dec 5"));
    EXPECT_EQ(planYearMonth(2024, 1, "en"), QStringLiteral("Jan 2024"));
    // A title of blanks counts as empty, so the kind's label stands in.
    EXPECT_EQ(planDisplayTitle(QStringLiteral("  "), "loan", "zh"), QStringLiteral("贷款"));
}

TEST(PlanTexts, ReminderWording)
{
    const PlanTrigger over{QStringLiteral("k"), Day{2024, 5, 11}, QStringLiteral("over"), 4};
    EXPECT_EQ(planReminderText(textPlanOf("loan", {}), over, std::nullopt, 5, 10, "zh").first, QStringLiteral("房贷第 4 期还没标记已还"));
    const PlanTrigger over2{QStringLiteral("k"), Day{2024, 5, 11}, QStringLiteral("over2"), 1};
    EXPECT_EQ(planReminderText(textPlanOf("iou", {}, "小王"), over2, std::nullopt, 5, 10, "en"),
              std::make_pair(QStringLiteral("小王: 2 weeks overdue"), QStringLiteral(" still outstanding. Want help bringing it up?")));
    const PlanTrigger d0{QStringLiteral("k"), Day{2024, 5, 10}, QStringLiteral("d0"), 1};
    EXPECT_EQ(planReminderText(textPlanOf("card", {}, "招行"), d0, 12345, 5, 10, "zh").second, QStringLiteral("本期 ¥123.45。还了之后点「已还」。"));
    EXPECT_EQ(planReminderPrompt(textPlanOf("card", {}, "招行"), QStringLiteral("招行今天到期"), "zh"), QStringLiteral("关于「招行」：招行今天到期。"));
}

TEST(PlanTotals, MonthAndNext)
{
    const Day today{2024, 5, 8};
    const std::vector<std::pair<Plan, PlanSummary>> plans{
        {textPlanOf("loan", {}, "房贷"), loanSummary(Day{2024, 5, 15}, 300000, 1000000)},
        {textPlanOf("card", {}, "招行"), cardSummary(Day{2024, 5, 12}, 5000, true)},
        {textPlanOf("iou", {}, "借出"), iouSummary(true, 700, Day{2024, 5, 1}, true)},
        {textPlanOf("iou", {}, "欠款"), iouSummary(false, 900, Day{2024, 5, 15})},
    };
    const auto totals = PlanTotals::compute(plans, today);
    // The loan's 300000 plus the 900 borrowed. The card bill is paid and the 700 are owed to the
    // user, so neither counts.
    EXPECT_EQ(totals.monthDue, 300900);
    // The loan's whole remaining principal counts here, not just this month's instalment: 1000000
    // + 900.
    EXPECT_EQ(totals.debt, 1000900);
    EXPECT_EQ(totals.lent, 700);
    EXPECT_EQ(totals.overdue, 1);
    EXPECT_EQ(totals.count, 4);
    ASSERT_TRUE(totals.next);
    // Loan and borrowed money both fall on 15 May, and the loan, listed first, is picked. The
    // card's 12 May is earlier but already paid.
    EXPECT_EQ(totals.next->first.title, QStringLiteral("房贷"));
    EXPECT_EQ(monthSummaryLine(totals, "zh"), QStringLiteral("本月待还 ¥3,009.00 · 下一笔 5/15 房贷 ¥3,000.00"));
    EXPECT_EQ(monthSummaryLine(PlanTotals::Totals{}, "en"), QStringLiteral("No repayments yet"));

    // Amounts that skipped validation saturate instead of wrapping.
    const std::vector<std::pair<Plan, PlanSummary>> huge{
        {textPlanOf("iou", {}), iouSummary(false, std::numeric_limits<qint64>::max(), Day{2024, 5, 20})},
        {textPlanOf("iou", {}), iouSummary(false, std::numeric_limits<qint64>::max(), Day{2024, 5, 20})}};
    const auto saturated = PlanTotals::compute(huge, today);
    EXPECT_EQ(saturated.debt, std::numeric_limits<qint64>::max());
    EXPECT_EQ(saturated.monthDue, std::numeric_limits<qint64>::max());
}

TEST(PlanRulesTest, MergeEntryAndLabels)
{
    const JSONObject stored{{"firstDate", "2024-01-10"}, {"day", JSON::number(10)}, {"issuer", "招行"}, {"dueDay", JSON::number(5)}};
    // The stored day 10 goes with the old first date, so a new date removes it; a change of rate
    // leaves it alone.
    EXPECT_FALSE(PlanRules::merge("loan", stored, {{"firstDate", "2024-02-01"}}, {}).count("day"));
    EXPECT_TRUE(PlanRules::merge("loan", stored, {{"rate", "3"}}, {}).count("day"));
    const auto card = PlanRules::merge("card", stored, {{"dueAfter", JSON::number(20)}}, {});
    // dueAfter and dueDay are two ways to set the same date, so giving one removes the other while
    // unrelated fields stay.
    EXPECT_FALSE(card.count("dueDay"));
    EXPECT_TRUE(card.count("issuer"));
    EXPECT_EQ(PlanRules::merge("loan", stored, {}, {}), stored);

    // planProblemText takes no language argument, so the override decides it for the rest of the
    // test.
    LanguageOverride chinese(QStringLiteral("zh"));
    EXPECT_EQ(dueLabel(3, "zh"), QStringLiteral("还有 3 天"));
    EXPECT_EQ(dueLabel(-2, "zh"), QStringLiteral("逾期 2 天"));
    EXPECT_EQ(dueLabel(0, "zh"), QStringLiteral("今天到期"));
    EXPECT_EQ(dueLabel(0, "en"), QStringLiteral("Due today"));
    PlanRepository::Item item;
    item.error = QStringLiteral("   ");
    // An error of blanks adds no empty brackets; a real one is appended in them.
    EXPECT_EQ(planProblemText(item), QStringLiteral("这些参数算不出来，检查一下数字"));
    item.error = QStringLiteral("缺少期数");
    EXPECT_EQ(planProblemText(item), QStringLiteral("这些参数算不出来，检查一下数字（缺少期数）"));
}

TEST(PlanRemindersTest, SnoozesFilterAndReissue)
{
    // dueDay 10 lies before statementDay 20, so the bill falls due in the following month.
    const JSONObject card{{"startMonth", "2025-05"}, {"statementDay", JSON::number(20)}, {"dueDay", JSON::number(10)}};
    const Plan plan = textPlanOf("card", card, "招行");
    // Period 1: statement 20 May, due 10 June; "over" on 11 June. Snoozed on 12 June until 13 June.
    const std::vector<PlanEntry> entries{snooze(1, Day{2025, 6, 12}, Day{2025, 6, 13})};
    // The z key carries the day the snooze ends, which sets the repeated reminder apart from the
    // "over" one it replaces.
    const QString key = QStringLiteral("plan:u:1:z2025-06-13@2025-06-13");
    const auto june12 = PlanReminders::dues({{plan, entries}}, Day{2025, 6, 12}, "zh");
    EXPECT_FALSE(dueKeysOf(june12).contains(QStringLiteral("plan:u:1:over@2025-06-12")));
    EXPECT_TRUE(dueKeysOf(june12).contains(key));
    const auto june13 = PlanReminders::dues({{plan, entries}}, Day{2025, 6, 13}, "zh");
    EXPECT_EQ(dueKeysOf(june13).count(key), 1);
    EXPECT_EQ(june13.front().trigger.kind, QStringLiteral("plan"));
    EXPECT_EQ(june13.front().trigger.refId, 3);

    // A loan period due 10 June, snoozed on 9 June until 10 June: the d0 trigger keeps its key.
    const Plan loan = textPlanOf("loan", {{"principal", JSON::number(300)}, {"months", JSON::number(3)}, {"rate", "0"},
                                      {"firstDate", "2025-06-10"}, {"autoDebit", JSON::boolean(false)}});
    // The snooze ends on the due day itself, when d0 is due anyway, so no extra z reminder is
    // made; only the d1 of 9 June is held back.
    const std::vector<PlanEntry> loanEntries{snooze(1, Day{2025, 6, 9}, Day{2025, 6, 10})};
    const auto june9 = dueKeysOf(PlanReminders::dues({{loan, loanEntries}}, Day{2025, 6, 9}, "zh"));
    EXPECT_FALSE(june9.contains(QStringLiteral("plan:u:1:d1@2025-06-09")));
    EXPECT_TRUE(june9.contains(QStringLiteral("plan:u:1:d0@2025-06-10")));
    EXPECT_FALSE(june9.join(u' ').contains(QStringLiteral(":z")));
    const auto june10 = dueKeysOf(PlanReminders::dues({{loan, loanEntries}}, Day{2025, 6, 10}, "zh"));
    EXPECT_TRUE(june10.contains(QStringLiteral("plan:u:1:d0@2025-06-10")));

    // Closed plans, unknown kinds and plans that cannot be computed give nothing.
    Plan closed = loan;
    closed.status = QStringLiteral("closed");
    Plan broken = loan;
    // Replaces all the parameters, so the principal is missing as well as the month count being
    // absurd.
    broken.params = {{"months", JSON::number(1e9)}};
    EXPECT_TRUE(PlanReminders::dues({{closed, {}}, {broken, {}}, {textPlanOf("bond", {}), {}}}, Day{2025, 6, 9}, "zh").empty());
}

TEST(PlanTexts, KindsAndDescriptions)
{
    EXPECT_EQ(planKindLabel("iou", "zh"), QStringLiteral("借贷"));
    EXPECT_EQ(planKindLabel("iou", "en"), QStringLiteral("Personal loan"));
    EXPECT_EQ(planKindLabel("lease", "zh"), QStringLiteral("lease"));

    const PlanSummary settled{runningLoan(std::nullopt, std::nullopt, std::nullopt)};
    // The text "false" counts as off; below, "no" isn't understood and leaves the loan's default,
    // on. An unknown method likewise falls back to equal instalments.
    EXPECT_EQ(describePlan(makePlan("loan", "车贷", R"({"method": "equal_principal", "autoDebit": "false"})"), settled),
              QStringLiteral("#1 车贷（贷款·等额本金·年利率%）：已还清"));
    EXPECT_EQ(describePlan(makePlan("loan", "车贷", R"({"method": "weird", "autoDebit": "no"})"), settled),
              QStringLiteral("#1 车贷（贷款·等额本息·年利率%·自动扣款）：已还清"));

    PlanSummary::Card bill;
    bill.statementDate = Day{2024, 7, 5};
    bill.dueDate = Day{2024, 7, 25};
    bill.isOverdue = true;
    // For a card the text "TRUE" doesn't turn on automatic payment, and with neither dueDay nor
    // dueAfter the day reads 0.
    EXPECT_EQ(describePlan(makePlan("card", "卡", R"({"statementDay": 5, "autoDebit": "TRUE"})"), PlanSummary{bill}),
              QStringLiteral("#1 卡（信用卡·账单日5日·还款日0日）：本期2024-07-05出账，2024-07-25到期，金额未填，已逾期"));

    PlanSummary::Iou lent;
    lent.lend = true;
    lent.remaining = 500;
    EXPECT_EQ(describePlan(makePlan("iou", "借钱"), PlanSummary{lent}), QStringLiteral("#1 借钱（借出）：剩余¥5.00，没约定日期"));
    PlanSummary::Iou instalments;
    instalments.remaining = 30000;
    instalments.isOverdue = true;
    auto schedule = runningLoan(2, Day{2024, 8, 20}, 10000);
    schedule.paidCount = 1;
    schedule.count = 3;
    schedule.overdueCount = 1;
    // With a schedule the text follows its progress and its overdue count, 1/3 and one period,
    // while the remaining ¥300.00 still comes from the outer summary.
    instalments.schedule = schedule;
    EXPECT_EQ(describePlan(makePlan("iou", "借款", R"({"rate": "4", "method": "interest_only"})"), PlanSummary{instalments}),
              QStringLiteral("#1 借款（借入·年利率4%·分期·先息后本）：剩余¥300.00，已还1/3期，下次2024-08-20 ¥100.00，逾期1期"));
}
