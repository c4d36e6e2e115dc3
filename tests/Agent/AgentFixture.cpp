/*
 * Sets up what an agent test runs against: a scripted model service, a client pointed at it, five
 * tools with known outcomes, one conversation and a runner over them. The constructor builds these
 * in dependency order, because config() hands out raw pointers and copies of what already exists.
 * The callbacks in config() read the fixture's members when called, so a test can change consent,
 * policies, epoch or stallSeconds after the runner is made. The remaining helpers turn events,
 * rows and requests into plain values to compare.
 */
#include "AgentFixture.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <nlohmann/json.hpp>

QList<ActionLog> AgentTest::actions()
{
    QList<ActionLog> out;
    for (const auto &r : store.all<ActionLogRecord>({}, {ActionLogRecord::q(ActionLogRecord::f_id).ascending()}))
        out << ActionLog{r->tool(), r->title(), r->args(), r->result(), r->status(), r->conversationId()};
    return out;
}

namespace {

Tool makeTool(const QString &name, Risk risk, ToolRun run)
{
    Tool tool;
    tool.name = name;
    // The name is captured by value: the reference parameter may be gone by the time a title is
    // asked for.
    tool.titleFn = [name] { return name + QStringLiteral("工具"); };
    tool.risk = risk;
    tool.description = name;
    tool.parameters = objectSchema();
    // With {"what":"milk"} this gives "记下 milk"; without a `what` it gives an empty string.
    tool.describeFn = [](const JSONObject &args) {
        auto what = argString(args, QStringLiteral("what"));
        return what ? QStringLiteral("记下 ") + *what : QString();
    };
    tool.runFn = std::move(run);
    return tool;
}

} // namespace

AgentTest::AgentTest()
{
    // EXPECT, not ASSERT: a constructor can't use the fatal form, which returns from the function.
    // A failed start is recorded and construction goes on.
    EXPECT_TRUE(server.start());
    LLMConfig llm{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
    client = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(llm));

    ToolList tools;
    tools.push_back(makeTool(QStringLiteral("note"), Risk::Write,
                             [this](const JSONObject &args, ToolContext ctx) -> QCoro::Task<QString> {
                                 ++toolRuns;
                                 ChatCard card;
                                 card.type = QStringLiteral("note");
                                 card.title = QStringLiteral("笔记");
                                 ctx.sink->card = card;
                                 co_return QStringLiteral("记好了 ") + argString(args, QStringLiteral("what")).value_or(QString());
                             }));
    // Sets its card before it throws, so a test can tell that a failed call's card is dropped.
    tools.push_back(makeTool(QStringLiteral("broken"), Risk::Write,
                             [this](const JSONObject &, ToolContext ctx) -> QCoro::Task<QString> {
                                 ++toolRuns;
                                 ChatCard card;
                                 card.type = QStringLiteral("note");
                                 ctx.sink->card = card;
                                 throw ToolError(QStringLiteral("缺少参数 what"));
                                 // Not reached, but a co_return in the body is what makes this
                                 // lambda a coroutine. Without it the exception would leave the
                                 // call itself instead of being held in the task.
                                 co_return QString();
                             }));
    tools.push_back(makeTool(QStringLiteral("send_mail"), Risk::External,
                             [this](const JSONObject &, ToolContext) -> QCoro::Task<QString> {
                                 ++toolRuns;
                                 co_return QStringLiteral("已准备好邮件");
                             }));
    // Answers the model, yet what it was asked to do did not get done.
    tools.push_back(makeTool(QStringLiteral("half_done"), Risk::Write,
                             [this](const JSONObject &, ToolContext ctx) -> QCoro::Task<QString> {
                                 ++toolRuns;
                                 ctx.report->unfinished = true;
                                 co_return QStringLiteral(R"({"status":"failed"})");
                             }));
    tools.push_back(makeTool(QStringLiteral("slow"), Risk::Write,
                             [this](const JSONObject &, ToolContext) -> QCoro::Task<QString> {
                                 ++toolRuns;
                                 QTimer timer;
                                 timer.setSingleShot(true);
                                 timer.start(30);
                                 // Nothing captured is read after this wait: a coroutine lambda's
                                 // captures stay in the closure and are not copied into the
                                 // coroutine's frame.
                                 co_await qCoro(&timer, &QTimer::timeout);
                                 co_return QStringLiteral("慢慢好了");
                             }));
    registry = std::make_unique<ToolRegistry>(std::move(tools), [](const QString &) { return true; });
    conversation = store.conversations().createConversation().value_or(0);
    // Comes last, since config() copies `client` and takes the registry's raw pointer as they are
    // now.
    makeRunner();
}

// Gives a fresh set on each call, so a test can alter its copy and build a second runner that
// shares this store, registry and conversation.
AgentRunner::Deps AgentTest::config()
{
    AgentRunner::Deps c;
    c.llm = client;
    c.registry = registry.get();
    c.store = &store;
    // An entry in `policies` wins over the default for the tool's risk. A name the registry
    // doesn't know is denied.
    c.policyOf = [this](const QString &name) {
        if (auto it = policies.find(name); it != policies.end())
            return it->second;
        const Tool *tool = registry->byName(name);
        return tool ? defaultPolicy(tool->risk) : Policy::Deny;
    };
    c.systemPrompt = [](qint64, QString latest) -> QCoro::Task<QString> { co_return QStringLiteral("系统：") + latest; };
    c.imageLoader = [](QString name) -> QCoro::Task<std::optional<QString>> {
        if (name.startsWith(u"missing"))
            co_return std::nullopt;
        co_return QStringLiteral("data:image/png;base64,") + name;
    };
    c.backgroundEpoch = [this] { return epoch; };
    c.consentGiven = [this] { return consent; };
    c.stallSeconds = [this] { return stallSeconds; };
    c.log = [this](const QString &line) { logLines << line; };
    return c;
}

// Points at the current runner, so a later makeRunner() or runner.reset() leaves these deps with a
// dangling pointer; ask for them again after either.
AfterTurnFollowUp::Deps AgentTest::followUpDeps()
{
    AfterTurnFollowUp::Deps deps;
    deps.runner = runner.get();
    deps.store = &store;
    deps.llm = client;
    deps.aiConsent = [this] { return consent; };
    return deps;
}

void AgentTest::makeRunner()
{
    runner = std::make_unique<AgentRunner>(config());
}

QList<AgentEvent> AgentTest::collect(AgentEventStream stream)
{
    // The stream is a by-value parameter, not a capture, so it lives in the coroutine's frame
    // until the loop ends. waitFor() keeps the event loop turning meanwhile, which the network and
    // timers need.
    return QCoro::waitFor([](AgentEventStream s) -> QCoro::Task<QList<AgentEvent>> {
        QList<AgentEvent> events;
        while (auto event = co_await s.next())
            events << *event;
        co_return events;
    }(std::move(stream)));
}

QStringList AgentTest::roles()
{
    QStringList out;
    for (const StoredMessage &m : stored())
        out << m.role;
    return out;
}

// Counts from 0 over all requests the server got in this test, whichever runner or conversation
// sent them.
nlohmann::json AgentTest::requestMessages(int n)
{
    return server.requests().at(n).json()["messages"];
}

QString eventName(const AgentEvent &event)
{
    switch (event.kind) {
    case AgentEvent::Kind::delta: return QStringLiteral("delta");
    case AgentEvent::Kind::toolStarted: return QStringLiteral("toolStarted");
    case AgentEvent::Kind::toolRan: return QStringLiteral("toolRan");
    case AgentEvent::Kind::awaitingApproval: return QStringLiteral("awaitingApproval");
    case AgentEvent::Kind::error: return QStringLiteral("error");
    case AgentEvent::Kind::saved: return QStringLiteral("saved");
    case AgentEvent::Kind::thinking: return QStringLiteral("thinking");
    case AgentEvent::Kind::committed: return QStringLiteral("committed");
    case AgentEvent::Kind::finished: return QStringLiteral("finished");
    case AgentEvent::Kind::unsent: return QStringLiteral("unsent");
    case AgentEvent::Kind::stalled: return QStringLiteral("stalled");
    }
    return {};
}

QStringList eventNames(const QList<AgentEvent> &events)
{
    QStringList names;
    for (const AgentEvent &e : events) {
        // Two deltas in a row give one "delta"; a delta after some other event starts a new entry.
        if (e.kind == AgentEvent::Kind::delta && !names.isEmpty() && names.last() == u"delta")
            continue; // deltas collapse: the service decides how the text is cut
        names << eventName(e);
    }
    return names;
}
