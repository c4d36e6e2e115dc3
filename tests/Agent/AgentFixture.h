#pragma once

#include "AgentRunner.h"
#include "FakeLLMServer.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <map>

// Conversations kept in memory, with the semantics of the record store.
class MemoryAgentStore : public AgentStore
{
public:
    QList<StoredMessage> messages(qint64 conversationId) override;
    std::optional<StoredMessage> message(qint64 id) override;
    qint64 appendMessage(const StoredMessage &message) override;
    void updateMessage(const StoredMessage &message) override;
    void deleteMessage(qint64 id) override;
    void logAction(const ActionLog &entry) override { actions << entry; }
    qint64 createConversation() override;
    void deleteConversation(qint64 id) override;
    QList<qint64> conversationsByUpdate() override;
    std::optional<QString> conversationTitle(qint64 id) override;
    void setConversationTitle(qint64 id, const QString &title) override;

    std::map<qint64, StoredMessage> rows;
    struct Conversation
    {
        QString title;
        qint64 updated = 0;
    };
    std::map<qint64, Conversation> conversations;
    QList<ActionLog> actions;
    qint64 nextMessage = 1;
    qint64 nextConversation = 1;
    qint64 clock = 0;
};

// A runner over the fake model service, an in-memory store and a few test tools.
class AgentTest : public OndravaTest
{
protected:
    AgentTest();

    AgentRunner::Config config();
    void makeRunner();
    // Every event of the stream until the turn ends.
    static QList<AgentEvent> collect(AgentEventStream stream);
    QList<StoredMessage> stored() { return store.messages(conversation); }
    QStringList roles();
    // The messages of the n-th request sent to the service.
    nlohmann::json requestMessages(int n);

    FakeLLMServer server;
    QNetworkAccessManager network;
    std::shared_ptr<OpenAIClient> client;
    MemoryAgentStore store;
    std::unique_ptr<ToolRegistry> registry;
    std::map<QString, Policy> policies;
    std::unique_ptr<AgentRunner> runner;
    qint64 conversation = 0;
    bool consent = true;
    int epoch = 0;
    int toolRuns = 0;
    QStringList logLines;
};

QString eventName(const AgentEvent &event);
QStringList eventNames(const QList<AgentEvent> &events);
