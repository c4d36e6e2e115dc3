/*
 * Runs the computer use tools from end to end against a fake model server and a fake UI driver.
 * The fixture wires both into one set of services, and run looks up a tool by name, waits for its
 * coroutine and returns its answer or its error as text. Model replies have to be queued before
 * the run, because run blocks until the tool is done. Besides the answer, the tests read what the
 * run left behind in the fixture: the session shown, the delay for hiding the panel, the audit
 * entries and the report.
 */
#include "AppDefaults.h"
#include "ComputerUseTools.h"
#include "FakeLLMServer.h"
#include "FakeUIDriver.h"
#include "OpenAIClient.h"
#include "TestAppWindows.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

class ComputerUseToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        // The server has to run before its address is read for the client below. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(server.start());
        services.driver = driver;
        services.llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({server.baseURL(), "k", "m", "t"}));
        services.vision = services.llm;
        // The list is read at the time of the call, so a test can change items after SetUp.
        services.fillItems = [this](const QString &) { return items; };
        services.windows = &windows;
        services.panel = &panel;
        QObject::connect(&panel, &ComputerUsePanelRequests::showRequested,
                         [this](std::shared_ptr<ComputerUseSession> s) { shown = s; });
        QObject::connect(&panel, &ComputerUsePanelRequests::hideLaterRequested,
                         [this](double seconds) { hiddenAfter = seconds; });
        services.audit = [this](const ActionLog &entry) { audit << entry; };
        services.settle = std::chrono::milliseconds(0);
        // The tools get a function returning the address of services, not a copy of it.
        tools = cuTools([this] { return &services; });
        UINode root = uiNode("AXWindow", {}, "文稿", QRectF(0, 0, 500, 400));
        root.children = {uiNode("AXButton", {0}, "新建")};
        driver->window = root;
    }

    // The name must be one of the tools set up above. A ToolError comes back as its message after
    // "ERROR ", so tests compare refusals and answers in the same way.
    QString run(const QString &name, const JSONObject &args)
    {
        const Tool *tool = nullptr;
        for (const Tool &t : tools)
            if (t.name == name)
                tool = &t;
        // The coroutine uses the captures of this temporary lambda. The lambda lives until waitFor
        // has returned, so they stay valid across suspensions.
        return QCoro::waitFor([&]() -> QCoro::Task<QString> {
            try {
                ToolContext context;
                context.conversationId = 9;
                // The report is shared with the context, so keeping the pointer here lets a test
                // read the flags after the context is gone.
                report = context.report;
                auto running = tool->run(args, context);
                co_return co_await std::move(running);
            } catch (const ToolError &error) {
                co_return "ERROR " + error.message();
            }
        }());
    }

    FakeLLMServer server;
    QNetworkAccessManager network;
    std::shared_ptr<FakeUIDriver> driver = std::make_shared<FakeUIDriver>();
    ComputerUseToolDeps services;
    ToolList tools;
    QList<CUFillItem> items;
    TestAppWindows windows;
    ComputerUsePanelRequests panel;
    std::shared_ptr<ComputerUseSession> shown;
    // Negative until a hide was asked for, so it cannot be mistaken for a real delay.
    double hiddenAfter = -1;
    QList<ActionLog> audit;
    std::shared_ptr<ToolReport> report;
};

// The smallest plan that passes parsing: a goal, one step and an app. Without refs, fill is sent
// as an empty array.
JSONObject plan(const QStringList &fill = {})
{
    JSONArray refs;
    for (const QString &ref : fill)
        refs.emplace_back(ref);
    return JSONObject{{"goal", JSON("新建文稿")}, {"steps", JSON::array({JSON("新建")})}, {"app", JSON("文本编辑")}, {"fill", JSON(refs)}};
}

} // namespace

TEST_F(ComputerUseToolsTest, ListsFillFieldsByIdAndMaskedLabelOnly)
{
    EXPECT_EQ(run("list_fill_fields", {}), "（档案里还没有可填入的资料）");
    items = {CUFillItem{"doc:1:number", "身份证", "号码", "尾号002X", "11010519491231002X", true},
             CUFillItem{"person:2:phone", "妈妈", "手机号", "尾号5678", "13812345678", false}};
    const QString listed = run("list_fill_fields", {});
    // The line carries the id and the masked tail; the full number held by the item must not
    // appear in it.
    EXPECT_EQ(listed, "doc:1:number · 身份证 · 号码（尾号002X）\nperson:2:phone · 妈妈 · 手机号（尾号5678）");
    // The label follows the language it is asked for: English takes half-width brackets with a
    // space, the Chinese listing full-width ones.
    EXPECT_EQ(computerUseFillLabels(items, "en").value("doc:1:number"), "身份证 · 号码 (尾号002X)");
    // Picked by position, so this line depends on the order in which cuTools lists the tools.
    EXPECT_EQ(tools[1].describe({{"goal", JSON("填表")}}), "代办：填表");
    EXPECT_TRUE(alwaysAskTools().contains("propose_plan"));
}

TEST_F(ComputerUseToolsTest, RefusesInOrderAndRunsAConfirmedPlan)
{
    appDefaults().setValue("computerUse.enabled", false);
    EXPECT_EQ(run("propose_plan", plan()), "ERROR 用户在「设置 → 代办」里关闭了这个功能");
    appDefaults().setValue("computerUse.enabled", true);
    EXPECT_EQ(run("propose_plan", {{"goal", JSON("g")}}), "ERROR 计划里至少要有一个步骤");
    EXPECT_EQ(run("propose_plan", plan({"x", "y"})), "ERROR 资料编号不存在：x、y（先用 list_fill_fields 查看）");
    // The three refusals above came before any permission was counted.
    EXPECT_EQ(windows.permissions, 0);

    // One reply is enough: its finish call ends the plan and is counted as the single step in the
    // result below.
    server.enqueue(FakeLLMServer::completion(
        {{"role", "assistant"},
         {"content", nullptr},
         {"tool_calls", {{{"id", "c1"}, {"type", "function"}, {"function", {{"name", "finish"}, {"arguments", R"({"summary":"好了"})"}}}}}}},
        "tool_calls"));
    // The text is compared as a whole, so it relies on the keys being in alphabetical order.
    EXPECT_EQ(run("propose_plan", plan()),
              R"({"hint":"代办完成，请简短告诉用户结果。","status":"completed","steps":1,"summary":"好了"})");
    EXPECT_FALSE(report->unfinished);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->conversationId(), 9);
    EXPECT_EQ(hiddenAfter, 8.0);
    EXPECT_EQ(audit.last().tool, "computer.session");
    // The finished session is no longer the current one, although shown still keeps it alive.
    EXPECT_EQ(ComputerUseSession::current(), nullptr);
}

// A plan that did not end as done answers the model as ever, and its line in the chat is not ticked.
TEST_F(ComputerUseToolsTest, APlanThatEndedOtherwiseThanDoneIsReportedUnfinished)
{
    // Builds a model reply with a single tool call. The arguments are passed as JSON text, not as
    // an object.
    const auto call = [](const char *name, const char *arguments) {
        return FakeLLMServer::completion(
            {{"role", "assistant"},
             {"content", nullptr},
             {"tool_calls", {{{"id", "c1"}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments}}}}}}},
            "tool_calls");
    };
    server.enqueue(call("hand_back", R"({"reason":"要登录"})"));
    EXPECT_TRUE(run("propose_plan", plan()).contains(R"("status":"handed_back")"));
    EXPECT_TRUE(report->unfinished);

    // The fixture's window holds two elements, a window and a button, so e7 names neither. The
    // finish call that follows does not turn the failed action into a completed plan.
    server.enqueue(call("type_text", R"({"element_id":"e7","text":"你好"})"));
    server.enqueue(call("finish", R"({"summary":"写好了"})"));
    EXPECT_TRUE(run("propose_plan", plan()).contains(R"("status":"failed")"));
    EXPECT_TRUE(report->unfinished);
}

TEST_F(ComputerUseToolsTest, ResultsCarryTheirHints)
{
    using Phase = ComputerUseSession::Phase;
    // A phase that has not ended gets the hint for an unfinished plan and an empty summary.
    EXPECT_EQ(computerUseResult(Phase::running(), 3),
              R"({"hint":"代办没有完成，请告诉用户原因。","status":"running","steps":3,"summary":""})");
    // The summary is the first text of the hand-back.
    EXPECT_EQ(computerUseResult(Phase::handedBack({"停在付款前", std::nullopt}), 2),
              R"({"hint":"代办停下来交给了用户，请告诉用户停在哪里、接下来需要用户自己做什么。不要重试。","status":"handed_back","steps":2,"summary":"停在付款前"})");
}
