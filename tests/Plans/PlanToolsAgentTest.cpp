/*
 * Plays a conversation between a scripted model server and the real plan tools on an in-memory
 * store. Replies must be queued before the turn that uses them, in the order the runner will ask:
 * a tool call makes it run the tool and ask again, and a plain text ends the turn. What the tools
 * answered is then read from the stored messages, and what they wrote from the plan records.
 */
#include "TestClock.h"
#include "AgentRunner.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "LoanKind.h"
#include "OpenAIClient.h"
#include "PlanRecord.h"
#include "PlanTexts.h"
#include "PlanTools.h"
#include "SaveCounter.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using Call = FakeLLMServer::ScriptedCall;

namespace {

const Day kAgentToday{2025, 3, 20};

// The assistant driving the six plan tools through a real turn against the local fake service.
class PlanToolsAgentTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        // The server must be running first, as its base URL goes into the client's configuration.
        ASSERT_TRUE(server.start());
        LLMConfig llm{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
        client = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(llm));
        repo = std::make_unique<PlanRepository>(*store, nullptr);
        registry = std::make_unique<ToolRegistry>(
            planTools(*repo, [](const QString &) { return PersonMatch{}; }, clock),
            [](const QString &) { return true; });
        AgentRunner::Deps c;
        c.llm = client;
        c.registry = registry.get();
        c.store = store.get();
        c.policyOf = [this](const QString &name) {
            // A name the registry doesn't know is denied, as there is no risk level to take a
            // policy from.
            const Tool *tool = registry->byName(name);
            return tool ? defaultPolicy(tool->risk) : Policy::Deny;
        };
        c.systemPrompt = [](qint64, QString) -> QCoro::Task<QString> { co_return QStringLiteral("系统"); };
        c.imageLoader = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        c.backgroundEpoch = [] { return 0; };
        c.consentGiven = [] { return true; };
        runner = std::make_unique<AgentRunner>(c);
        conversation = *store->conversations().createConversation();
    }

    void turn(const QString &text)
    {
        // Reads events until the stream runs out, so the turn has come to its end when this
        // returns.
        QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<> {
            while (co_await s.next()) {
            }
        }(runner->send(conversation, text, {})));
    }

    // Covers the entire conversation, so results add up across turns: one after the first, three
    // after the second.
    QStringList toolResults()
    {
        QStringList out;
        for (const StoredMessage &m : store->messages(conversation)) {
            if (m.role == QLatin1String("tool"))
                out << m.content;
        }
        return out;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    QNetworkAccessManager network;
    std::shared_ptr<OpenAIClient> client;
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<PlanRepository> repo;
    const TestClock clock{kAgentToday};
    std::unique_ptr<ToolRegistry> registry;
    // Declared after the store and registry it points to, so that it is destroyed before them.
    std::unique_ptr<AgentRunner> runner;
    qint64 conversation = 0;
    // The saves of plans.
    SaveCounter changes{*store, DataStore::modelNames<PlanRecord, PlanEntryRecord>()};
};

} // namespace

TEST_F(PlanToolsAgentTest, CalculateSaveAndRecordThroughATurn)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"c1", "calc_loan", R"({"amount":"100万","years":30,"rate":"3.1"})"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("月供 4270.16 元。")}));
    turn(QStringLiteral("100万贷30年，利率3.1，月供多少"));

    // 100万 yuan are 100,000,000 fen and 30 years are 360 periods; with no first date given, the
    // tool starts one month after today.
    LoanCalc::Params params{100'000'000, 360, QStringLiteral("3.1"), LoanCalc::Method::EqualPayment, oneMonthLater(kAgentToday), std::nullopt,
                            std::nullopt};
    ASSERT_EQ(toolResults().size(), 1);
    EXPECT_EQ(toolResults()[0], loanCalcText(params));
    EXPECT_TRUE(toolResults()[0].startsWith(QStringLiteral("等额本息：月供 ¥4,270.16，共 360 期，总利息 ¥537,260.03")));

    server.enqueue(FakeLLMServer::toolCallStream(
        {{"c2", "save_plan", R"({"kind":"loan","title":"房贷","amount":"100万","years":30,"rate":"3.1","firstDate":"2025-01-20","autoDebit":false})"}}));
    server.enqueue(FakeLLMServer::toolCallStream({{"c3", "record_plan_entry", R"({"id":1,"type":"paid","period":1,"date":"2025-01-20"})"}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("存好了，第一期也记上了。")}));
    turn(QStringLiteral("保存下来，第一期已经还了"));

    const QStringList results = toolResults();
    ASSERT_EQ(results.size(), 3);
    // Today is 20 March: the periods of 20 January and 20 February are late, the one due today
    // isn't. Paying January leaves one.
    EXPECT_EQ(results[1].toStdString(),
              QStringLiteral("已保存：#1 房贷（贷款·等额本息·年利率3.1%）：剩余本金¥1,000,000.00，已还0/360期，下次2025-01-20 ¥4,270.16，逾期2期").toStdString());
    // One month's interest on ¥1,000,000 at 3.1% a year is ¥2,583.33, so ¥1,686.83 of the
    // ¥4,270.16 goes to principal.
    EXPECT_EQ(results[2].toStdString(),
              QStringLiteral("已记录。#1 房贷（贷款·等额本息·年利率3.1%）：剩余本金¥998,313.17，已还1/360期，下次2025-02-20 ¥4,270.16，逾期1期").toStdString());
    const auto entries = store->all<PlanEntryRecord>();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->type(), QStringLiteral("paid"));
    // The call named no amount, so the scheduled instalment was filled in.
    EXPECT_EQ(entries[0]->amount(), 427016);
    EXPECT_EQ(entries[0]->date(), (Day{2025, 1, 20}).dayNumber());
    // One save for the plan and one for the payment; the calculation wrote nothing.
    EXPECT_EQ(changes, 2);
    // The remaining principal is the calculator's balance after period 1, to the fen.
    EXPECT_EQ(LoanCalc::compute(LoanKind::params(jsonObjectOfText(store->all<PlanRecord>()[0]->params()))).periods[0].balance, 99831317);
}
