/*
 * Builds a whole chat for tests: saved settings, one write tool, the agent runner and the view
 * model, all over one store. The model is either an OpenAI client aimed at the fake server or one
 * passed in, and both constructors end in build. The callbacks read and write fields of this
 * object, so a test can switch consent or count tool runs while the chat is in use.
 */
#include "TestChat.h"

#include "ChatCardFormat.h"
#include "TurnRecords.h"

QCoro::Task<CardActionOutcome> TestCardActions::run(chatcard::ChatCard card, chatcard::CardAction action)
{
    // Logged as id:action, with 0 for a card that has no id. The card goes back unchanged as the
    // outcome.
    actions << QStringLiteral("%1:%2").arg(card.id.value_or(0)).arg(chatcard::rawValue(action));
    co_return card;
}

std::optional<std::pair<QString, QStringList>> TestCardActions::documentSecret(const chatcard::ChatCard &card)
{
    // A card without an id takes the same way out as one whose id has no document.
    const auto found = card.id ? documents.constFind(*card.id) : documents.constEnd();
    if (found == documents.constEnd())
        return std::nullopt;
    return std::pair{found->number, found->images};
}

TestChat::TestChat(FakeLLMServer &server) : m_server(&server)
{
    const LLMConfig llm{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("本地测试服务")};
    build(std::make_shared<OpenAIClient>(&m_network, OpenAIClient::fixedConfig(llm)), server.baseURL());
}

TestChat::TestChat(std::shared_ptr<LLMClient> llm, const QString &base)
{
    build(std::move(llm), base);
}

void TestChat::build(std::shared_ptr<LLMClient> llm, const QString &base)
{
    // The id returned here ties the key, the model and the active choice to the same service.
    const QString service = settings.settings.addCustom(QStringLiteral("本地测试服务"), base);
    settings.settings.saveProvider(service, QStringLiteral("sk-test"));
    settings.settings.saveModel(service, QStringLiteral("test-model"));
    settings.settings.setActiveProvider(service);

    ToolList tools;
    Tool reminder;
    reminder.name = QStringLiteral("create_reminder");
    reminder.titleFn = [] { return QStringLiteral("创建提醒"); };
    reminder.risk = Risk::Write;
    reminder.parameters = objectSchema();
    // Captures this to count its runs, so the object must not move once built.
    reminder.runFn = [this](JSONObject, ToolContext) -> QCoro::Task<QString> {
        ++toolRuns;
        co_return QStringLiteral("已创建");
    };
    tools.push_back(std::move(reminder));
    m_registry = std::make_unique<ToolRegistry>(std::move(tools), [](const QString &) { return true; });

    AgentRunner::Deps turns;
    turns.llm = std::move(llm);
    turns.registry = m_registry.get();
    turns.store = store.get();
    turns.policyOf = [](const QString &) { return Policy::Ask; };
    turns.systemPrompt = [](qint64, QString) -> QCoro::Task<QString> { co_return QString(); };
    // Puts the image's name where its data would be, so a request shows which image was loaded:
    // "a" becomes "data:image/png;base64,a".
    turns.imageLoader = [](QString name) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("data:image/png;base64,") + name;
    };
    turns.consentGiven = [this] { return consent; };
    m_runner = std::make_unique<AgentRunner>(turns);

    ChatDeps deps;
    deps.runner = m_runner.get();
    deps.store = store.get();
    deps.settings = &settings.settings;
    deps.preferences = &settings.preferences;
    deps.aiConsent = [this] { return consent; };
    // Writes the flag that the runner and the view model both read, so consent given in the chat
    // also reaches the runner.
    deps.setAiConsent = [this](bool given) { consent = given; };
    deps.toasts = &toasts;
    deps.cardActions = cardActions;
    deps.owner = authenticator;
    vm = std::make_unique<ChatViewModel>(deps);
    vm->docSecrets()->setShare([this](const QList<QUrl> &files) { shared << files; });
}

TestChat::~TestChat()
{
    // Destroyed first because it was given plain pointers to the runner, the store, the settings
    // and the toasts, which must outlive it.
    vm.reset();
}

namespace {

// Turns a display row into a stored one. The conversation is passed separately, a card is saved as
// its JSON text, and the time is that of the call.
StoredMessage storedRow(const ChatMessageRow &row, qint64 conversation)
{
    StoredMessage message;
    message.conversationId = conversation;
    message.role = row.role;
    message.content = row.content;
    setMessageImages(message, row.imageNames);
    message.error = row.error;
    message.toolName = row.toolName;
    message.toolTitle = row.toolTitle;
    message.toolArgs = row.toolArgs;
    message.toolStatus = row.toolStatus;
    if (row.card)
        message.cardJSON = row.card->jsonText();
    message.createdAt = QDateTime::currentDateTime();
    return message;
}

} // namespace

void TestChat::append(const ChatMessageRow &row)
{
    // The 0 is only a filler; the overload below sets the real conversation.
    append(storedRow(row, 0));
}

void TestChat::append(StoredMessage message)
{
    // The first append opens a new conversation, and later ones go to whichever is open. The
    // message's own conversation id is overwritten either way.
    if (!vm->conversationId())
        vm->open(*store->conversations().createConversation());
    message.conversationId = *vm->conversationId();
    store->conversations().keep(message);
}

void TestChat::openConversation(const QList<ChatMessageRow> &rows)
{
    // All rows are stored before the conversation is opened, so the view model finds them
    // complete.
    vm->open(storeConversation(rows));
}

// Stores the rows in list order without opening the conversation, and returns its id so a test can
// open it later.
qint64 TestChat::storeConversation(const QList<ChatMessageRow> &rows)
{
    const qint64 conversation = *store->conversations().createConversation();
    for (const ChatMessageRow &row : rows)
        store->conversations().keep(storedRow(row, conversation));
    return conversation;
}
