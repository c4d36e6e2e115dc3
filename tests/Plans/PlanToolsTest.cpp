/*
 * Runs the plan tools as a chat would, with a name and JSON arguments, against an in-memory store,
 * and compares their Chinese answers word for word. The fixture wires a repository, a person
 * matcher and a fixed clock into the tool list; its run helper finds a tool, awaits it and returns
 * text, failure flag and card. The store, the record numbers and the save counter carry over from
 * one call to the next within a test, so later steps count on earlier ones. Refused input must
 * leave no plan and no save behind, and a failed save must leave nothing pending in the store.
 */
#include "TestClock.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "PlanRecord.h"
#include "PlanTools.h"
#include "RecordNumbers.h"
#include "SaveCounter.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

// The answers depend on this day: an entry dated 2024-04-11 is one day ahead and is refused.
const Day kToolsToday{2024, 4, 10};

// Holds both endings of a call: text is the tool's answer, or the error's message when failed is
// set.
struct PlanToolRun
{
    QString text;
    bool failed = false;
    // Stays empty when the tool puts no card into the sink.
    std::optional<chatcard::ChatCard> card;
};

// QCoro's waitFor never returns when the task throws, so the error is caught inside.
QCoro::Task<PlanToolRun> awaitPlanTool(const Tool *tool, JSONObject args, std::shared_ptr<chatcard::CardSink> sink)
{
    // Lives in the coroutine's frame, so what the catch block writes is still there for co_return.
    PlanToolRun outcome;
    // A local of the coroutine, as args is a by-value parameter: both outlast each suspension of
    // the tool's task, which may refer to them.
    ToolContext context{1, sink};
    try {
        // Starting the task and awaiting it both stand inside the try, so a ToolError is caught
        // whether it is thrown at once or after a suspension. Other exceptions are not turned into
        // an outcome.
        auto task = tool->run(args, context);
        outcome.text = co_await task;
    } catch (const ToolError &error) {
        outcome.text = error.message();
        outcome.failed = true;
    }
    co_return outcome;
}

// googletest builds a new object for each test, so record numbers asserted as #1 and #2 belong to
// that test's own store.
class PlanToolsTest : public OndravaTest
{
protected:
    // The order matters: the repository takes the store, the tools take the repository and the
    // clock, and the counter watches the same store.
    void SetUp() override
    {
        store = DataStore::inMemory();
        repo = std::make_unique<PlanRepository>(*store, [this](const QString &uid) { personRefs << uid; });
        // The matcher reads the persons from the store at each lookup, so people added after SetUp
        // are found too.
        tools = planTools(
            *repo, [this](const QString &word) { return matchPerson(word, store->all<Person>()); },
            clock);
        // Counts saves of the two plan models; saving a person leaves the count alone, which lets
        // a test add people first and still expect 1 after one plan.
        changes = std::make_unique<SaveCounter>(*store, DataStore::modelNames<PlanRecord, PlanEntryRecord>());
    }

    // Runs one tool to its end. Each call gets a sink of its own, so a card from an earlier call
    // cannot turn up in a later outcome.
    PlanToolRun run(const char *name, const JSONObject &args)
    {
        const Tool *tool = nullptr;
        // The loop variable must be a reference: the pointer kept from it has to point into the
        // list, not at a copy that ends with the iteration.
        for (const auto &t : tools)
            tool = t.name == QLatin1String(name) ? &t : tool;
        EXPECT_TRUE(tool) << name;
        auto sink = std::make_shared<chatcard::CardSink>();
        // Blocks until the task is done, and the card is read from the sink after that.
        PlanToolRun outcome = QCoro::waitFor(awaitPlanTool(tool, args, sink));
        outcome.card = sink->card;
        return outcome;
    }

    // Returns the number of the new person, which the answers show as "#1" or "#2". The relation
    // may be left out; the ambiguity message then prints the name alone.
    qint64 addPerson(const QString &name, const QString &relation = {})
    {
        const qint64 id = nextRecordNumber<Person>();
        store->context().insert(std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(),
                                                         QString(), QDateTime::currentDateTime(), QString(), QString(), QString(),
                                                         QString(), false, QString()));
        // The ASSERT macros need a function returning void, so a failed save here marks the test
        // as failed and the number is still returned.
        EXPECT_TRUE(store->save());
        return id;
    }

    // Set as a member, so it holds from before SetUp until the test object goes; the expected
    // texts are Chinese.
    LanguageOverride chinese{QStringLiteral("zh")};
    // Members are destroyed in reverse order: counter, tools and repository go before the store
    // they were built on.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PlanRepository> repo;
    const TestClock clock{kToolsToday};
    ToolList tools;
    // The uids the repository reported through its callback, in order of arrival.
    QStringList personRefs;
    // The saves of plans.
    std::unique_ptr<SaveCounter> changes;
};

const QString kAmountHint = QStringLiteral("。请用元为单位的数字，如 \"350000\"、\"100万\"、\"1.5万\"（最多两位小数）");

} // namespace

// The order is part of the contract here, and the two checks by index below rely on it: index 3 is
// save_plan, index 0 calc_loan.
TEST_F(PlanToolsTest, SixToolsInOrder)
{
    QStringList names;
    for (const auto &tool : tools)
        names << tool.name;
    EXPECT_EQ(names, (QStringList{"calc_loan", "list_plans", "get_plan", "save_plan", "record_plan_entry", "simulate_plan_change"}));
    EXPECT_EQ(tools[3].risk, Risk::Write);
    EXPECT_EQ(tools[0].title(), QStringLiteral("算贷款"));
}

TEST_F(PlanToolsTest, BadArgumentsAreAnsweredAndWriteNothing)
{
    // A million digits: the number is far too large for an amount, and the answer is expected to
    // quote it whole.
    const QString mb(1'000'000, u'9');
    struct Case
    {
        const char *tool;
        JSONObject args;
        // The complete answer, compared for equality and not by prefix.
        QString answer;
    };
    // Some bounds show in the rows. Years must be above 0, as 0 itself is refused. "1,200" gets
    // the range answer, so it was read as 1200 and found above 600, while 12.5 is refused for not
    // being whole. For 1e308 and 1e300 the expected digits come from argString, so the rows don't
    // fix how such a number is spelled.
    const std::vector<Case> cases{
        {"calc_loan", {{"amount", "1.005"}, {"years", JSON::number(30)}, {"rate", "3.1"}}, QStringLiteral("金额看不懂或太大：1.005") + kAmountHint},
        {"calc_loan", {{"amount", "1e3"}, {"years", JSON::number(30)}, {"rate", "3.1"}}, QStringLiteral("金额看不懂或太大：1e3") + kAmountHint},
        {"calc_loan", {{"amount", "-5"}, {"years", JSON::number(30)}, {"rate", "3.1"}}, QStringLiteral("金额看不懂或太大：-5") + kAmountHint},
        {"calc_loan", {{"amount", JSON(mb)}, {"years", JSON::number(30)}, {"rate", "3.1"}}, QStringLiteral("金额看不懂或太大：") + mb + kAmountHint},
        {"calc_loan", {{"amount", "100万"}, {"years", JSON::number(1e308)}, {"rate", "3.1"}},
         QStringLiteral("年限 years 应在 0 到 50 之间，收到 ") + argString({{"y", JSON::number(1e308)}}, "y").value()},
        {"calc_loan", {{"amount", "100万"}, {"years", "NaN"}, {"rate", "3.1"}}, QStringLiteral("年限 years 看不懂：NaN")},
        {"calc_loan", {{"amount", "100万"}, {"years", JSON::number(0)}, {"rate", "3.1"}}, QStringLiteral("年限 years 应在 0 到 50 之间，收到 0")},
        {"calc_loan", {{"amount", "100万"}, {"months", JSON::number(12.5)}, {"rate", "3.1"}}, QStringLiteral("期数 months 必须是整数，收到 12.5")},
        {"calc_loan", {{"amount", "100万"}, {"months", "1,200"}, {"rate", "3.1"}}, QStringLiteral("期数 months 应在 1 到 600 之间，收到 1,200")},
        {"calc_loan", {{"amount", "100万"}, {"months", JSON::number(12)}}, QStringLiteral("缺少年利率 rate")},
        {"calc_loan", {{"amount", "100万"}, {"months", JSON::number(12)}, {"rate", JSON(mb)}},
         QStringLiteral("年利率看不懂：") + mb + QStringLiteral("。请用 0 到 100 之间的百分数，如 \"3.1\"")},
        {"calc_loan", {{"amount", "100万"}, {"months", JSON::number(12)}, {"rate", "3"}, {"method", "foo"}}, QStringLiteral("未知的还款方式：foo")},
        {"calc_loan", {{"amount", "100万"}, {"months", JSON::number(12)}, {"rate", "3"}, {"firstDate", "2024-02-30"}},
         QStringLiteral("日期看不懂：2024-02-30。请用 yyyy-MM-dd")},
        {"get_plan", {{"id", JSON::number(2.5)}}, QStringLiteral("计划编号 id 必须是整数，收到 2.5")},
        {"get_plan", {{"id", JSON::number(1e300)}}, QStringLiteral("计划编号 id 应在 1 到 999999999999 之间，收到 ") + argString({{"y", JSON::number(1e300)}}, "y").value()},
        {"get_plan", {{"id", JSON::number(5)}}, QStringLiteral("找不到计划 #5")},
        {"save_plan", {{"kind", "bond"}}, QStringLiteral("未知的计划种类：bond，只能是 loan、card 或 iou")},
        {"save_plan", {{"kind", "card"}, {"statementDay", JSON::number(5)}, {"startMonth", "202403"}},
         QStringLiteral("startMonth 看不懂：202403，请用 yyyy-MM")},
        {"save_plan", {{"kind", "iou"}, {"amount", "100"}, {"direction", "lend"}, {"person", ""}},
         QStringLiteral("新建计划时 person 不能为空；不关联亲友就不要填")},
        {"save_plan", {{"kind", "iou"}, {"amount", "100"}, {"direction", "lend"}, {"method", "equal_principal_fee"}},
         QStringLiteral("借贷的 method 只能是 once（到期一次还）、equal_payment、equal_principal 或 interest_only")},
    };
    for (const Case &c : cases) {
        // Cut to 40 characters, or the rows with a million digits would flood the trace.
        SCOPED_TRACE(std::string(c.tool) + " " + c.answer.left(40).toStdString());
        const auto outcome = run(c.tool, c.args);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.text, c.answer);
    }
    // Checked once after the loop: all rows share one store, so a single row that wrote something
    // would show here.
    EXPECT_TRUE(store->all<PlanRecord>().isEmpty());
    EXPECT_EQ(*changes, 0);
}

TEST_F(PlanToolsTest, CalcLoanAnswersWithTheCalculatorsFigures)
{
    // Worked for equal principal: 1,000,000 / 360 is 2,777.78, plus 2,583.33 interest for the
    // first month gives 5,361.11. The last month takes the principal left by rounding, 2,776.98,
    // plus 7.17 interest, which gives 2,784.15.
    const auto outcome = run("calc_loan", {{"amount", "100万"}, {"years", JSON::number(30)}, {"rate", "3.1"}});
    ASSERT_FALSE(outcome.failed) << outcome.text.toStdString();
    EXPECT_TRUE(outcome.text.startsWith(QStringLiteral("等额本息：月供 ¥4,270.16，共 360 期，总利息 ¥537,260.03，总还款 ¥1,537,260.03。")));
    EXPECT_TRUE(outcome.text.contains(QStringLiteral("\n换成等额本金：首月 ¥5,361.11，末月 ¥2,784.15，总利息 ¥466,291.30（少付 ¥70,968.73）。")));
    EXPECT_TRUE(outcome.text.endsWith(QStringLiteral("\n与银行可能有几分钱差异，以银行为准。")));
    // Must be an ASSERT, since the lines below dereference the card.
    ASSERT_TRUE(outcome.card);
    EXPECT_EQ(outcome.card->title, QStringLiteral("贷款试算 · 等额本息"));
    EXPECT_EQ(outcome.card->amount, 4270.16);
    EXPECT_EQ(outcome.card->suggestions.at(0).prompt, QStringLiteral("把刚才算的这笔贷款保存为还款计划，到期提醒我。"));
    // The card offers to save the loan; calculating alone stores nothing.
    EXPECT_TRUE(store->all<PlanRecord>().isEmpty());
}

TEST_F(PlanToolsTest, SaveRecordAndSimulate)
{
    const qint64 wang = addPerson(QStringLiteral("小王"), QStringLiteral("同事"));
    // No title is given, so the plan is named after its kind, and autoDebit comes as the text
    // "FALSE", which must be read as a boolean.
    auto saved = run("save_plan", {{"kind", "loan"}, {"amount", "12000"}, {"months", JSON::number(12)}, {"rate", "4.35"},
                                   {"firstDate", "2024-01-15"}, {"autoDebit", "FALSE"}});
    ASSERT_FALSE(saved.failed) << saved.text.toStdString();
    EXPECT_TRUE(saved.text.startsWith(QStringLiteral("已保存：#1 贷款（贷款·等额本息·年利率4.35%）")));
    EXPECT_EQ(*changes, 1);
    const auto record = store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == 1);
    EXPECT_EQ(record->title(), QStringLiteral("贷款"));
    const JSONObject params = jsonObjectOfText(record->params());
    // Amounts are stored in hundredths: 12000 becomes 1200000.
    EXPECT_EQ(params.at("principal").numberValue(), 1200000);
    EXPECT_FALSE(params.at("autoDebit").boolValue());

    // A title-only edit keeps every parameter.
    EXPECT_FALSE(run("save_plan", {{"kind", "loan"}, {"id", JSON::number(1)}, {"title", "房贷"}}).failed);
    EXPECT_EQ(record->params(), JSON(params).encodedString());
    EXPECT_EQ(run("save_plan", {{"kind", "card"}, {"id", JSON::number(1)}}).text,
              QStringLiteral("计划 #1 是「贷款」，不能改成别的种类；要换种类请新建"));

    auto paid = run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "paid"}, {"period", JSON::number(1)}});
    EXPECT_TRUE(paid.text.startsWith(QStringLiteral("已记录。#1 房贷"))) << paid.text.toStdString();
    // The call named no amount, so the instalment of period 1 was filled in: 102372 is ¥1,023.72.
    EXPECT_EQ(repo->item(1, kToolsToday)->entries.at(0).amount, 102372);
    EXPECT_TRUE(run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "paid"}, {"period", JSON::number(1)}})
                    .text.startsWith(QStringLiteral("这一期已经记录过已还（或已还清），没有重复记录。")));
    EXPECT_EQ(run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "paid"}, {"date", "2024-04-11"}}).text,
              QStringLiteral("日期 2024-04-11 在今天之后，只能记已经发生的事；没写年份的日期按最近的未来算，请带上年份"));
    EXPECT_EQ(run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "prepay"}, {"amount", "1000"}, {"period", JSON::number(12)}}).text,
              QStringLiteral("第 12 期不存在：这个计划现在可记的是第 1 到 11 期"));
    EXPECT_EQ(run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "statement"}, {"amount", "10"}}).text,
              QStringLiteral("贷款计划不能记「statement」，可用的类型：paid、prepay、rate"));

    // The simulated rate equals the present one, so the saving must come out as exactly zero.
    const auto simulated = run("simulate_plan_change", {{"id", JSON::number(1)}, {"type", "rate"}, {"rate", "4.35"}});
    EXPECT_TRUE(simulated.text.endsWith(QStringLiteral("省下利息 ¥0.00。"))) << simulated.text.toStdString();
    // One of 12 periods is paid, so 11 remain. No period is named; the prepayment lands after
    // period 1, which is why the next call for period 1 is refused.
    const auto prepay = run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "prepay"}, {"amount", "3000"}, {"mode", "shorten"}});
    EXPECT_TRUE(prepay.text.startsWith(QStringLiteral("已记录。剩余期数 11 → "))) << prepay.text.toStdString();
    EXPECT_TRUE(run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "prepay"}, {"amount", "3000"}, {"period", JSON::number(1)}})
                    .text.startsWith(QStringLiteral("第1期已有提前还款 ¥3,000.00，要改请先删除那条记录")));

    // A personal loan linked to a person by name; two people of one name must be told apart.
    auto lent = run("save_plan", {{"kind", "iou"}, {"direction", "lend"}, {"amount", "500"}, {"person", "小王"}, {"title", "借给小王"}});
    EXPECT_TRUE(lent.text.endsWith(QStringLiteral("。已关联亲友 小王"))) << lent.text.toStdString();
    EXPECT_EQ(store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == 2)->personId(), wang);
    addPerson(QStringLiteral("小王"));
    EXPECT_TRUE(run("save_plan", {{"kind", "iou"}, {"id", JSON::number(2)}, {"person", "小王"}})
                    .text.startsWith(QStringLiteral("「小王」对上了多个亲友，请用 person=\"#编号\" 指定：#1 小王（同事）；#2 小王")));
    // An empty person removes the link of an existing plan, while for a new plan it is refused.
    EXPECT_FALSE(run("save_plan", {{"kind", "iou"}, {"id", JSON::number(2)}, {"person", ""}}).failed);
    EXPECT_FALSE(store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == 2)->personId());
    // One report in all, from linking the person; the ambiguous name and the removed link added
    // none.
    EXPECT_EQ(personRefs.size(), 1);

    EXPECT_TRUE(run("list_plans", {}).text.contains(QStringLiteral("#2 借给小王（借出）：剩余¥500.00，没约定日期")));
    const auto detail = run("get_plan", {{"id", JSON::number(1)}});
    EXPECT_TRUE(detail.text.contains(QStringLiteral("\n参数：本金¥12,000.00，期数12，方式equal_payment，年利率4.35%，首期日2024-01-15")));
    EXPECT_TRUE(detail.text.contains(QStringLiteral("\n第1期 2024-01-15 ¥1,023.72 已还")));
    EXPECT_TRUE(detail.text.contains(QStringLiteral("\n第1期后提前还款 ¥3,000.00")));
}

TEST_F(PlanToolsTest, AFailedSaveIsSaidAndTakenBack)
{
    ASSERT_FALSE(run("save_plan", {{"kind", "card"}, {"statementDay", JSON::number(5)}, {"dueDay", JSON::number(25)}, {"startMonth", "2024-01"}}).failed);
    // A record already holds the number the counter gives next, so the save fails.
    store->context().insert(std::make_shared<PlanRecord>(2, "loan", "占位", "{}", std::nullopt, false));
    // Number 1 is the next one for entries. This entry is not one of plan 1, whose entries must be
    // empty at the end.
    store->context().insert(std::make_shared<PlanEntryRecord>(1, 99, "paid", 1, kToolsToday, 1, "{}", QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store->save());
    // Taken after the placeholders are saved, so they don't count.
    const int before = *changes;
    const auto saved = run("save_plan", {{"kind", "iou"}, {"direction", "borrow"}, {"amount", "5"}});
    EXPECT_EQ(saved.text, PlanRepository::saveFailedText());
    const auto recorded = run("record_plan_entry", {{"id", JSON::number(1)}, {"type", "statement"}, {"amount", "88"}, {"period", JSON::number(2)}});
    EXPECT_EQ(recorded.text, PlanRepository::saveFailedText());
    // Succeeds if the refused records were taken out of the context; left pending, their duplicate
    // numbers would make this save fail as well.
    EXPECT_TRUE(store->save());
    // The card plan and the placeholder, without the refused loan.
    EXPECT_EQ(store->all<PlanRecord>().size(), 2);
    EXPECT_TRUE(repo->item(1, kToolsToday)->entries.empty());
    EXPECT_EQ(*changes, before);
}
