/*
 * Drives the amount, prepayment and rate sheet models without any QML. A test stores a loan, reads
 * it back with its computed summary, hands both to a sheet model, types into it and checks the
 * line of text it shows, whether it allows saving and what reaches the save callback. The
 * callbacks only collect, so a save leaves the store as it was. Amounts are typed in yuan and
 * saved in fen, and periods count from 1.
 */
#include "PlanScreensFixture.h"

#include "AmountSheetModel.h"
#include "PlanSheetRules.h"
#include "PrepaySheetModel.h"
#include "RateSheetModel.h"

#include <gtest/gtest.h>

namespace {

// Collects what a sheet hands over on save. The hook captures `this`, so the object has to stay in
// place and outlive the sheet that holds the hook.
struct Saved
{
    std::vector<PlanEntry> entries;
    LoanSheetModel::OnSave hook()
    {
        return [this](const PlanEntry &entry) { entries.push_back(entry); };
    }
};

// 12,000 yuan at 6 %, the first period on 2024-07-15: that is after the fixture's day, so no
// period is due yet. The rate is not 0, which gives the previews interest to save or to add.
const QString kLoanAtRate = QStringLiteral(
    R"({"principal":1200000,"months":12,"rate":"6","method":"equal_payment","firstDate":"2024-07-15","autoDebit":false,"v":1})");

} // namespace

class PlanSheetsTest : public PlanScreensTest
{
protected:
    // The id has to be that of a stored plan, since the result is dereferenced.
    PlanRepository::Item item(qint64 id) { return *plans->item(id, today); }
    // For loans with computed figures only: std::get throws when the summary holds another kind.
    PlanSummary::Loan loanSummary(const PlanRepository::Item &item) { return std::get<PlanSummary::Loan>(item.summary->value); }
};

TEST_F(PlanSheetsTest, AmountSheetReadsYuanAndRefusesWhatIsNotAnAmount)
{
    std::vector<qint64> saved;
    AmountSheetModel sheet(u"记一笔归还"_qs, QString(), QString(), [&](qint64 fen) { saved.push_back(fen); });
    struct Case { const char16_t *text; bool error; bool canSave; };
    // Blank text cannot be saved but is no error either, so an untouched field shows no complaint.
    // 1.005 is finer than one fen, full-width digits read like plain ones, and 万 multiplies by
    // 10,000.
    for (const Case c : {Case{u"", false, false}, Case{u"   ", false, false}, Case{u"0", true, false},
                         Case{u"abc", true, false}, Case{u"1.005", true, false}, Case{u"１２", false, true},
                         Case{u"100万", false, true}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        sheet.setText(QString::fromUtf16(c.text));
        EXPECT_EQ(!sheet.error().isEmpty(), c.error);
        if (c.error) {
            EXPECT_EQ(sheet.error(), u"金额看不懂"_qs);
        }
        EXPECT_EQ(sheet.canSave(), c.canSave);
    }
    // Ten thousand nines do not fit a 64-bit count of fen, so nothing may be saved from them.
    sheet.setText(QString(10000, u'9'));
    EXPECT_FALSE(sheet.canSave());
    sheet.setText(u"100万"_qs);
    sheet.setBusy(true);
    EXPECT_FALSE(sheet.canSave());
    // save() has to check the busy flag itself, because this call does not go through a button.
    sheet.save();
    EXPECT_TRUE(saved.empty());
    sheet.setBusy(false);
    sheet.save();
    // 1,000,000 yuan are 100,000,000 fen. The single element also shows that the save tried while
    // busy was dropped, not queued.
    EXPECT_EQ(saved, std::vector<qint64>{100000000});
}

TEST_F(PlanSheetsTest, PrepaySheetJudgesPeriodAmountAndDuplicatesAndPreviewsTheChange)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoanAtRate, u"车贷"_qs);
    addEntry(loan, u"prepay"_qs, 4, 500000, {{"mode", "reduce"}});
    const auto current = item(loan);
    Saved saved;
    PrepaySheetModel sheet(current, loanSummary(current), today, saved.hook());
    EXPECT_EQ(sheet.after(), u"1"_qs) << "12 periods with none paid start after the first";
    EXPECT_TRUE(sheet.showMode());
    EXPECT_TRUE(sheet.line().isEmpty()) << "an empty amount shows nothing";
    EXPECT_FALSE(sheet.canSave());

    sheet.setAmount(u"0"_qs);
    EXPECT_EQ(sheet.line(), u"金额看不懂"_qs);
    sheet.setAmount(u"1万"_qs);
    // After period 12 nothing is left to prepay, so the range ends at 11, one short of the loan's
    // length.
    for (const char *after : {"12", "1.5", "abc"}) {
        sheet.setAfter(QString::fromLatin1(after));
        EXPECT_EQ(sheet.line(), u"期数请填 1 到 11"_qs) << after;
        EXPECT_TRUE(sheet.lineAlert());
    }
    sheet.setAfter(u"4"_qs);
    EXPECT_EQ(sheet.line(), u"第 4 期已有提前还款 ¥5,000.00，要改请先删除那条记录"_qs);
    EXPECT_FALSE(sheet.canSave());

    sheet.setAfter(u"6"_qs);
    EXPECT_FALSE(sheet.lineAlert());
    // 12 periods less the 6 before the prepayment leave 6. The new count and the saved interest
    // stay open here; LoanCalcTest.cpp checks such figures.
    EXPECT_TRUE(sheet.line().startsWith(u"剩余期数 6 → "_qs)) << sheet.line().toStdString();
    EXPECT_TRUE(sheet.line().contains(u" · 省下利息 ¥"_qs));
    EXPECT_TRUE(sheet.canSave());
    sheet.save();
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0].type, u"prepay"_qs);
    EXPECT_EQ(saved.entries[0].period, 6);
    EXPECT_EQ(saved.entries[0].amount, 1000000);
    // No mode was chosen, so this is the default.
    EXPECT_EQ(saved.entries[0].data.at(u"mode"_qs).stringValue(), u"shorten"_qs);

    sheet.setBusy(true);
    EXPECT_FALSE(sheet.canSave());
}

TEST_F(PlanSheetsTest, LoansThatTakeNoPrepaymentOrRateChangeSaySoWhateverIsTyped)
{
    const qint64 paidOff = addPlan(u"loan"_qs, kLoan12, u"已还清"_qs);
    // Periods due after the fixture's day are marked paid too, which settles the loan early.
    for (int period = 1; period <= 12; ++period)
        plans->markPaid(paidOff, period, today);
    const auto settled = item(paidOff);
    PrepaySheetModel prepay(settled, loanSummary(settled), today, {});
    prepay.setAmount(u"100"_qs);
    EXPECT_EQ(prepay.line(), u"这笔贷款已经还清，不能提前还款"_qs);
    EXPECT_EQ(prepay.after(), u"11"_qs);
    RateSheetModel rate(settled, loanSummary(settled), today, {});
    EXPECT_EQ(rate.from(), u"1"_qs);
    EXPECT_EQ(rate.line(), u"这笔贷款已经还清，没有可调整利率的期数"_qs);

    const qint64 interestOnly = addPlan(u"loan"_qs, QString(kLoanAtRate).replace(u"equal_payment"_qs, u"interest_only"_qs), u"先息后本"_qs);
    const auto io = item(interestOnly);
    Saved saved;
    // With interest-only there is no choice of mode to show, yet the saved entry must still name
    // one: reduce.
    PrepaySheetModel reduce(io, loanSummary(io), today, saved.hook());
    EXPECT_FALSE(reduce.showMode());
    reduce.setAmount(u"1000"_qs);
    reduce.setAfter(u"2"_qs);
    reduce.save();
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0].data.at(u"mode"_qs).stringValue(), u"reduce"_qs);
}

TEST_F(PlanSheetsTest, RateSheetShowsWhatARiseCosts)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoanAtRate, u"车贷"_qs);
    const auto current = item(loan);
    Saved saved;
    RateSheetModel sheet(current, loanSummary(current), today, saved.hook());
    EXPECT_EQ(sheet.from(), u"1"_qs);
    sheet.setRate(u"abc"_qs);
    EXPECT_EQ(sheet.line(), u"利率请填 0 到 100 之间的数字，如 3.1"_qs);
    sheet.setRate(u"100.01"_qs);
    EXPECT_EQ(sheet.line(), u"利率请填 0 到 100 之间的数字，如 3.1"_qs);
    sheet.setRate(u"7.2%"_qs);
    // A new rate can start with the last period, so 12 is allowed here, unlike in the prepayment
    // sheet.
    sheet.setFrom(u"13"_qs);
    EXPECT_EQ(sheet.line(), u"期数请填 1 到 12"_qs);
    sheet.setFrom(u"4"_qs);
    // Periods 4 to 12 are 9, and a rate change keeps their number.
    EXPECT_TRUE(sheet.line().startsWith(u"剩余期数 9 → 9 · 下一期 "_qs)) << sheet.line().toStdString();
    EXPECT_TRUE(sheet.line().contains(u" · 多付利息 ¥"_qs));
    sheet.save();
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0].type, u"rate"_qs);
    EXPECT_EQ(saved.entries[0].period, 4);
    // The percent sign is accepted when typed but not stored.
    EXPECT_EQ(saved.entries[0].data.at(u"rate"_qs).stringValue(), u"7.2"_qs);
}
