#include "TestClock.h"
#include "PlanScreensFixture.h"

#include "PlanRecord.h"
#include "RecordNumbers.h"
#include "RepaymentsScreenModel.h"

#include <gtest/gtest.h>

namespace {

QVariantMap rowTitled(const QVariantList &sections, const QString &section, const QString &title)
{
    for (const QVariant &s : sections) {
        if (s.toMap().value(QStringLiteral("title")).toString() != section)
            continue;
        for (const QVariant &row : s.toMap().value(QStringLiteral("rows")).toList()) {
            if (row.toMap().value(QStringLiteral("title")).toString() == title)
                return row.toMap();
        }
    }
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
    EXPECT_TRUE(model.sections().isEmpty());
    EXPECT_EQ(model.title(), QStringLiteral("还款"));
}

// Each kind of row: what is due next, its amount and colour, and where the plan is listed.
TEST_F(RepaymentsScreenTest, ListsPlansByKindWithTheirDueTextAndTotals)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    for (int period = 1; period <= 5; ++period)
        plans->markPaid(loan, period, today);
    addPlan(u"card"_qs, uR"({"startMonth":"2024-05","statementDay":5,"dueDay":25,"v":1})"_qs, u"招行"_qs);
    addPlan(u"iou"_qs, uR"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})"_qs, u"借给小王"_qs);
    addPlan(u"loan"_qs, uR"({"principal":"abc"})"_qs, u"坏贷款"_qs);
    addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs);
    addPlan(u"loan"_qs, kLoan12, u"旧车贷"_qs, std::nullopt, u"closed"_qs);
    addPlan(u"mystery"_qs, u"{}"_qs, u"旧新东西"_qs, std::nullopt, u"closed"_qs);

    RepaymentsScreenModel model;
    model.setServices(services.get());
    ASSERT_FALSE(model.isEmpty());
    QStringList titles;
    for (const QVariant &s : model.sections())
        titles << s.toMap().value(u"title"_qs).toString();
    EXPECT_EQ(titles, (QStringList{u"贷款"_qs, u"信用卡"_qs, u"借贷"_qs, u"其他"_qs, u"已结清"_qs}));

    const QVariantMap mortgage = rowTitled(model.sections(), u"贷款"_qs, u"房贷"_qs);
    EXPECT_EQ(mortgage.value(u"subtitle"_qs).toString(), u"还有 5 天"_qs);
    EXPECT_EQ(mortgage.value(u"trailing"_qs).toString(), u"¥100.00"_qs);
    EXPECT_DOUBLE_EQ(mortgage.value(u"progress"_qs).toDouble(), 5.0 / 12.0);
    EXPECT_FALSE(mortgage.value(u"alert"_qs).toBool());

    const QVariantMap broken = rowTitled(model.sections(), u"贷款"_qs, u"坏贷款"_qs);
    EXPECT_TRUE(broken.value(u"subtitle"_qs).toString().startsWith(u"这些参数算不出来，检查一下数字"_qs));
    EXPECT_FALSE(broken.value(u"trailing"_qs).isValid());
    EXPECT_TRUE(broken.value(u"alert"_qs).toBool());

    const QVariantMap card = rowTitled(model.sections(), u"信用卡"_qs, u"招行"_qs);
    EXPECT_TRUE(card.value(u"subtitle"_qs).toString().endsWith(u" · 金额未填"_qs)) << card.value(u"subtitle"_qs).toString().toStdString();
    EXPECT_FALSE(card.value(u"trailing"_qs).isValid());

    const QVariantMap lent = rowTitled(model.sections(), u"借贷"_qs, u"借给小王"_qs);
    EXPECT_EQ(lent.value(u"subtitle"_qs).toString(), u"没约定"_qs);
    EXPECT_EQ(lent.value(u"trailing"_qs).toString(), u"¥500.00"_qs);

    EXPECT_EQ(rowTitled(model.sections(), u"其他"_qs, u"新东西"_qs).value(u"subtitle"_qs).toString(), u"需要更新 App 才能查看"_qs);
    EXPECT_EQ(rowTitled(model.sections(), u"已结清"_qs, u"旧车贷"_qs).value(u"subtitle"_qs).toString(), u"贷款"_qs);
    EXPECT_EQ(rowTitled(model.sections(), u"已结清"_qs, u"旧新东西"_qs).value(u"subtitle"_qs).toString(), u"其他"_qs);

    // The broken and the closed plans count in no figure.
    EXPECT_EQ(model.lent(), u"¥500.00"_qs);
    EXPECT_EQ(model.debt(), u"¥700.00"_qs);
    EXPECT_EQ(model.monthDue(), u"¥100.00"_qs);
}

TEST_F(RepaymentsScreenTest, FollowsTheStoreAndOpensPlans)
{
    RepaymentsScreenModel model;
    model.setServices(services.get());
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    EXPECT_FALSE(model.isEmpty());
    plans->markPaid(loan, 1, today);
    EXPECT_TRUE(rowTitled(model.sections(), u"贷款"_qs, u"房贷"_qs).value(u"subtitle"_qs).toString().startsWith(u"逾期"_qs));

    model.open(loan);
    model.newPlan(u"card"_qs);
    ASSERT_EQ(opened.size(), 2);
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
    const std::unique_ptr<DataStore> otherStore = DataStore::inMemory();
    PlanRepository otherPlans(*otherStore, [](const QString &) {});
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
    model.setServices(services.get());
    EXPECT_EQ(servicesNotices, 0);

    model.setServices(&other);
    EXPECT_EQ(servicesNotices, 1);
    refreshes = 0;
    addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(model.isEmpty());

    otherStore->context().insert(
        std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), u"loan"_qs, u"车贷"_qs, kLoan12, std::nullopt, false));
    ASSERT_TRUE(otherStore->save());
    EXPECT_GT(refreshes, 0);
    EXPECT_EQ(rowTitled(model.sections(), u"贷款"_qs, u"车贷"_qs).value(u"subtitle"_qs).toString(), u"还有 5 天"_qs);
}
