#pragma once

#include "LLMClient.h"

// A model service in the process: each reply streams the deltas the benchmark pushes, as fast
// as it pushes them, and ends when the benchmark ends it.
class BenchLanguageModel : public LLMClient
{
public:
    LLMStream stream(const QList<ChatMessage> &, const QList<ToolSpec> &) override
    {
        m_channel = std::make_shared<detail::StreamChannel>();
        m_text.clear();
        ++requests;
        return LLMStream(m_channel, CancelToken());
    }
    QCoro::Task<ChatMessage> complete(const QList<ChatMessage> &, const QList<ToolSpec> &, CancelToken) override
    {
        co_return ChatMessage::assistant(QString());
    }

    // A reply was asked for and is not ended yet.
    bool streaming() const { return m_channel && !m_channel->closed(); }
    void push(const QString &delta)
    {
        m_text += delta;
        m_channel->push(StreamEvent::text(delta));
    }
    void end()
    {
        m_channel->push(StreamEvent::done(ChatMessage::assistant(m_text), QStringLiteral("stop")));
        m_channel->close();
    }

    int requests = 0;

private:
    std::shared_ptr<detail::StreamChannel> m_channel;
    QString m_text;
};
