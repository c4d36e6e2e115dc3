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

    struct Deps
    {
        AgentRunner *runner = nullptr;
        DataStore *store = nullptr;
        std::shared_ptr<LLMClient> llm;
        std::function<bool()> aiConsent;
        // The text with every secret in it masked (the vault's detector); none sends messages
        // to extraction as the chat already sent them.
        std::function<QString(const QString &)> scrubSecrets;
    };

    explicit AfterTurnFollowUp(Deps deps, QObject *parent = nullptr);

    // Follows the runner's finished turns: titles and memories, with consent.
    void afterTurn(qint64 conversationId, const StoredMessage &reply);
    // `reply`, when given, is the conversation's newest row as just stored: it is not read back.
    QCoro::Task<> followUp(qint64 conversationId, std::optional<StoredMessage> reply = std::nullopt);
    // Turns lasting facts of the exchange into memories; failures leave the memories as they were.
    QCoro::Task<> extractMemories(Exchange window);
    // Runs one turn in a new conversation and gives the final reply, or the failure text
    // ("ondrava ask TEXT").
    QCoro::Task<QString> ask(QString text);

    AgentRunner *runner() const { return m_deps.runner; }

private:
    // Every memory's number, text and time, read a page at a time.
    QCoro::Task<QList<MemoryExtraction::Known>> knownMemories();

    Deps m_deps;
};

std::optional<QString> titleFromReply(const QString &text);
bool containsHan(const QString &text);
