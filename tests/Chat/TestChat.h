#pragma once

#include "AgentRunner.h"
#include "CardActions.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "DocumentSecretState.h"
#include "FakeLLMServer.h"
#include "OpenAIClient.h"
#include "StandInAuthenticator.h"
#include "TestSettings.h"
#include "TestToasts.h"

#include <QHash>
#include <QNetworkAccessManager>

// Card actions that note each action as "<card id>:<action>" and leave the card as it is; the
// documents behind document cards are the test's.
class TestCardActions : public CardActions
{
public:
    chatcard::ChatCard refresh(const chatcard::ChatCard &card) override { return card; }
    QCoro::Task<CardActionOutcome> run(chatcard::ChatCard card, chatcard::CardAction action) override;
    bool addReminder(const QString &, const Day &) override { return true; }
    std::optional<std::pair<QString, QStringList>> documentSecret(const chatcard::ChatCard &card) override;

    QHash<qint64, DocumentSecret> documents;
    QStringList actions;
};

// The chat view model as the application makes it, over an in-memory record store, a runner
// that streams from the test's local model service, settings with a key for that service and
// test card actions. Rows the test writes go through the conversation core, as a turn's do.
class TestChat
{
public:
    // `server` is started.
    explicit TestChat(FakeLLMServer &server);
    // Over a model service in the process, which the settings place at `base`.
    explicit TestChat(std::shared_ptr<LLMClient> llm, const QString &base = QStringLiteral("http://127.0.0.1:9/v1"));
    ~TestChat();

    // Stores `row` in the open conversation, or in a new one opened for it.
    void append(const ChatMessageRow &row);
    // The same for a stored message as it is, for what a row cannot say (a damaged card).
    void append(StoredMessage message);
    // A conversation of these rows, opened as the history opens one.
    void openConversation(const QList<ChatMessageRow> &rows);
    // The same, stored and not yet opened.
    qint64 storeConversation(const QList<ChatMessageRow> &rows);
    const QList<ChatMessageRow> &rows() const { return vm->messageModel()->messages(); }
    // The requests that reached the model service.
    qsizetype sent() const { return m_server ? m_server->requests().size() : 0; }

    bool consent = true;
    TestToasts toasts;
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    TestSettings settings;
    std::shared_ptr<TestCardActions> cardActions = std::make_shared<TestCardActions>();
    std::shared_ptr<StandInAuthenticator> authenticator = std::make_shared<StandInAuthenticator>();
    // What the document cards handed to the desktop to share.
    QList<QList<QUrl>> shared;
    // Runs of the test's one tool, which asks before it runs.
    int toolRuns = 0;
    std::unique_ptr<ChatViewModel> vm;

private:
    void build(std::shared_ptr<LLMClient> llm, const QString &base);

    FakeLLMServer *m_server = nullptr;
    QNetworkAccessManager m_network;
    std::unique_ptr<ToolRegistry> m_registry;
    std::unique_ptr<AgentRunner> m_runner;
};
