#include "ComputerUseSession.h"
#include "FakeLLMServer.h"
#include "FakeUIDriver.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"
#include "Eventually.h"
#include "TestPaths.h"

#include <QFile>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Phase = ComputerUseSession::Phase;
using Kind = ComputerUseSession::Phase::Kind;

namespace {

FakeLLMServer::Reply toolCalls(const std::vector<std::pair<std::string, std::string>> &calls)
{
    nlohmann::json list = nlohmann::json::array();
    int n = 0;
    for (const auto &[name, arguments] : calls)
        list.push_back({{"id", "call" + std::to_string(++n)},
                        {"type", "function"},
                        {"function", {{"name", name}, {"arguments", arguments}}}});
    return FakeLLMServer::completion({{"role", "assistant"}, {"content", nullptr}, {"tool_calls", list}}, "tool_calls");
}

FakeLLMServer::Reply answer(const std::string &text)
{
    return FakeLLMServer::completion({{"role", "assistant"}, {"content", text}});
}

class SessionRunTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(visionServer.start());
        llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({server.baseURL(), "k", "chat", "测试"}));
        vision = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({visionServer.baseURL(), "k", "eye", "测试"}));
        driver = std::make_shared<FakeUIDriver>();
        UINode root = uiNode("AXWindow", {}, "文稿", QRectF(0, 0, 800, 600));
        root.children = {uiNode("AXButton", {0}, "新建"), uiNode("AXTextField", {1}, "正文")};
        for (int i = 2; i < 8; ++i)
            root.children << uiNode("AXButton", {i}, QStringLiteral("格式按钮%1").arg(i));
        driver->window = root;
    }

    std::unique_ptr<ComputerUseSession> makeSession(CULimits limits = {})
    {
        CUPlan plan;
        plan.goal = "新建一篇文稿";
        plan.steps = QStringList{"打开文本编辑", "新建文稿"};
        plan.app = "文本编辑";
        ComputerUseSession::Deps e;
        e.driver = driver;
        e.llm = llm;
        e.vision = vision;
        e.audit = [this](const ActionLog &entry) { audit << entry; };
        e.limits = limits;
        e.settle = std::chrono::milliseconds(1);
        return std::make_unique<ComputerUseSession>(plan, 5, e);
    }

    static Phase run(ComputerUseSession &session)
    {
        return QCoro::waitFor(session.run());
    }

    QList<nlohmann::json> messagesOf(const FakeLLMServer &fake, int request)
    {
        QList<nlohmann::json> out;
        const nlohmann::json body = fake.requests().at(request).json();
        for (const auto &message : body["messages"])
            out << message;
        return out;
    }

    FakeLLMServer server;
    FakeLLMServer visionServer;
    QNetworkAccessManager network;
    std::shared_ptr<OpenAIClient> llm;
    std::shared_ptr<OpenAIClient> vision;
    std::shared_ptr<FakeUIDriver> driver;
    QList<ActionLog> audit;
};

} // namespace

TEST_F(SessionRunTest, RunsAConfirmedPlanToItsEndWithRowsAndAudit)
{
    server.enqueue(toolCalls({{"read_window", "{}"}}));
    server.enqueue(toolCalls({{"click", R"({"element_id":"e2"})"}}));
    server.enqueue(toolCalls({{"finish", R"({"summary":"新建好了"})"}}));
    auto session = makeSession();
    const Phase phase = run(*session);
    EXPECT_EQ(phase, Phase::completed({"新建好了", std::nullopt}));
    EXPECT_EQ(session->steps(), 3);
    EXPECT_EQ(driver->calls.first(), "openApp:文本编辑");
    EXPECT_EQ(driver->pressed, QList<QList<int>>{{0}});
    EXPECT_EQ(ComputerUseSession::current(), nullptr);
    EXPECT_FALSE(driver->escape); // the watch ends with the run

    QStringList rows;
    for (const auto &action : session->actions())
        rows << action.text;
    EXPECT_EQ(rows, QStringList({"打开「文本编辑」", "读取界面", "点击「新建」", "完成"}));

    ASSERT_EQ(audit.size(), 4);
    EXPECT_EQ(audit[1].tool, "computer.click");
    EXPECT_EQ(audit[1].args, R"({"element_id":"e2"})");
    EXPECT_EQ(audit[1].status, "approved");
    EXPECT_EQ(audit[1].conversationId, 5);
    EXPECT_EQ(audit[3], (ActionLog{"computer.session", "代办结束：新建一篇文稿", "{}", "completed：新建好了", "approved", 5}));

    const auto first = server.requests().first().json();
    EXPECT_EQ(QString::fromStdString(first["messages"][0]["content"]), session->systemPrompt());
    EXPECT_EQ(first["messages"][1]["content"], "开始执行。先用 read_window 看看目标窗口现在的样子。");
    EXPECT_EQ(first["tools"].size(), 12u);
    EXPECT_EQ(first.value("stream", false), false);
    // The tool result of the read goes back with the call's id.
    const auto second = messagesOf(server, 1);
    EXPECT_EQ(second.last()["tool_call_id"], "call1");
    EXPECT_TRUE(QString::fromStdString(second.last()["content"]).contains("e2 Button \"新建\""));
}

TEST_F(SessionRunTest, PromptAndToolSchemasMatchTheirGoldenText)
{
    CUPlan plan;
    plan.goal = "填表";
    plan.steps = QStringList{"打开网页", "填姓名"};
    plan.app = "浏览器";
    plan.url = "https://example.com/form";
    plan.fill = QStringList{"doc:12:number", "person:3:name"};
    ComputerUseSession::Deps e;
    e.fillLabel = [](const QString &ref) -> std::optional<QString> {
        if (ref == "person:3:name")
            return QStringLiteral("妈妈 · 姓名（王芳）");
        return std::nullopt;
    };
    e.limits = CULimits{40, 90};
    ComputerUseSession session(plan, 1, e);
    const QString prompt = session.systemPrompt();
    EXPECT_TRUE(prompt.startsWith("你是「岚朵」在电脑上的操作代理，正在替用户执行一个用户已经确认过的任务。只做确认过的事。\n任务：填表\n已确认的步骤：\n"
                                  "1. 打开网页\n2. 填姓名\n目标 App：浏览器\n网址：https://example.com/form\n"
                                  "可以由本机填入的资料（你看不到完整内容；用 type_text 的 fill_ref 参数引用编号）：\n"
                                  "- doc:12:number：doc:12:number\n- person:3:name：妈妈 · 姓名（王芳）\n做法：\n"));
    EXPECT_TRUE(prompt.endsWith("- 最多 40 步、1 分钟。"));

    JSONArray specs;
    for (const ToolSpec &spec : ComputerUseSession::toolSpecs())
        specs.push_back(JSON::object({{"name", JSON(spec.function.name)},
                                      {"description", JSON(spec.function.description)},
                                      {"parameters", spec.function.parameters}}));
    QFile golden(TestPaths::source(u"tests/ComputerUse/fixtures/tool-schemas.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const auto expected = JSON::parse(golden.readAll());
    ASSERT_TRUE(expected);
    EXPECT_EQ(JSON(specs), *expected) << JSON(specs).encodedString().toStdString();
    EXPECT_EQ(&ComputerUseSession::toolSpecs(), &ComputerUseSession::toolSpecs());
}

TEST_F(SessionRunTest, EndsAtTheStepLimitWithoutAskingAgain)
{
    server.enqueue(toolCalls({{"read_window", "{}"}, {"read_window", "{}"}, {"read_window", "{}"}}));
    auto session = makeSession(CULimits{2, 600});
    const Phase phase = run(*session);
    EXPECT_EQ(phase.kind, Kind::stopped);
    EXPECT_EQ(phase.message.text, "已经执行了 2 步，为安全起见先停下");
    EXPECT_EQ(session->steps(), 2);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(audit.last().result, "stopped：已经执行了 2 步，为安全起见先停下");
    EXPECT_EQ(audit.last().status, "failed");
}

TEST_F(SessionRunTest, ElidesOldReadsAndScreenshotsAndSendsImagesToTheVisionModel)
{
    for (int i = 0; i < 4; ++i)
        server.enqueue(toolCalls({{"read_window", "{}"}}));
    server.enqueue(toolCalls({{"screenshot_window", "{}"}}));
    visionServer.enqueue(toolCalls({{"screenshot_window", "{}"}, {"hand_back", R"({"reason":"要登录"})"}, {"read_window", "{}"}}));
    auto session = makeSession();
    const Phase phase = run(*session);
    EXPECT_EQ(phase, Phase::handedBack({"要登录", std::nullopt}));
    EXPECT_EQ(session->steps(), 7); // the call after the hand-back never ran
    ASSERT_EQ(server.requests().size(), 5);
    ASSERT_EQ(visionServer.requests().size(), 1);

    const auto fifth = messagesOf(server, 4);
    QStringList reads;
    for (const auto &message : fifth)
        if (message["role"] == "tool")
            reads << QString::fromStdString(message["content"]);
    ASSERT_EQ(reads.size(), 4);
    EXPECT_EQ(reads[0], "（较早读取的界面已省略，以最新一次为准）");
    EXPECT_EQ(reads[1], "（较早读取的界面已省略，以最新一次为准）");
    EXPECT_TRUE(reads[3].contains("e2 Button"));

    const auto seen = messagesOf(visionServer, 0);
    EXPECT_EQ(seen.last()["role"], "user");
    ASSERT_TRUE(seen.last()["content"].is_array());
    EXPECT_FALSE(session->thumbnailUrl().isEmpty());
    EXPECT_EQ(driver->masks.size(), 7); // the screenshot and a thumbnail after every turn
}

TEST_F(SessionRunTest, StopsDuringARequestOnThePanelOrTheUsersEscape)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        server.enqueue(FakeLLMServer::stall());
        auto session = makeSession();
        auto running = session->run();
        const int before = int(server.requests().size());
        ASSERT_EVENTUALLY(int(server.requests().size()) == before + 1);
        EXPECT_EQ(ComputerUseSession::current(), session.get());
        if (escape)
            driver->escape();
        else
            session->stopFromPanel();
        const Phase phase = QCoro::waitFor(std::move(running));
        EXPECT_EQ(phase.kind, Kind::stopped);
        EXPECT_EQ(phase.message.text, escape ? "你按了 Esc，代办已停止" : "你停止了代办");
        session->stop(localizedPair("已经执行了 %lld 分钟，为安全起见先停下", {qint64(1)}));
        EXPECT_EQ(session->phase(), phase);
    }
}

TEST_F(SessionRunTest, TheTimeLimitStopsTheSession)
{
    server.enqueue(FakeLLMServer::stall());
    auto session = makeSession(CULimits{40, 0.3});
    const Phase phase = run(*session);
    EXPECT_EQ(phase.message.text, "已经执行了 0 分钟，为安全起见先停下");
}

TEST_F(SessionRunTest, FailuresEndTheRunWithTheirReason)
{
    server.enqueue(FakeLLMServer::json(500, {{"error", {{"message", "boom"}}}}));
    auto session = makeSession();
    const Phase phase = run(*session);
    EXPECT_EQ(phase.kind, Kind::failed);
    EXPECT_FALSE(phase.message.text.isEmpty());

    auto unknown = makeSession();
    driver->app.name = "别的";
    EXPECT_EQ(run(*unknown), Phase::failed(localizedPair("打开目标失败：%@", {"没有找到叫「文本编辑」的 App"})));

    driver->app.name = "文本编辑";
    server.enqueue(answer(""));
    auto quiet = makeSession();
    EXPECT_EQ(run(*quiet), Phase::completed(localizedPair("已完成")));
}

// The model's "done" holds only when every step on the window that failed was later done by a
// step of its kind; otherwise the run ends as not done, naming the step.
TEST_F(SessionRunTest, ADoneAfterAFailedStepIsNotTakenUnlessAStepOfItsKindWorkedSince)
{
    using Turn = std::vector<std::pair<std::string, std::string>>;
    const Turn read{{"read_window", "{}"}}, type{{"type_text", R"({"element_id":"e3","text":"你好"})"}}, done{{"finish", R"({"summary":"写好了"})"}};
    const struct
    {
        const char *name;
        std::vector<Turn> turns;
        bool typeWorks;
        Kind kind;
    } cases[] = {
        {"typing failed", {read, type, done}, false, Kind::failed},
        {"typing failed, then the model answers in words", {read, type}, false, Kind::failed},
        {"a click on no element failed, another worked", {read, {{"click", R"({"element_id":"e9"})"}}, {{"click", R"({"element_id":"e2"})"}}, done},
         true, Kind::completed},
        {"typing worked", {read, type, done}, true, Kind::completed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &turn : c.turns)
            server.enqueue(toolCalls(turn));
        if (c.turns.back() != done)
            server.enqueue(answer("写好了"));
        driver->typeSucceeds = c.typeWorks;
        auto session = makeSession();
        const Phase phase = run(*session);
        EXPECT_EQ(phase.kind, c.kind) << phase.message.text.toStdString();
        if (c.kind == Kind::failed)
            EXPECT_EQ(phase.message.text, "「输入文字」没有成功，代办没有完成");
    }
}

TEST_F(SessionRunTest, TheStepEscInterruptsShowsAsStoppedNotDone)
{
    server.enqueue(toolCalls({{"read_window", "{}"}}));
    server.enqueue(toolCalls({{"wait_for", R"({"text":"保存好了","timeout":10})"}}));
    auto session = makeSession();
    auto running = session->run();
    ASSERT_EVENTUALLY(!session->actions().isEmpty() && session->actions().last().text == "等待「保存好了」", 5000);
    driver->escape();
    const Phase phase = QCoro::waitFor(std::move(running));
    EXPECT_EQ(phase.kind, Kind::stopped);
    EXPECT_EQ(session->actions().last().state, ComputerUseSession::Action::State::stopped);
    EXPECT_EQ(session->actionRows().last().toMap().value("state"), "stopped");
}
