#pragma once

#include "AfterTurnFollowUp.h"
#include "AgentRunner.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <map>

// A runner over the fake model service, an in-memory record store and a few test tools.
class AgentTest : public OndravaTest
{
protected:
    AgentTest();

    AgentRunner::Deps config();
    void makeRunner();
    // A follow-up over this runner, store and service, asking `consent`.
    AfterTurnFollowUp::Deps followUpDeps();
    // Every event of the stream until the turn ends.
    static QList<AgentEvent> collect(AgentEventStream stream);
    QList<StoredMessage> stored() { return store.messages(conversation); }
    QStringList roles();
    // The messages of the n-th request sent to the service.
    nlohmann::json requestMessages(int n);

    FakeLLMServer server;
    QNetworkAccessManager network;
    std::shared_ptr<OpenAIClient> client;
    std::unique_ptr<DataStore> storage = DataStore::inMemory();
    DataStore &store = *storage;
    // The action log, oldest first.
    QList<ActionLog> actions();
    // Every stored message of every conversation.
    int messageCount() { return int(store.all<MessageRecord>().size()); }
    std::unique_ptr<ToolRegistry> registry;
    std::map<QString, Policy> policies;
    std::unique_ptr<AgentRunner> runner;
    qint64 conversation = 0;
    bool consent = true;
    int epoch = 0;
    int toolRuns = 0;
    // Seconds of silence after which the runner tells that the service says nothing; 0: never.
    int stallSeconds = 0;
    QStringList logLines;
};

QString eventName(const AgentEvent &event);
QStringList eventNames(const QList<AgentEvent> &events);
