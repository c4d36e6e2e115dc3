/*
 * Checks the finance screen from the expense records in the store and the monthly budget in the
 * settings up to the texts the model hands to the view. One signed amount serves both directions:
 * spending is positive, income negative. Tests that insert expenses save the store before they
 * build FinanceScreenModel, and they reach the sheets' models through it. The figures depend on
 * the fixture's clock, so the order of moving the clock, inserting records and opening a sheet
 * matters. The tests that load the page also require that QML gives no warnings.
 */
#include "RecordFixture.h"

#include "AddExpenseSheetModel.h"
#include "BudgetSheetModel.h"
#include "Eventually.h"
#include "ExpenseRecord.h"
#include "FinanceScreenModel.h"
#include "NumberReading.h"
#include "PlanFigures.h"
#include "PlanRecord.h"
#include "RecordNumbers.h"

#include <gtest/gtest.h>

namespace {

class FinanceTest : public RecordTest
{
protected:
    // The day is counted back from the clock at the time of the call, so a test that moves the
    // clock has to do that first.
    void expense(qint64 id, double amount, const QString &category, int daysAgo = 0, const QString &note = QString())
    {
        insert(std::make_shared<ExpenseRecord>(id, amount, category, note, Day::fromLocal(clock).adding(-daysAgo), clock));
    }
};

// The text has to be a number from its first to its last character: no space is trimmed, and no
// unit, currency sign or thousands comma is skipped. The upper limit lies between 999999999999,
// which reads, and 1e12, which does not.
TEST(NumberReading, OnlyAWholeFiniteLiteralInRangeReads)
{
    const struct
    {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"32", 32}, {"32.5", 32.5}, {"-5", -5}, {"0", 0}, {".5", 0.5}, {"1e3", 1000},
        {" 32", std::nullopt}, {"32 ", std::nullopt}, {"32 元", std::nullopt}, {"1,800", std::nullopt},
        {"¥32", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e300", std::nullopt}, {"1e12", std::nullopt}, {"999999999999", 999999999999.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readMoney(QString::fromUtf8(c.text)), c.value);
    }
    // Decimals are cut, not rounded, so 120.9 gives 120. A value too large for an integer, or not
    // a number, gives a dash; converting such a double to an integer is undefined in C++.
    EXPECT_EQ(wholeNumberText(120.9), QStringLiteral("120"));
    EXPECT_EQ(wholeNumberText(1e300), QStringLiteral("—"));
    EXPECT_EQ(wholeNumberText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("—"));
}

// With 22 days left, 199 / 22 and 200 / 22 both give ¥9 a day. The warning starts above 80
// percent: 801 is 80.1 percent and warns, 800 is exactly 80 and does not, though both print 80%.
// Danger needs spending above the budget, so 1000 of 1000 is still a warning. Without a budget the
// second figure shows income.
TEST_F(FinanceTest, BudgetStates)
{
    const struct
    {
        double spent;
        double budget;
        QString second;
        QString label;
        QString level;
        QString line;
    } cases[] = {
        {0, 0, QStringLiteral("¥0"), QStringLiteral("收入"), QStringLiteral("accent"), QString()},
        {1000, 1000, QStringLiteral("¥0"), QStringLiteral("剩余 · 日均 ¥0"), QStringLiteral("warning"),
         QStringLiteral("预算 ¥1,000 · 已用 100% · 本月还剩 22 天")},
        {801, 1000, QStringLiteral("¥199"), QStringLiteral("剩余 · 日均 ¥9"), QStringLiteral("warning"),
         QStringLiteral("预算 ¥1,000 · 已用 80% · 本月还剩 22 天")},
        {800, 1000, QStringLiteral("¥200"), QStringLiteral("剩余 · 日均 ¥9"), QStringLiteral("accent"),
         QStringLiteral("预算 ¥1,000 · 已用 80% · 本月还剩 22 天")},
        {1200, 1000, QStringLiteral("¥200"), QStringLiteral("已超支"), QStringLiteral("danger"),
         QStringLiteral("预算 ¥1,000 · 已用 120% · 本月还剩 22 天")},
        // A budget so small that the percentage has no integer form.
        {1000, 1e-300, QStringLiteral("¥1,000"), QStringLiteral("已超支"), QStringLiteral("danger"),
         QStringLiteral("预算 ¥0.00 · 已用 —% · 本月还剩 22 天")},
    };
    // The amounts are formatted by the default locale, and the expected texts need its thousands
    // comma, as in ¥1,000.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spent);
        // The cases share one store and reuse id 1, so the expense of the case before has to go
        // first.
        store->deleteAll<ExpenseRecord>();
        if (c.spent > 0)
            expense(1, c.spent, QStringLiteral("餐饮"));
        ASSERT_TRUE(store->save());
        settings->setMonthlyBudget(c.budget);
        FinanceScreenModel model(environment());
        EXPECT_EQ(model.spentText(), c.spent > 0 ? QLocale().toString(c.spent, 'f', 0).prepend(u'¥') : QStringLiteral("¥0"));
        EXPECT_EQ(model.secondValue(), c.second);
        EXPECT_EQ(model.secondLabel(), c.label);
        EXPECT_EQ(model.level(), c.level);
        EXPECT_EQ(model.budgetLine(), c.line);
        EXPECT_EQ(model.hasBudget(), c.budget > 0);
    }
    // The default locale holds for the whole process, so it is set back for the tests that run
    // later.
    QLocale::setDefault(QLocale::system());
}

// Spending is 100 + 300 = 400, and the income does not lower it. Record 4 falls on 19 February, 40
// days before 31 March, so it counts in no figure of the month. The budget of 1000 leaves 600.
TEST_F(FinanceTest, MonthSummaryLedgerAndLastDayOfTheMonth)
{
    clock = QDateTime(QDate(2025, 3, 31), QTime(22, 0));
    expense(1, 100, QStringLiteral("餐饮"), 0, QStringLiteral("午饭"));
    expense(2, 300, QStringLiteral("交通"), 1);
    expense(3, -5000, QStringLiteral("收入"), 2);
    expense(4, 50, QString(), 40); // last month: ledger only
    ASSERT_TRUE(store->save());
    settings->setMonthlyBudget(1000);
    FinanceScreenModel model(environment());
    EXPECT_EQ(model.spentText(), QStringLiteral("¥400"));
    // The last day counts as one day left: the whole remainder is today's allowance.
    EXPECT_EQ(model.secondLabel(), QStringLiteral("剩余 · 日均 ¥600"));
    ASSERT_EQ(model.categories().size(), 2);
    EXPECT_EQ(model.categories().first().toMap().value("label").toString(), QStringLiteral("交通"));
    // The fraction is the share of the month's spending, 300 / 400. Measured against the largest
    // category it would be 1.
    EXPECT_DOUBLE_EQ(model.categories().first().toMap().value("fraction").toDouble(), 0.75);

    const QVariantList ledger = model.ledger();
    ASSERT_EQ(ledger.size(), 4);
    EXPECT_EQ(ledger.at(0).toMap().value("title").toString(), QStringLiteral("午饭"));
    // Income is stored as -5000 and shown with a plus.
    EXPECT_EQ(ledger.at(2).toMap().value("trailing").toString().left(2), QStringLiteral("+¥"));
    EXPECT_TRUE(ledger.at(2).toMap().value("income").toBool());
    // Record 4 has no category, so nothing stands before the separator.
    EXPECT_EQ(ledger.at(3).toMap().value("subtitle").toString().left(3), QStringLiteral(" · "));

    model.select(2);
    // select() takes a record id, not a row: row 2 would be the income. Record 2 has no note, so
    // its category stands in the title.
    EXPECT_EQ(model.selectedTitle(), QStringLiteral("交通 · 2025-03-30 · ¥300"));
    model.deleteSelected();
    EXPECT_EQ(model.spentText(), QStringLiteral("¥100"));
    EXPECT_FALSE(model.confirming());
}

// A page at a time as the view asks, up to the newest hundred; the month's total counts them all.
TEST_F(FinanceTest, LedgerShowsTheNewestHundredAPageAtATime)
{
    // Record 1 is dated yesterday and the others today, which makes it the oldest of 101 and the
    // one the limit cuts off. Within a day the higher id comes first, so the full ledger runs from
    // 101 down to 2.
    for (int i = 1; i <= 101; ++i)
        expense(i, 1, QStringLiteral("餐饮"), i == 1 ? 1 : 0);
    ASSERT_TRUE(store->save());
    FinanceScreenModel model(environment());
    ASSERT_EQ(model.ledger().size(), FinanceScreenModel::ledgerPage);
    EXPECT_EQ(model.ledger().first().toMap().value("id").toLongLong(), 101);
    QList<qsizetype> pages;
    // The limit of 10 rounds ends the loop even if hasMore() stays true.
    while (model.hasMore() && pages.size() < 10) {
        model.showMore();
        pages << model.ledger().size();
    }
    // The first 25 rows were there before the loop, and each call adds 25 more.
    EXPECT_EQ(pages, (QList<qsizetype>{50, 75, 100}));
    ASSERT_EQ(model.ledger().size(), FinanceScreenModel::ledgerLimit);
    EXPECT_EQ(model.ledger().first().toMap().value("id").toLongLong(), 101);
    EXPECT_EQ(model.ledger().last().toMap().value("id").toLongLong(), 2);
    EXPECT_EQ(model.spentText(), QStringLiteral("¥101"));
}

// One sheet object serves both openings, so opening it has to clear what was typed the time
// before.
TEST_F(FinanceTest, AddSheetSavesSpendingAndIncomeOnTheDayShown)
{
    FinanceScreenModel model(environment());
    // Opened past midnight of the day the screen was made: the sheet starts on the new day.
    clock = clock.addDays(1);
    model.setAdding(true);
    AddExpenseSheetModel *sheet = model.addSheet();
    EXPECT_EQ(sheet->category(), QStringLiteral("餐饮"));
    // Zero and negative amounts are refused like unreadable text. The sign of the stored amount
    // comes from the income switch, not from what is typed.
    for (const char *text : {"", "0", "-3", "32 元", " 32", "1e300"}) {
        sheet->setAmount(QString::fromUtf8(text));
        EXPECT_FALSE(sheet->canSave()) << text;
    }
    sheet->setAmount(QStringLiteral("32.5"));
    sheet->setCategory(QStringLiteral("交通"));
    ASSERT_TRUE(sheet->canSave());
    sheet->save();
    EXPECT_FALSE(model.adding());

    model.setAdding(true);
    EXPECT_TRUE(sheet->amount().isEmpty());
    // With the switch on, the typed 5000 is stored as -5000 under 收入, though no category is set
    // here.
    sheet->setIncome(true);
    sheet->setAmount(QStringLiteral("5000"));
    sheet->save();

    // Sorted by id, so the spending that was saved first is also read first.
    const auto saved = store->fetch<ExpenseRecord>(
        FetchDescriptor{std::nullopt, {ExpenseRecord::q(ExpenseRecord::f_id).ascending()}, std::nullopt, 0});
    ASSERT_EQ(saved.size(), 2);
    EXPECT_DOUBLE_EQ(saved.at(0)->amount(), 32.5);
    EXPECT_EQ(saved.at(0)->category(), QStringLiteral("交通"));
    // The clock stands one day after the one the model was made on, and the record has to carry
    // the later day.
    EXPECT_EQ(saved.at(0)->date(), Day::fromLocal(clock).dayNumber());
    EXPECT_DOUBLE_EQ(saved.at(1)->amount(), -5000);
    EXPECT_EQ(saved.at(1)->category(), QStringLiteral("收入"));
}

// The field offers whole numbers, so 5000.6 appears as 5000. Text that is no number is saved as 0,
// which means no budget, and does not leave the old 3000 in place.
TEST_F(FinanceTest, BudgetSheetReadsOrClearsTheBudget)
{
    settings->setMonthlyBudget(5000.6);
    FinanceScreenModel model(environment());
    model.setBudgetSheet(true);
    EXPECT_EQ(model.budgetModel()->value(), QStringLiteral("5000"));
    model.budgetModel()->setValue(QStringLiteral("3000"));
    model.budgetModel()->save();
    EXPECT_DOUBLE_EQ(settings->monthlyBudget(), 3000);
    EXPECT_FALSE(model.budgetSheet());
    model.setBudgetSheet(true);
    EXPECT_EQ(model.budgetModel()->value(), QStringLiteral("3000"));
    model.budgetModel()->setValue(QStringLiteral("abc"));
    model.budgetModel()->save();
    EXPECT_DOUBLE_EQ(settings->monthlyBudget(), 0);
    EXPECT_FALSE(model.hasBudget());
}

// The plans' month line comes from their worked-out figures and follows them, not the ledger's reload.
TEST_F(FinanceTest, AdviceAndRepaymentsGoThroughTheNavigator)
{
    // A principal of 300000 over 3 months at rate 0 makes 100000 a month, shown as ¥1,000.00, so
    // the principal is given in hundredths. The first instalment is due on 15 March.
    const auto plan = [&](const char *title) {
        insert(std::make_shared<PlanRecord>(
            nextRecordNumber<PlanRecord>(), QStringLiteral("loan"), QString::fromUtf8(title),
            QStringLiteral(R"({"principal":300000,"months":3,"rate":"0","firstDate":"2025-03-15","autoDebit":false})"),
            std::nullopt, false));
        ASSERT_TRUE(store->save());
    };
    PlanFigures figures(*store, testClock);
    RecordDeps env = environment();
    env.plans = &figures;
    FinanceScreenModel empty(env);
    EXPECT_TRUE(empty.repaymentsLine().isEmpty());
    plan("房贷");
    FinanceScreenModel model(env);
    EXPECT_EQ(model.repaymentsLine(), QStringLiteral("本月待还 ¥1,000.00 · 下一笔 3/15 房贷 ¥1,000.00"));
    int summaries = 0;
    // Connected after the first plan is in, so the count covers the second plan alone: one save
    // gives one signal.
    QObject::connect(&model, &FinanceScreenModel::summaryChanged, [&] { ++summaries; });
    plan("车贷");
    EXPECT_EQ(summaries, 1);
    // Both instalments fall on 3/15, so the month's sum doubles, while the next payment named is
    // still the plan stored first.
    EXPECT_EQ(model.repaymentsLine(), QStringLiteral("本月待还 ¥2,000.00 · 下一笔 3/15 房贷 ¥1,000.00"));
    // This model was built before there was a plan. It catches up because both models read the
    // same PlanFigures.
    EXPECT_EQ(empty.repaymentsLine(), model.repaymentsLine());
    model.openRepayments();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().kind, Route::Case::repayments);
    model.askForAdvice();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("结合我的收支情况")));
    // No PlanFigures is set in this environment, so the line stays empty although two plans are
    // stored.
    FinanceScreenModel without(environment());
    EXPECT_TRUE(without.repaymentsLine().isEmpty());
}

// An empty ledger says where statements are imported: the finance screen has no import of its own.
TEST_F(FinanceTest, TheEmptyLedgerSaysWhereStatementsAreImported)
{
    // Made before the model and the scene, so that their texts are Chinese from the start.
    const LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    FinanceScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("FinanceScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        QQuickItem *empty = scene->find(QStringLiteral("finance-empty"));
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_TRUE(empty->property("text").toString().contains(QStringLiteral("数据来源 → 账单")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The ledger's rows in view are made with the page, the others in the frames after: under the
// categories of a month spent in many, the ledger starts below the window.
TEST_F(FinanceTest, TheLedgerRowsInViewAreMadeWithThePage)
{
    // The first pass has 20 rows in one category. The second adds 16 rows with a category each,
    // and the 17 categories push the ledger down. Both passes use the same store, so false has to
    // run before true.
    for (int i = 1; i <= 20; ++i)
        expense(i, 10 + i, QStringLiteral("餐饮"), 0, QStringLiteral("第%1笔").arg(i));
    for (const bool manyCategories : {false, true}) {
        SCOPED_TRACE(manyCategories);
        if (manyCategories) {
            for (int i = 21; i <= 36; ++i)
                expense(i, 10 + i, QStringLiteral("类别%1").arg(i));
        }
        ASSERT_TRUE(store->save());
        // Newest first, and the first page's last row.
        const QString head = QStringLiteral("expense-row-%1").arg(manyCategories ? 36 : 20);
        // With 36 rows and a page of 25 the last row of the page is 12. The 20 rows of the first
        // pass fit on one page, so there it is 1.
        const QString last = QStringLiteral("expense-row-%1").arg(manyCategories ? 36 - FinanceScreenModel::ledgerPage + 1 : 1);
        WarningCollector warnings;
        FinanceScreenModel model(environment());
        // Made as the window makes a page: by a loader, at the loader's size.
        OffscreenScene scene("import QtQuick\nimport Ondrava.RecordScreens\n"
                             "Item { id: host; property var model\n"
                             " Loader { objectName: \"page\"; anchors.fill: parent; active: false\n"
                             "  sourceComponent: FinanceScreen { model: host.model } } }",
                             QUrl(), {{"model", QVariant::fromValue(&model)}}, QSize(700, 800));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        // Rows made in the frames after are made between the window's frames.
        scene.engine.setIncubationController(scene.window->incubationController());
        scene.find(QStringLiteral("page"))->setProperty("active", true);
        // No event is processed between activating the loader and this search, so a row found here
        // was made together with the page.
        QQuickItem *first = scene.find(head);
        if (!manyCategories) {
            ASSERT_TRUE(first) << "the rows in view come with the page";
            auto *list = scene.find(QStringLiteral("finance-list"));
            // The position is mapped into the list's own coordinates, where a y below the list's
            // height means that the row starts in view.
            EXPECT_LT(first->mapToItem(list, QPointF()).y(), list->height());
            EXPECT_FALSE(scene.find(last)) << "a row below the window comes later";
        } else {
            EXPECT_FALSE(first) << "the ledger is below the window";
        }
        ASSERT_EVENTUALLY(scene.find(last) && scene.find(head));
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
    }
}

// Opens both sheets and the delete question in turn and closes each before the next, so that
// closing them is covered by the warning check as well.
TEST_F(FinanceTest, ScreenAndSheetsLoadWithoutWarnings)
{
    expense(1, 32, QStringLiteral("餐饮"), 0, QStringLiteral("午饭"));
    expense(2, -100, QStringLiteral("收入"));
    ASSERT_TRUE(store->save());
    settings->setMonthlyBudget(1000);
    WarningCollector warnings;
    FinanceScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("FinanceScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("expense-row-1")));
        model.setAdding(true);
        // The sheet's items are looked up only after the scene has settled, since they appear in
        // answer to the change in the model.
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("expense-save")));
        model.setAdding(false);
        model.setBudgetSheet(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("budget-save")));
        model.setBudgetSheet(false);
        model.select(1);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("confirm-delete")));
        model.cancelDelete();
        scene->settle();
    }
    // Read once the scene is gone, so its teardown is included.
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
