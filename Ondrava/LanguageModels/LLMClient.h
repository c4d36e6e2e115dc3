#pragma once

#include "CancelToken.h"
#include "EventChannel.h"
#include "LLMTypes.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace detail {
// The buffer between a stream's producing task and its consumer.
using StreamChannel = EventChannel<StreamEvent>;
} // namespace detail

// A streamed reply. `next` gives the events in order and nothing after the done event;
// it throws the LLMError or CancelledError with which the stream ended. Dropping the
// stream, or `cancel`, stops the request.
class LLMStream
{
public:
    LLMStream(std::shared_ptr<detail::StreamChannel> channel, CancelToken cancel);
    LLMStream(LLMStream &&) = default;
    LLMStream &operator=(LLMStream &&) = default;
    LLMStream(const LLMStream &) = delete;
    LLMStream &operator=(const LLMStream &) = delete;
    ~LLMStream();

    QCoro::Task<std::optional<StreamEvent>> next();
    void cancel();

private:
    std::shared_ptr<detail::StreamChannel> m_channel;
    CancelToken m_cancel;
};

// How the agent and the other callers reach a model service.
class LLMClient
{
public:
    virtual ~LLMClient() = default;
    virtual LLMStream stream(const QList<ChatMessage> &messages, const QList<ToolSpec> &tools) = 0;
    virtual QCoro::Task<ChatMessage> complete(const QList<ChatMessage> &messages, const QList<ToolSpec> &tools,
                                              CancelToken cancel = CancelToken()) = 0;
};
