/*
 * Checks the model behind the repayments screen without loading any QML: plans go into the store,
 * the model turns them into rows grouped by section plus a few totals, and the tests read both
 * back. The model is given its services once and from then on follows that store by itself, so
 * plans may be added before or after. Due texts depend on the services' clock, which is the
 * fixture's 2024-06-10 except where a test brings its own.
 */
#include "TestClock.h"
#include "PlanScreensFixture.h"

#include "PlanRecord.h"
#include "RecordNumbers.h"
#include "RepaymentsScreenModel.h"

#include <gtest/gtest.h>

namespace {

// The section titles in the list's order.
QStringList sectionsOf(RepaymentsScreenModel &model)
{
    // Only neighbouring rows are merged. A section whose rows were split by another would appear
    // twice, so comparing this list also checks that the rows of a section stay together.
    QStringList out;
    for (const PlanRowsModel::Row &row : model.rows()->rows()) {
        if (out.isEmpty() || out.last() != row.section)
            out << row.section;
    }
    return out;
}

PlanRowsModel::Row rowTitled(RepaymentsScreenModel &model, const QString &section, const QString &title)
{
    for (const PlanRowsModel::Row &row : model.rows()->rows()) {
        if (row.section == section && row.title == title)
            return row;
    }
    // Without a match the row is empty, and a comparison with its expected text fails.
    return {};
}

} // namespace

class RepaymentsScreenTest : public PlanScreensTest
{
};

TEST_F(RepaymentsScreenTest, NoPlansShowOnlyTheEmptyState)
{
    RepaymentsScreenModel model;
    model.setServices(services.get());
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rows()->count(), 0);
    EXPECT_EQ(model.title(), QStringLiteral("还款"));
}

// Each kind of row: what is due next, its amount and colour, and where the plan is listed.
TEST_F(RepaymentsScreenTest, ListsPlansByKindWithTheirDueTextAndTotals)
{
    // Five of twelve periods are paid, so the next one is due on 2024-06-15, 5 days after the
    // fixture's day.
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    for (int period = 1; period <= 5; ++period)
        plans->markPaid(loan, period, today);
    addPlan(u"card"_qs, uR"({"startMonth":"2024-05","statementDay":5,"dueDay":25,"v":1})"_qs, u"招行"_qs);
    addPlan(u"iou"_qs, uR"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})"_qs, u"借给小王"_qs);
    // A known kind with a principal that is no number: it stays in its own section, with an
    // explanation where the due text would be.
    addPlan(u"loan"_qs, uR"({"principal":"abc"})"_qs, u"坏贷款"_qs);
    addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs);
    addPlan(u"loan"_qs, kLoan12, u"旧车贷"_qs, std::nullopt, u"closed"_qs);
    addPlan(u"mystery"_qs, u"{}"_qs, u"旧新东西"_qs, std::nullopt, u"closed"_qs);

    RepaymentsScreenModel model;
    model.setServices(services.get());
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(sectionsOf(model), (QStringList{u"贷款"_qs, u"信用卡"_qs, u"借贷"_qs, u"其他"_qs, u"已结清"_qs}));

    const PlanRowsModel::Row mortgage = rowTitled(model, u"贷款"_qs, u"房贷"_qs);
    EXPECT_EQ(mortgage.subtitle, u"还有 5 天"_qs);
    EXPECT_EQ(mortgage.trailing, u"¥100.00"_qs);
    EXPECT_DOUBLE_EQ(mortgage.progress, 5.0 / 12.0);
    EXPECT_FALSE(mortgage.alert);

    const PlanRowsModel::Row broken = rowTitled(model, u"贷款"_qs, u"坏贷款"_qs);
    EXPECT_TRUE(broken.subtitle.startsWith(u"这些参数算不出来，检查一下数字"_qs));
    EXPECT_FALSE(broken.trailing);
    EXPECT_TRUE(broken.alert);
    // Below 0, a value that no share of paid periods can have.
    EXPECT_LT(broken.progress, 0);

    const PlanRowsModel::Row card = rowTitled(model, u"信用卡"_qs, u"招行"_qs);
    // The card has a due day but no statement amount, so its text says so and no sum is shown.
    EXPECT_TRUE(card.subtitle.endsWith(u" · 金额未填"_qs)) << card.subtitle.toStdString();
    EXPECT_FALSE(card.trailing);

    const PlanRowsModel::Row lent = rowTitled(model, u"借贷"_qs, u"借给小王"_qs);
    EXPECT_EQ(lent.subtitle, u"没约定"_qs);
    EXPECT_EQ(lent.trailing, u"¥500.00"_qs);

    EXPECT_EQ(rowTitled(model, u"其他"_qs, u"新东西"_qs).subtitle, u"需要更新 App 才能查看"_qs);
    // In the closed section the heading no longer tells the kind, so the subtitle does.
    EXPECT_EQ(rowTitled(model, u"已结清"_qs, u"旧车贷"_qs).subtitle, u"贷款"_qs);
    EXPECT_EQ(rowTitled(model, u"已结清"_qs, u"旧新东西"_qs).subtitle, u"其他"_qs);

    // The broken and the closed plans count in no figure.
    EXPECT_EQ(model.lent(), u"¥500.00"_qs);
    // The 7 open periods of 100 yuan each. The closed loan, with none of its 12 periods paid,
    // would add another 1,200 if it counted.
    EXPECT_EQ(model.debt(), u"¥700.00"_qs);
    // Only the mortgage's period of 2024-06-15 falls due in June with a known amount.
    EXPECT_EQ(model.monthDue(), u"¥100.00"_qs);
}

TEST_F(RepaymentsScreenTest, FollowsTheStoreAndOpensPlans)
{
    RepaymentsScreenModel model;
    // Set while the store is still empty, so the rows below can only come from the model following
    // the store.
    model.setServices(services.get());
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    addPlan(u"loan"_qs, kLoan12, u"车贷"_qs);
    EXPECT_FALSE(model.isEmpty());

    // A payment changes its plan's row in place: the view keeps every row's item.
    QList<int> changedRows;
    // Counts resets, insertions and removals together, since each of them would cost the view some
    // of its items.
    int reshaped = 0;
    PlanRowsModel &rows = *model.rows();
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int r = from.row(); r <= to.row(); ++r)
            changedRows << r;
    });
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++reshaped; });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&] { ++reshaped; });
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&] { ++reshaped; });
    plans->markPaid(loan, 1, today);
    // With January paid, the period of 2024-02-15 is the oldest open one, and it is past.
    EXPECT_TRUE(rowTitled(model, u"贷款"_qs, u"房贷"_qs).subtitle.startsWith(u"逾期"_qs));
    EXPECT_EQ(reshaped, 0);
    // The second loan did not change, so exactly one row may be reported, and only once.
    ASSERT_EQ(changedRows.size(), 1);
    const QModelIndex paid = rows.index(changedRows.first());
    EXPECT_EQ(rows.data(paid, PlanRowsModel::PlanIdRole).toLongLong(), loan);
    EXPECT_DOUBLE_EQ(rows.data(paid, PlanRowsModel::ProgressRole).toDouble(), 1.0 / 12.0);

    model.open(loan);
    model.newPlan(u"card"_qs);
    ASSERT_EQ(opened.size(), 2);
    // The navigator is a recorder: opening a plan leaves a route with its id, a new plan one with
    // its kind.
    EXPECT_EQ(opened[0], Route::numbered(Route::Case::plan, loan));
    EXPECT_EQ(opened[1], Route::texted(Route::Case::planNew, u"card"_qs));
    QStringList kinds;
    for (const QVariant &k : model.kinds())
        kinds << k.toMap().value(u"title"_qs).toString();
    EXPECT_EQ(kinds, (QStringList{u"贷款"_qs, u"信用卡"_qs, u"借贷"_qs}));
}

// Moved to other services, the screen takes their day and hears only their store.
TEST_F(RepaymentsScreenTest, MovedToOtherServicesFollowsOnlyTheirStore)
{
    // Comes first because the repository, the figures and the services below refer to it and have
    // to be destroyed before it.
    const std::unique_ptr<DataStore> otherStore = DataStore::inMemory();
    PlanRepository otherPlans(*otherStore, [](const QString &) {});
    // Hides the fixture's clock inside this test. The day is 5 days before the loan's first
    // period.
    const TestClock clock(Day{2024, 1, 10});
    PlanFigures otherFigures(*otherStore, clock);
    PlanScreenServices::Deps hooks;
    hooks.store = otherStore.get();
    hooks.plans = &otherPlans;
    hooks.figures = &otherFigures;
    hooks.clock = &clock;
    PlanScreenServices other(std::move(hooks));

    RepaymentsScreenModel model;
    model.setServices(services.get());
    int servicesNotices = 0;
    int refreshes = 0;
    QObject::connect(&model, &RepaymentsScreenModel::servicesChanged, [&] { ++servicesNotices; });
    QObject::connect(&model, &RepaymentsScreenModel::changed, [&] { ++refreshes; });
    // Setting the same services again is no change and must stay silent.
    model.setServices(services.get());
    EXPECT_EQ(servicesNotices, 0);

    model.setServices(&other);
    EXPECT_EQ(servicesNotices, 1);
    // The move itself may have refreshed the model. Counting restarts so that only the old store's
    // change could show up.
    refreshes = 0;
    addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(model.isEmpty());

    // The fixture's addPlan writes to the first store, so the record is inserted by hand here; the
    // refresh is expected once save() has gone through.
    otherStore->context().insert(
        std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), u"loan"_qs, u"车贷"_qs, kLoan12, std::nullopt, false));
    ASSERT_TRUE(otherStore->save());
    EXPECT_GT(refreshes, 0);
    // By the fixture's clock this unpaid loan would be overdue. "5 days left" proves that the day
    // comes from the new services as well.
    EXPECT_EQ(rowTitled(model, u"贷款"_qs, u"车贷"_qs).subtitle, u"还有 5 天"_qs);
}
