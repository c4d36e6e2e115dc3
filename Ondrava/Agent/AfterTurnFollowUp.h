#pragma once

#include "AgentRunner.h"
#include "MemoryExtraction.h"
#include "TurnRecords.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Background work after each finished turn, and a whole turn for callers outside the chat.
class AfterTurnFollowUp : public QObject
{
    Q_OBJECT
public:
    using Exchange = QList<std::pair<QString, QString>>; // role, content

    AfterTurnFollowUp(AgentRunner *runner, DataStore *store, std::shared_ptr<LLMClient> llm, std::function<bool()> aiConsent,
                QObject *parent = nullptr);

    // The vault's secret detector: the text with every secret it finds masked. Until it is
    // set, messages go to extraction as the chat already sent them.
    std::function<QString(const QString &)> scrubSecrets;

    // Follows the runner's finished turns: titles and memories, with consent.
    void afterTurn(qint64 conversationId);
    QCoro::Task<> followUp(qint64 conversationId);
    // Turns lasting facts of the exchange into memories; failures leave the memories as they were.
    QCoro::Task<> extractMemories(Exchange window);
    // Runs one turn in a new conversation and gives the final reply, or the failure text
    // ("ondrava ask TEXT").
    QCoro::Task<QString> ask(QString text);

    AgentRunner *runner() const { return m_runner; }

private:
    // Every memory's number, text and time, read a page at a time.
    QCoro::Task<QList<MemoryExtraction::Known>> knownMemories();

    AgentRunner *m_runner;
    DataStore *m_store;
    std::shared_ptr<LLMClient> m_llm;
    std::function<bool()> m_aiConsent;
};

std::optional<QString> titleFromReply(const QString &text);
bool containsHan(const QString &text);
