#pragma once

#include "LLMError.h"
#include "LLMTypes.h"
#include "StreamChunk.h"

#include <QByteArrayView>
#include <QList>
#include <QVarLengthArray>

#include <map>
#include <optional>

// Turns the server-sent-event lines of a streamed chat completion into events and,
// at the end, into the one finished assistant message.
class SSEAccumulator
{
public:
    // Bounds on what a service may stream: a reply past them fails with a server error
    // instead of growing without end.
    struct Limits
    {
        qsizetype maxLineBytes = 4 * 1024 * 1024;
        qsizetype maxReplyBytes = 32 * 1024 * 1024; // text, reasoning and arguments together
        int maxToolCalls = 128;
        qint64 maxToolCallIndex = 1023; // fragments under a higher or a negative index are dropped
    };

    // A text that grows by many short fragments: kept in chunks of a fixed size and joined
    // once when read. One string grown with room to spare was copied at each growth, and each
    // growth touched fresh memory.
    class Pieces
    {
    public:
        void append(const QString &piece);
        bool isEmpty() const { return m_size == 0; }
        const QString &joined() const;

    private:
        QList<QString> m_chunks;
        qsizetype m_size = 0;
        mutable QString m_joined;
        mutable qsizetype m_joinedSize = 0;
    };

    struct Partial
    {
        QString id;
        QString name;
        Pieces args;
    };

    SSEAccumulator() = default;
    explicit SSEAccumulator(const Limits &limits) : m_limits(limits) {}

    // A line gives at most a reasoning and a text event: kept inline, with no allocation per line.
    using Events = QVarLengthArray<StreamEvent, 2>;

    // One line of the reply; gives its text and reasoning events. Throws LLMError.
    Events feed(QByteArrayView line);
    Events feed(const QString &line) { return feed(QByteArrayView(line.toUtf8())); }
    // The done event with everything that arrived.
    StreamEvent finish() const;

    const QString &text() const { return m_text.joined(); }
    const QString &reasoning() const { return m_reasoning.joined(); }
    const std::map<qint64, Partial> &calls() const { return m_calls; }
    const std::optional<QString> &finishReason() const { return m_finish; }
    bool done() const { return m_done; }
    const Limits &limits() const { return m_limits; }

private:
    void grow(qsizetype bytes);

    Limits m_limits;
    StreamEnvelope m_envelope; // around the deltas of this stream
    StreamTextBuffer m_texts;  // what the deltas say, in shared blocks
    StreamChunk m_chunk;       // the line being read
    Pieces m_text;
    Pieces m_reasoning;
    std::map<qint64, Partial> m_calls;
    std::optional<QString> m_finish;
    bool m_done = false;
    qsizetype m_replyBytes = 0;
};

// Forwarders kept for callers of the model layer: JSON::extractObject and JSON::parseArguments.
std::optional<JSONObject> extractJSONObject(const QString &text);
JSONObject parseArguments(const QString &text);
