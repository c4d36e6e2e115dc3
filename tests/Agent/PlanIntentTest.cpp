/*
 * Checks how IntentCards::plan turns a repository item, a day and the name of the screen it was
 * opened from into one intent: a chat line, a card with its suggested actions, and a summary text.
 * Each test builds a plan, wraps it with a typed summary or none, and compares the texts and
 * options that come back. Amounts go in as integer hundredths and come out in yuan, so 320000 is
 * ¥3,200.00 in text and 3200.0 on the card. Card and option dates are ISO strings, while the line
 * and the prompts name month and day.
 */
#include "IntentCards.h"
#include "PlanRepository.h"
#include "PlanTexts.h"
#include "TestPlans.h"

#include <gtest/gtest.h>

namespace {

// Fixed so that the snooze days checked below land on 2024-08-02, whatever day the tests run.
const Day intentToday{2024, 8, 1};

PlanRepository::Item item(const Plan &plan, std::optional<PlanSummary> summary, std::optional<QString> error = {})
{
    return PlanRepository::Item{plan, {}, PlanKinds::find(plan.kind), std::move(summary), std::move(error)};
}

// Labels keep the card's order, so comparing the list checks which options exist and in which
// order they stand.
QStringList labels(const IntentCards::Intent &intent)
{
    QStringList out;
    for (const auto &s : intent.card.suggestions)
        out << s.label;
    return out;
}

// Returns a reference into the intent, so the intent must be a named object that outlives the use.
// A missing kind is reported as a non-fatal failure and the test goes on with an empty suggestion.
const chatcard::Suggestion &option(const IntentCards::Intent &intent, const char *kind)
{
    for (const auto &s : intent.card.suggestions) {
        if (s.kind == QLatin1String(kind))
            return s;
    }
    // Static, because a reference to a local would dangle after the return.
    static const chatcard::Suggestion none;
    ADD_FAILURE() << "no option " << kind;
    return none;
}

} // namespace

TEST(PlanIntentTest, LoanInstalmentWithPaidSnoozeAndAsk)
{
    const Plan plan = makePlan("loan", "房贷", R"({"rate": 3.1})");
    // Period 4 is the next one due, which is why the summary below counts 3 of 360 as paid.
    const auto intent = IntentCards::plan(item(plan, PlanSummary{runningLoan(4, Day{2024, 8, 15}, 320000)}), intentToday,
                                          QStringLiteral("首页"));
    EXPECT_EQ(intent.line, QStringLiteral("[用户从首页点开] 「房贷」：8月15日 ¥3,200.00"));
    EXPECT_EQ(labels(intent), (QStringList{"已还", "明天再提醒", "问问怎么安排"}));
    // The paid option carries the instalment's due day and period, not the day of the tap.
    EXPECT_EQ(option(intent, "paid").date, QStringLiteral("2024-08-15"));
    EXPECT_EQ(option(intent, "paid").period, 4);
    EXPECT_EQ(option(intent, "snooze").date, QStringLiteral("2024-08-02"));
    EXPECT_EQ(option(intent, "ask").prompt,
              QStringLiteral("「房贷」下一笔 ¥3,200.00，8月15日 到期。帮我看看怎么安排，要不要提前还款。"));
    EXPECT_EQ(intent.card.type, QStringLiteral("plan"));
    EXPECT_EQ(intent.card.id, 1);
    EXPECT_EQ(intent.card.date, QStringLiteral("2024-08-15"));
    EXPECT_EQ(intent.card.amount, 3200.0);
    EXPECT_EQ(intent.card.category, QStringLiteral("loan"));
    EXPECT_EQ(intent.card.note, QStringLiteral("贷款"));
    EXPECT_EQ(intent.summary,
              QStringLiteral("[栖语展示了卡片] #1 房贷（贷款·等额本息·年利率3.1%·自动扣款）：剩余本金¥980,000.00，已还3/360期，"
                             "下次2024-08-15 ¥3,200.00。可选操作：已还 / 明天再提醒 / 问问怎么安排"));
    EXPECT_EQ(stripCardTapPrefix(intent.line), QStringLiteral("「房贷」：8月15日 ¥3,200.00"));

    // Settled: only the ask option; overdue: the snooze is still tomorrow.
    const auto settled = IntentCards::plan(item(plan, PlanSummary{runningLoan(std::nullopt, std::nullopt, std::nullopt)}),
                                           intentToday, QStringLiteral("首页"));
    EXPECT_EQ(labels(settled), (QStringList{"问问怎么安排"}));
    // Without a next instalment the colon is dropped along with day and amount.
    EXPECT_EQ(settled.line, QStringLiteral("[用户从首页点开] 「房贷」"));
    // Due 17 days before intentToday: a snooze counted from the due day would give 2024-07-16.
    auto overdue = runningLoan(2, Day{2024, 7, 15}, 320000);
    overdue.overdueCount = 1;
    const auto late = IntentCards::plan(item(plan, PlanSummary{overdue}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(option(late, "snooze").date, QStringLiteral("2024-08-02"));
}

TEST(PlanIntentTest, PersonalLoansLentAndBorrowed)
{
    PlanSummary::Iou lent;
    lent.lend = true;
    lent.remaining = 50000;
    const auto asked = IntentCards::plan(item(makePlan("iou", "借给小王"), PlanSummary{lent}), intentToday, QStringLiteral("消息"));
    EXPECT_EQ(asked.line, QStringLiteral("[用户从消息点开] 「借给小王」"));
    EXPECT_EQ(option(asked, "ask").label, QStringLiteral("帮我想想怎么开口"));
    EXPECT_EQ(option(asked, "ask").prompt,
              QStringLiteral("「借给小王」还剩 ¥500.00 没还。帮我想一段得体、不伤感情的话提醒对方还钱。"));
    EXPECT_EQ(option(asked, "paid").label, QStringLiteral("对方已还清"));
    EXPECT_EQ(option(asked, "paid").date, std::nullopt);
    // A debt without a schedule counts as a single period.
    EXPECT_EQ(option(asked, "paid").period, 1);
    EXPECT_EQ(asked.card.date, std::nullopt);
    EXPECT_EQ(asked.card.amount, 500.0);

    PlanSummary::Iou borrowed = lent;
    borrowed.lend = false;
    borrowed.dueDate = Day{2024, 9, 1};
    const auto owe = IntentCards::plan(item(makePlan("iou", "借老李"), PlanSummary{borrowed}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(option(owe, "paid").label, QStringLiteral("我已还清"));
    EXPECT_EQ(option(owe, "ask").prompt,
              QStringLiteral("「借老李」下一笔 ¥500.00，9月1日 到期。帮我看看怎么安排，要不要提前还款。"));

    // The schedule's next instalment wins; its missing pieces fall back to the agreed day and the remainder.
    PlanSummary::Iou scheduled = borrowed;
    scheduled.schedule = runningLoan(2, Day{2024, 8, 20}, 10000);
    auto intent = IntentCards::plan(item(makePlan("iou", "借老李"), PlanSummary{scheduled}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(intent.card.date, QStringLiteral("2024-08-20"));
    EXPECT_EQ(intent.card.amount, 100.0);
    EXPECT_EQ(option(intent, "paid").period, 2);
    // An empty schedule falls back field by field: 2024-09-01 from dueDate, 500.0 from remaining,
    // and period 1.
    scheduled.schedule = runningLoan(std::nullopt, std::nullopt, std::nullopt);
    intent = IntentCards::plan(item(makePlan("iou", "借老李"), PlanSummary{scheduled}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(intent.card.date, QStringLiteral("2024-09-01"));
    EXPECT_EQ(intent.card.amount, 500.0);
    EXPECT_EQ(option(intent, "paid").period, 1);

    PlanSummary::Iou repaid = lent;
    // Nothing left to repay gives no amount at all instead of 0.0, and the paid and snooze options
    // go.
    repaid.remaining = 0;
    const auto done = IntentCards::plan(item(makePlan("iou", "借给小王"), PlanSummary{repaid}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(labels(done), (QStringList{"帮我想想怎么开口"}));
    EXPECT_EQ(done.card.amount, std::nullopt);
    EXPECT_TRUE(option(done, "ask").prompt->contains(QStringLiteral("金额未定")));
}

TEST(PlanIntentTest, CardBillPaidKeepsItsOptionsWithoutDayOrAmount)
{
    PlanSummary::Card bill;
    bill.currentPeriod = 7;
    bill.statementDate = Day{2024, 7, 20};
    bill.dueDate = Day{2024, 8, 10};
    bill.amount = 123456;
    // The summary's words on statement day, 20-day term and automatic payment come from these
    // parameters; its dates come from the bill.
    const Plan plan = makePlan("card", "招行信用卡", R"({"statementDay": 20, "dueAfter": 20, "autoDebit": true})");
    const auto open = IntentCards::plan(item(plan, PlanSummary{bill}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(option(open, "ask").label, QStringLiteral("问问怎么还更划算"));
    EXPECT_EQ(option(open, "ask").prompt,
              QStringLiteral("「招行信用卡」本期 ¥1,234.56，8月10日 到期。帮我看看怎么还更划算，要不要分期。"));

    // Both flags are set to show that paid wins over overdue. Unlike a settled loan, a paid bill
    // keeps all three options and its period, but the card loses day and amount.
    bill.paid = true;
    bill.isOverdue = true;
    const auto paid = IntentCards::plan(item(plan, PlanSummary{bill}), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(labels(paid), (QStringList{"已还", "明天再提醒", "问问怎么还更划算"}));
    EXPECT_EQ(paid.card.date, std::nullopt);
    EXPECT_EQ(paid.card.amount, std::nullopt);
    EXPECT_EQ(option(paid, "paid").period, 7);
    EXPECT_EQ(paid.line, QStringLiteral("[用户从首页点开] 「招行信用卡」"));
    EXPECT_EQ(option(paid, "ask").prompt, QStringLiteral("「招行信用卡」本期 金额未定。帮我看看怎么还更划算，要不要分期。"));
    // The summary still states the bill's dates and amount, which the card leaves out.
    EXPECT_TRUE(paid.summary.startsWith(QStringLiteral(
        "[栖语展示了卡片] #1 招行信用卡（信用卡·账单日20日·账单日后20天还款·自动还款）：本期2024-07-20出账，2024-08-10到期，¥1,234.56，已还。")))
        << paid.summary.toStdString();
}

TEST(PlanIntentTest, PlanWithoutSummary)
{
    // The error text takes the place of the plan's details, and the raw kind string serves as the
    // card's note.
    const auto other = IntentCards::plan(item(makePlan("lease", "租车"), std::nullopt, QStringLiteral("参数不全")), intentToday,
                                         QStringLiteral("首页"));
    EXPECT_EQ(other.line, QStringLiteral("[用户从首页点开] 「租车」"));
    EXPECT_EQ(other.card.note, QStringLiteral("lease"));
    EXPECT_EQ(labels(other), (QStringList{"问问怎么安排"}));
    EXPECT_EQ(other.summary, QStringLiteral("[栖语展示了卡片] 租车（参数不全）。可选操作：问问怎么安排"));

    // With no error text either, the summary says the app needs an update; the ask label still
    // follows the card kind.
    const auto card = IntentCards::plan(item(makePlan("card", "卡"), std::nullopt), intentToday, QStringLiteral("首页"));
    EXPECT_EQ(labels(card), (QStringList{"问问怎么还更划算"}));
    EXPECT_TRUE(card.summary.contains(QStringLiteral("卡（需要更新 App 才能查看）")));
}
