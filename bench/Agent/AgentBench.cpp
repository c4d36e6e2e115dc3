// The agent's own cost per model round over a long conversation (2,000 messages) and a large
// memory store (5,000 memories) in a store file, against a local model service that answers at once: the goal
// is under 5 ms per round. Beside it, the worst stall of the GUI thread while a reply streams
// at 200 deltas a second, through a round that calls a tool and its follow-up, and through the
// title and memory extraction after a turn, measured as the longest gap of a 1 ms timer (goal:
// under 16 ms), and "busy", the GUI thread's own CPU time between two ticks, which the
// machine's load does not inflate (a wait on the disk shows in the gap only).
#include "AgentRunner.h"
#include "TestSettings.h"
#include "AfterTurnFollowUp.h"
#include "ContextLoader.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "GuiGap.h"
#include "Memory.h"
#include "RecordNumbers.h"
#include "MessageWindow.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

constexpr int kMessages = 2000;
constexpr int kMemories = 5000;

struct Fixture
{
    FakeLLMServer server;
    QNetworkAccessManager network;
    // A store file, as the application has: every stored message is a write to it.
    std::unique_ptr<DataStore> store = DataStore::open(DataStore::defaultPath(), nullptr);
    TestSettings made;
    UserPreferences &settings = made.preferences;
    ContextLoader context{*store, settings, made.configs, SelfPerson::none(), {}};
    ToolRegistry registry{ToolList(), [](const QString &) { return true; }};
    std::unique_ptr<AgentRunner> runner;
    qint64 conversation = 0;

    Fixture()
    {
        server.start();
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList topics{QStringLiteral("咖啡"), QStringLiteral("跑步"), QStringLiteral("花生过敏"),
                                 QStringLiteral("杭州"), QStringLiteral("日语"), QStringLiteral("猫")};
        for (int i = 1; i <= kMemories; ++i) {
            const QDateTime at = now.addSecs(-i * 60);
            // Numbered as the application numbers them, so the memories a follow-up adds
            // take the next free numbers.
            store->context().insert(std::make_shared<Memory>(
                nextRecordNumber<Memory>(), QStringLiteral("用户第%1条记忆：关于%2的一些事").arg(i).arg(topics.at(i % topics.size())),
                QStringLiteral("fact"), 1 + i % 5, QStringLiteral("chat"), at, at));
        }
        conversation = store->conversations().createConversation().value_or(0);
        for (int i = 0; i < kMessages; ++i) {
            StoredMessage m;
            m.conversationId = conversation;
            m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
            m.content = QStringLiteral("第%1条消息，聊聊今天的安排和天气。").arg(i);
            m.createdAt = now;
            store->conversations().append(m);
        }

        LLMConfig llm{server.baseURL(), QStringLiteral("sk-bench"), QStringLiteral("bench-model"), QStringLiteral("本地")};
        AgentRunner::Deps config;
        config.llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(llm));
        config.registry = &registry;
        config.store = store.get();
        config.policyOf = [](const QString &) { return Policy::Auto; };
        config.systemPrompt = [this](qint64, QString text) -> QCoro::Task<QString> {
            co_return co_await context.roundPrompt(std::move(text));
        };
        config.consentGiven = [] { return true; };
        config.log = [](const QString &) {};
        runner = std::make_unique<AgentRunner>(config);
    }

    void turn(const QString &text)
    {
        QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<> {
            while (co_await s.next()) {
            }
        }(runner->send(conversation, text, {})));
    }
};

// Kept to the end of the process: the application object goes first.
Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

// One whole round: stored messages and memories read, prompt and history built, the request
// streamed from the local service, the events dispatched and the reply stored.
void BM_RoundAgainstLocalService(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的，"), QStringLiteral("我记下了。")}, {}, 1 << 20));
        f.turn(QStringLiteral("明天去杭州喝咖啡"));
    }
}

// The parts of a round that are the agent's own work, without the network.
void BM_SystemPrompt(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.context.systemPrompt(QStringLiteral("明天去杭州喝咖啡")));
}

void BM_Snapshot(benchmark::State &state)
{
    Fixture &f = fixture();
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    for (auto _ : state)
        benchmark::DoNotOptimize(f.context.snapshot(today));
}

void BM_MemoryRecall(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.context.recallMemories(QStringLiteral("明天去杭州喝咖啡"), 16));
}

void BM_StoredMessagesAndHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        const QList<StoredMessage> stored = MessageWindow::forRound(*f.store, f.conversation, 40);
        benchmark::DoNotOptimize(QCoro::waitFor(f.runner->historyMessages(stored)));
    }
}

void BM_WindowRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageWindow::forRound(*f.store, f.conversation, 40));
}

void BM_StoreOneReply(benchmark::State &state)
{
    Fixture &f = fixture();
    StoredMessage m;
    m.conversationId = f.conversation;
    m.role = QStringLiteral("assistant");
    m.content = QStringLiteral("好的，我记下了。");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->conversations().append(m));
}

// A reply of 400 deltas at 200 a second, with the GUI thread's worst gap meanwhile.
void BM_GuiGapWhileStreaming(benchmark::State &state)
{
    Fixture &f = fixture();
    GuiGaps worst;
    for (auto _ : state) {
        // One chunk line per piece, 5 ms apart.
        FakeLLMServer::Reply reply = FakeLLMServer::eventStream(QByteArray(), 1);
        reply.pieces.clear();
        for (int i = 0; i < 400; ++i)
            reply.pieces << FakeLLMServer::chunkLine({{"content", "字"}});
        reply.pieces << FakeLLMServer::doneLine();
        reply.pauseMs = 5;
        f.server.enqueue(reply);

        const GuiGaps gaps = worstGuiGaps([&] { f.turn(QStringLiteral("慢慢说")); });
        worst = worse(worst, gaps);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}

// A round that asks for a tool, with reasoning kept for the follow-up, then the follow-up run
// streaming its answer: the tool's row stored, the conversation read again, the reply stored.
void BM_GuiGapToolFollowUp(benchmark::State &state)
{
    Fixture &f = fixture();
    GuiGaps worst;
    for (auto _ : state) {
        QByteArray events = FakeLLMServer::chunkLine({{"reasoning_content", "先查一下"}});
        events += FakeLLMServer::chunkLine(
            {{"tool_calls",
              {{{"index", 0}, {"id", "call_1"}, {"type", "function"}, {"function", {{"name", "look_up"}, {"arguments", "{}"}}}}}}});
        events += FakeLLMServer::chunkLine(nlohmann::json::object(), std::string("tool_calls"));
        events += FakeLLMServer::doneLine();
        f.server.enqueue(FakeLLMServer::eventStream(events, 1 << 20));
        FakeLLMServer::Reply answer = FakeLLMServer::eventStream(QByteArray(), 1);
        answer.pieces.clear();
        for (int i = 0; i < 100; ++i)
            answer.pieces << FakeLLMServer::chunkLine({{"content", "字"}});
        answer.pieces << FakeLLMServer::doneLine();
        answer.pauseMs = 5;
        f.server.enqueue(answer);

        const GuiGaps gaps = worstGuiGaps([&] { f.turn(QStringLiteral("查一下再说")); });
        worst = worse(worst, gaps);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}

// What follows a finished turn: the conversation's title asked for, then the memories the
// exchange holds, checked against the stored ones and saved.
void BM_GuiGapAfterTurn(benchmark::State &state)
{
    Fixture &f = fixture();
    AfterTurnFollowUp service({f.runner.get(), f.store.get(), f.runner->deps().llm, [] { return true; }, {}});
    GuiGaps worst;
    for (auto _ : state) {
        StoredMessage m;
        m.conversationId = f.conversation;
        m.setKind(MessageRole::user);
        m.content = QStringLiteral("我下个月开始学游泳");
        f.store->conversations().append(m);
        f.server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "学游泳的计划"}}));
        f.server.enqueue(FakeLLMServer::completion(
            {{"role", "assistant"},
             {"content", R"({"add":[{"content":"用户下个月开始学游泳","category":"goal","importance":3}],"update":[],"delete":[]})"}}));
        const GuiGaps gaps = worstGuiGaps([&] { QCoro::waitFor(service.followUp(f.conversation)); });
        worst = worse(worst, gaps);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}

// The same timer for two seconds with nothing else to do: what the machine itself allows.
void BM_GuiGapIdle(benchmark::State &state)
{
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([] {
            QEventLoop loop;
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
        });
        worst = worse(worst, gaps);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}

} // namespace

BENCHMARK(BM_RoundAgainstLocalService)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SystemPrompt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryRecall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredMessagesAndHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOneReply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuiGapWhileStreaming)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuiGapToolFollowUp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuiGapAfterTurn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuiGapIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
