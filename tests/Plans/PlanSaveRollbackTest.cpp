/*
 * Makes the store refuse a save in the middle of a create, an update or a tool call, and checks
 * that the plan looks as it did before. Each test plants the collision just before the write it is
 * after, since a save made earlier would run into it. The repository reports the refusal as an
 * exception, which the tool passes on as text.
 */
#include "TestClock.h"
#include "DataStore.h"
#include "PlanError.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanTools.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

const Day kRollbackToday{2024, 4, 10};
const QString kRollbackLoan = QStringLiteral(R"({"principal":300,"months":3,"rate":"0","firstDate":"2024-02-10","autoDebit":false})");

// Folds both outcomes into one string, so a refusal reads like any other answer. Arguments and
// context live in the coroutine's frame, which keeps them valid while the tool is suspended.
QCoro::Task<QString> runTool(const Tool *tool, JSONObject args)
{
    ToolContext context{1, std::make_shared<chatcard::CardSink>()};
    try {
        auto task = tool->run(args, context);
        co_return co_await task;
    } catch (const ToolError &error) {
        co_return error.message();
    }
}

class PlanSaveRollbackTest : public OndravaTest
{
protected:
    std::shared_ptr<PlanRecord> plan(qint64 id)
    {
        return store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == id);
    }

    // Two entries under one number make the store refuse the next save, whatever else it holds.
    void refuseNextSave()
    {
        // Nothing fails here: the collision shows up when the context is saved.
        for (int i = 0; i < 2; ++i)
            store->context().insert(std::make_shared<PlanEntryRecord>(999, 999, u"paid"_qs, 1, kRollbackToday, 1, u"{}"_qs,
                                                                      QDateTime::currentDateTimeUtc()));
    }

    std::unique_ptr<DataStore> store = DataStore::inMemory();
    PlanRepository repo{*store, nullptr};
};

} // namespace

TEST_F(PlanSaveRollbackTest, ARefusedCreateLeavesNothing)
{
    refuseNextSave();
    EXPECT_THROW(repo.create(u"loan"_qs, u"房贷"_qs, kRollbackLoan, std::nullopt, true), PlanSaveFailed);
    // Clears whatever is still pending, so that the second create can save.
    store->context().rollback();
    EXPECT_TRUE(store->all<PlanRecord>().isEmpty());
    // The number is free again.
    const qint64 id = repo.create(u"loan"_qs, u"房贷"_qs, kRollbackLoan, 7, true);
    EXPECT_EQ(plan(id)->personId(), 7);
    EXPECT_TRUE(plan(id)->logExpense());
}

// Every writer of a plan (the assistant's tool, the editor, the detail screen's switches) goes
// through one update: a refused save gives every field back, whichever the writer touched.
TEST_F(PlanSaveRollbackTest, ARefusedUpdateGivesEveryFieldBack)
{
    // The person is set and expenses are off, so that clearing the one and switching on the other
    // below count as changes.
    const qint64 id = repo.create(u"loan"_qs, u"房贷"_qs, kRollbackLoan, 3, false);
    // This same object is edited and then checked, so the test sees whether the fields in memory
    // went back, not only what is stored.
    const auto record = plan(id);
    const QDateTime updated = record->updatedAt();
    refuseNextSave();
    try {
        repo.update(*record, [](PlanRecord &p) {
            p.setTitle(u"车贷"_qs);
            p.setParams(u"{}"_qs);
            p.setStatus(u"closed"_qs);
            p.setLogExpense(true);
            p.setPersonId(std::nullopt);
            p.setNote(u"备注"_qs);
            p.setRemindTime(9);
        });
        FAIL() << "the refused save was reported as success";
    } catch (const PlanSaveFailed &error) {
        EXPECT_EQ(error.message(), PlanRepository::saveFailedText());
    }
    EXPECT_EQ(record->title(), u"房贷"_qs);
    EXPECT_EQ(record->params(), kRollbackLoan);
    EXPECT_EQ(record->status(), u"active"_qs);
    EXPECT_FALSE(record->logExpense());
    EXPECT_EQ(record->personId(), 3);
    EXPECT_TRUE(record->note().isEmpty());
    EXPECT_EQ(record->remindTime(), std::nullopt);
    EXPECT_EQ(record->updatedAt(), updated);
}

TEST_F(PlanSaveRollbackTest, TheToolSaysARefusedEditAndKeepsThePlan)
{
    const qint64 id = repo.create(u"loan"_qs, u"房贷"_qs, kRollbackLoan, std::nullopt, false);
    const TestClock clock(kRollbackToday);
    const auto tools = planTools(repo, [](const QString &) { return PersonMatch{}; }, clock);
    const Tool *save = nullptr;
    // The pointer goes into the tools container, so the loop must bind by reference and the
    // container must stay unchanged until the tool has run.
    for (const auto &t : tools)
        save = t.name == QLatin1String("save_plan") ? &t : save;
    ASSERT_TRUE(save);
    refuseNextSave();
    const QString text = QCoro::waitFor(runTool(save, {{"kind", "loan"}, {"id", JSON::number(double(id))},
                                                        {"title", "车贷"}, {"logExpense", JSON::boolean(true)}}));
    EXPECT_EQ(text, PlanRepository::saveFailedText());
    EXPECT_EQ(plan(id)->title(), u"房贷"_qs);
    EXPECT_FALSE(plan(id)->logExpense());
}
