/*
 * Drives the plan detail model without any QML: a test stores a plan and its entries, opens a
 * model on it, then reads the texts and rows it offers and runs its actions by index. Results are
 * checked on both sides, in the model and in the stored records, and through the toasts, prompts
 * and routes the fixture records. A write leaves the model busy for a short time in which further
 * actions are ignored, so tests that write twice wait for `busy()` to clear in between.
 */
#include "PlanScreensFixture.h"

#include "Eventually.h"

#include "AmountSheetModel.h"
#include "PeriodRowsModel.h"
#include "PlanDetailModel.h"
#include "PlanRecord.h"
#include "PrepaySheetModel.h"

#include <gtest/gtest.h>

namespace {

// Flattens a list of maps to one field, in list order. A map without the field gives an empty
// string, so the result keeps the length of the input.
QStringList keys(const QVariantList &actions, const char *field = "key")
{
    QStringList out;
    for (const QVariant &a : actions)
        out << a.toMap().value(QString::fromLatin1(field)).toString();
    return out;
}

// Actions are run by position, and the position depends on the kind and state of the plan. Looking
// the key up keeps a test independent of the order; a key that is not offered gives -1.
int actionIndex(const PlanDetailModel &model, const QString &key)
{
    return int(keys(model.actions()).indexOf(key));
}

QStringList texts(const QVariantList &list, const char *field)
{
    QStringList out;
    for (const QVariant &v : list)
        out << v.toMap().value(QString::fromLatin1(field)).toString();
    return out;
}

// Amounts are in hundredths: a principal of 50000 is shown as ¥500.00.
const QString kLent = QStringLiteral(R"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})");
const QString kBorrowed = QStringLiteral(R"({"direction":"borrow","principal":50000,"startDate":"2024-01-01","v":1})");
const QString kCard = QStringLiteral(R"({"startMonth":"2024-01","statementDay":5,"dueDay":25,"v":1})");

} // namespace

class PlanDetailTest : public PlanScreensTest
{
protected:
    // Each call makes a fresh model, with the services set before the plan id. Assigning the
    // result to an existing `model` destroys the one before it, so pointers taken from that one
    // must not be used afterwards.
    std::unique_ptr<PlanDetailModel> open(qint64 id)
    {
        auto model = std::make_unique<PlanDetailModel>();
        model->setServices(services.get());
        model->setPlanId(id);
        return model;
    }
};

TEST_F(PlanDetailTest, LoanShowsItsFiguresActionsPeriodsAndEvents)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    for (int period = 1; period <= 5; ++period)
        plans->markPaid(loan, period, today);
    // Placed after period 6 while five periods are paid, so it lies ahead of the paid part and
    // does not lower the remaining principal checked below.
    addEntry(loan, u"prepay"_qs, 6, 10000, {{"mode", "reduce"}});
    addEntry(loan, u"rate"_qs, std::nullopt, std::nullopt, {{"rate", "3.1"}});
    const auto model = open(loan);

    ASSERT_TRUE(model->exists());
    EXPECT_EQ(model->title(), u"房贷"_qs);
    const QVariantMap header = model->header();
    EXPECT_EQ(header.value(u"kind"_qs).toString(), u"贷款"_qs);
    // 1200 less five payments of 100 leaves 700; the prepayment of 100 is not yet taken off.
    EXPECT_EQ(texts(header.value(u"metrics"_qs).toList(), "value"), (QStringList{u"¥700.00"_qs, u"5/12"_qs}));
    EXPECT_EQ(texts(header.value(u"metrics"_qs).toList(), "label"), (QStringList{u"剩余本金"_qs, u"已还期数"_qs}));
    EXPECT_DOUBLE_EQ(header.value(u"progress"_qs).toDouble(), 5.0 / 12.0);
    // The fixture's today is June 10, so the payment of June 15 is 5 days away.
    EXPECT_EQ(texts(header.value(u"lines"_qs).toList(), "text").value(0), u"下次：6月15日 ¥100.00 · 还有 5 天"_qs);

    EXPECT_EQ(keys(model->actions()), (QStringList{u"mark"_qs, u"prepay"_qs, u"rate"_qs, u"edit"_qs}));
    // Periods 1 to 5 are paid, so the mark action points at 6.
    EXPECT_EQ(model->actions().value(0).toMap().value(u"period"_qs).toInt(), 6);
    EXPECT_TRUE(model->showExpenseToggle());
    EXPECT_EQ(model->periodsTitle(), u"还款计划表"_qs);

    const auto &rows = model->rows()->rows();
    // 12 periods and one row for the prepayment. Periods 1 to 6 take indexes 0 to 5, the
    // prepayment index 6, and period 7 follows at index 7.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0].title, u"第 1 期 · 1月15日"_qs);
    EXPECT_EQ(rows[0].subtitle, u"已还 · 本金 ¥100.00 / 利息 ¥0.00"_qs);
    EXPECT_EQ(rows[0].tone, u"tertiary"_qs);
    EXPECT_TRUE(rows[6].event) << "the prepayment follows period 6";
    EXPECT_EQ(rows[6].period, 6);
    EXPECT_EQ(rows[6].title, u"提前还款 ¥100.00"_qs);
    EXPECT_EQ(rows[6].subtitle, u"第 6 期之后 · 点按可删除"_qs);
    // Compares just the part before the first separator, which is the state of the period.
    EXPECT_EQ(rows[7].subtitle.section(u" · "_qs, 0, 0), u"待还"_qs);
    // A rate change without a period applies to no period of the schedule.
    EXPECT_EQ(texts(model->pendingEvents(), "title"), (QStringList{u"年利率改为 3.1%"_qs}));
    // The missing period is shown as 0.
    EXPECT_EQ(texts(model->pendingEvents(), "subtitle"), (QStringList{u"从第 0 期起 · 点按可删除"_qs}));
}

TEST_F(PlanDetailTest, PeriodSheetRecordsUndoesAndRefusesASecondTapWhileBusy)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    // Records 90.00 as actually paid for a period of 100.00, so that the sheet and the row have a
    // differing amount to show.
    plans->markPaid(loan, 1, today, std::nullopt, 9000);
    const auto model = open(loan);

    model->openPeriod(1);
    EXPECT_EQ(model->sheet(), u"period1"_qs);
    EXPECT_EQ(model->periodSheet().value(u"mode"_qs).toString(), u"recorded"_qs);
    EXPECT_EQ(model->periodSheet().value(u"line"_qs).toString(), u"6月10日 记为已还：¥90.00"_qs);
    EXPECT_EQ(model->rows()->rows()[0].subtitle, u"已还 · 本金 ¥100.00 / 利息 ¥0.00 · 实还 ¥90.00"_qs);

    // Opened while the sheet of period 1 is still up: the new sheet replaces it with no closing
    // step between.
    model->openPeriod(2);
    EXPECT_EQ(model->sheet(), u"period2"_qs);
    ASSERT_EQ(model->periodSheet().value(u"mode"_qs).toString(), u"amount"_qs);
    auto *amount = qobject_cast<AmountSheetModel *>(model->sheetModel());
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->title(), u"实际还款额"_qs);
    EXPECT_EQ(amount->note(), u"第 2 期 · 2月15日"_qs);
    // The field starts with the amount due, written without trailing zeros.
    EXPECT_EQ(amount->text(), u"100"_qs);
    amount->setText(u"99.5"_qs);
    amount->save();
    EXPECT_TRUE(model->sheet().isEmpty());
    EXPECT_EQ(toasts.shown, QStringList{u"已标记为已还"_qs});
    // 99.5 typed is stored as 9950. The plan is read again from the repository, so this checks
    // what was written and not the model's own copy.
    EXPECT_EQ(plans->item(loan, today)->entries.back().amount, 9950);

    // Within the settle time a second action does nothing and says nothing.
    model->runAction(actionIndex(*model, u"mark"_qs));
    EXPECT_EQ(toasts.shown.size(), 1);
    ASSERT_EVENTUALLY(!model->busy());
    model->runAction(actionIndex(*model, u"mark"_qs));
    EXPECT_EQ(toasts.last(), u"已标记为已还"_qs);
    // Periods 1, 2 and 3 now have an entry each. The toast has the same text as the one before, so
    // the count is what shows that this second mark was written.
    EXPECT_EQ(plans->item(loan, today)->entries.size(), 3u);

    ASSERT_EVENTUALLY(!model->busy());
    // The front entry is the payment of period 1 recorded at the start of the test.
    const qint64 first = plans->item(loan, today)->entries.front().id;
    model->openPeriod(1);
    model->undoPayment(first);
    EXPECT_TRUE(model->sheet().isEmpty());
    // Three entries less the undone one.
    EXPECT_EQ(plans->item(loan, today)->entries.size(), 2u);
}

TEST_F(PlanDetailTest, CardRecordsItsStatementAndKeepsTheSheetWhenTheWriteFails)
{
    const qint64 card = addPlan(u"card"_qs, kCard, u"招行"_qs);
    const auto model = open(card);
    EXPECT_EQ(keys(model->actions()), (QStringList{u"statement"_qs, u"mark"_qs, u"edit"_qs}));
    EXPECT_EQ(model->periodsTitle(), u"历月账单"_qs);
    const auto &rows = model->rows()->rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_GT(rows[0].period, rows[1].period) << "a card lists its latest bill first";

    // The statement action opens a sheet and writes nothing until `save()`.
    model->runAction(actionIndex(*model, u"statement"_qs));
    auto *amount = qobject_cast<AmountSheetModel *>(model->sheetModel());
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->title(), u"填写本期金额"_qs);
    EXPECT_TRUE(amount->note().startsWith(u"第 "_qs));
    amount->setText(u"3000"_qs);
    amount->save();
    EXPECT_TRUE(model->sheet().isEmpty());
    EXPECT_EQ(texts(model->header().value(u"metrics"_qs).toList(), "value").value(0), u"¥3,000.00"_qs);

    ASSERT_EVENTUALLY(!model->busy());
    model->runAction(actionIndex(*model, u"statement"_qs));
    // Fetched again, because the pointer belongs to the sheet that closed on saving.
    amount = qobject_cast<AmountSheetModel *>(model->sheetModel());
    ASSERT_TRUE(amount);
    // The recorded 3000.00 comes back as the starting text, so a correction begins from the last
    // value.
    EXPECT_EQ(amount->text(), u"3000"_qs);
    // The plan goes away meanwhile (another device, the assistant): the sheet stays with its text.
    const auto record = store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == card);
    store->context().remove(record);
    amount->setText(u"3100"_qs);
    amount->save();
    EXPECT_EQ(toasts.last(), u"操作失败"_qs);
    // A successful save would have closed the sheet, as the first one did; here it has to stay so
    // that the typed amount is not lost.
    EXPECT_EQ(model->sheet(), u"statement"_qs);
    EXPECT_FALSE(model->exists()) << "the page turns into the gone page once the store saves";
}

TEST_F(PlanDetailTest, PersonalLoansOfferTheirOwnActionsAndAskForWording)
{
    // The person and the plan have different names on purpose: the header shows the person's, the
    // prompt below quotes the plan's title.
    const qint64 person = addPerson(u"王小明"_qs, u"朋友"_qs);
    const qint64 lent = addPlan(u"iou"_qs, kLent, u"小王"_qs, person);
    auto model = open(lent);
    EXPECT_EQ(model->header().value(u"person"_qs).toString(), u"对方：王小明"_qs);
    EXPECT_EQ(texts(model->header().value(u"metrics"_qs).toList(), "label"), (QStringList{u"对方还欠"_qs, u"约定还款日"_qs}));
    EXPECT_EQ(texts(model->header().value(u"metrics"_qs).toList(), "value").value(1), u"没约定"_qs);
    EXPECT_EQ(texts(model->actions(), "text"),
              (QStringList{u"记一笔归还"_qs, u"对方已还清"_qs, u"让岚朵帮我想想怎么开口"_qs, u"编辑"_qs}));
    EXPECT_FALSE(model->showExpenseToggle());
    EXPECT_TRUE(model->showNoRepayments());
    EXPECT_EQ(model->periodsTitle(), u"归还记录"_qs);

    // The prompt reaches `asked` through the navigator's ask hook, which the fixture replaces with
    // a recorder.
    model->runAction(actionIndex(*model, u"ask"_qs));
    EXPECT_EQ(asked, QStringList{u"「小王」还剩 ¥500.00 没还。帮我想一段得体、不伤感情的话提醒对方还钱。"_qs});
    EXPECT_TRUE(navigator->chatPresented());

    model->runAction(actionIndex(*model, u"repay"_qs));
    auto *amount = qobject_cast<AmountSheetModel *>(model->sheetModel());
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->note(), u"记一笔部分归还；如果已经全部还清，用「已还清」按钮"_qs);
    amount->setText(u"200"_qs);
    amount->save();
    // The first repayment turns the empty note off and appears in the list.
    EXPECT_FALSE(model->showNoRepayments());
    EXPECT_EQ(texts(model->repayments(), "trailing"), QStringList{u"¥200.00"_qs});

    // The same kind with the direction reversed: the ask action is gone and the expense toggle
    // appears, since the user is now the one who pays.
    model = open(addPlan(u"iou"_qs, kBorrowed, u"借老李"_qs));
    EXPECT_EQ(texts(model->actions(), "text"), (QStringList{u"记一笔归还"_qs, u"我已还清"_qs, u"编辑"_qs}));
    EXPECT_TRUE(model->showExpenseToggle());
}

TEST_F(PlanDetailTest, UnknownKindsBrokenParamsAndDeletedPlans)
{
    // A kind this code does not know still opens, under a general label, but offers no actions and
    // no rows.
    auto model = open(addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs));
    EXPECT_FALSE(model->hasKind());
    EXPECT_EQ(model->header().value(u"kind"_qs).toString(), u"其他"_qs);
    EXPECT_EQ(model->header().value(u"problem"_qs).toString(), u"需要更新 App 才能查看"_qs);
    EXPECT_TRUE(model->actions().isEmpty());
    EXPECT_EQ(model->rows()->count(), 0);

    model = open(addPlan(u"loan"_qs, uR"({"principal":"abc"})"_qs, u"坏贷款"_qs));
    EXPECT_TRUE(model->header().value(u"problemAlert"_qs).toBool());
    // A known kind with unreadable parameters keeps the edit action, so the user can repair the
    // plan. It is the sole action, hence index 0 below.
    EXPECT_EQ(keys(model->actions()), QStringList{u"edit"_qs});
    EXPECT_FALSE(model->hasPeriods());
    model->runAction(0);
    EXPECT_EQ(opened.last(), Route::numbered(Route::Case::planEdit, model->planId()));

    // Asking merely raises the dialog; the plan goes on confirmation, which also steps back one
    // page.
    model->askToDeletePlan();
    EXPECT_TRUE(model->deletingPlan());
    EXPECT_EQ(model->deletePlanTitle(), u"删除「坏贷款」？"_qs);
    model->confirmDeletePlan();
    EXPECT_FALSE(model->exists());
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(model->deletingPlan());
}

TEST_F(PlanDetailTest, ExpenseStatusAndEntryDeletion)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    const qint64 prepay = addEntry(loan, u"prepay"_qs, 3, 10000, {{"mode", "reduce"}});
    const auto model = open(loan);
    // Looks the record up on each call, so every check sees the stored state of that moment.
    const auto record = [&] { return store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == loan); };

    model->setLogExpense(true);
    EXPECT_TRUE(record()->logExpense());
    EXPECT_TRUE(model->logExpense());
    // Without this wait the toggle would fall into the busy time of the previous write and be
    // ignored.
    ASSERT_EVENTUALLY(!model->busy());
    model->toggleStatus();
    EXPECT_EQ(record()->status(), u"closed"_qs);
    EXPECT_FALSE(model->active());
    ASSERT_EVENTUALLY(!model->busy());
    model->toggleStatus();
    EXPECT_EQ(record()->status(), u"active"_qs);

    model->askToDelete(prepay);
    // Asking is allowed while the model is busy; it is the confirmation that is held back.
    EXPECT_EQ(model->deleting().value(u"title"_qs).toString(), u"删除这条记录"_qs);
    EXPECT_EQ(model->deleting().value(u"message"_qs).toString(), u"删除后会按没有这条记录重新计算还款计划。"_qs);
    // Still within the settle time of the last action: the dialog closes, nothing is deleted.
    model->confirmDelete();
    EXPECT_TRUE(model->deleting().isEmpty());
    EXPECT_EQ(plans->item(loan, today)->entries.size(), 1u);
    ASSERT_EVENTUALLY(!model->busy());
    model->askToDelete(prepay);
    model->confirmDelete();
    EXPECT_TRUE(plans->item(loan, today)->entries.empty());
}

TEST_F(PlanDetailTest, DeletionNotesByEntryType)
{
    for (const char *type : {"paid", "repay", "statement", "prepay", "rate"}) {
        SCOPED_TRACE(type);
        PlanEntry entry;
        entry.type = QString::fromLatin1(type);
        // Payments and repayments may have logged an expense that outlives the entry, so they get
        // the longer note. The other three types get the one about recalculation.
        const bool expense = entry.type == u"paid"_qs || entry.type == u"repay"_qs;
        EXPECT_EQ(deletionNote(entry), expense ? u"记录时若同时记了一笔支出，那笔支出会保留在「财务」里；不需要的话请到那里删除。"_qs
                                               : u"删除后会按没有这条记录重新计算还款计划。"_qs);
    }
}

TEST_F(PlanDetailTest, TextsFollowTheInterfaceLanguage)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    // Laid over the fixture's Chinese override and in place before the model is opened. It is
    // declared before the model, so it also outlives it.
    LanguageOverride english(u"en"_qs);
    const auto model = open(loan);
    EXPECT_EQ(texts(model->actions(), "text"), (QStringList{u"Mark this period paid"_qs, u"Prepay"_qs, u"Change rate"_qs, u"Edit"_qs}));
    EXPECT_EQ(model->rows()->rows()[0].title, u"Period 1 · Jan 15"_qs);
    // No period is paid and January 15 is before the fixture's June date, so the first one is
    // overdue.
    EXPECT_EQ(model->rows()->rows()[0].subtitle.section(u" · "_qs, 0, 0), u"Overdue"_qs);
}
