#include "LLMClient.h"

#include "SignalAwait.h"

void detail::StreamChannel::push(StreamEvent event)
{
    if (closed)
        return;
    events.push_back(std::move(event));
    emit changed();
}

void detail::StreamChannel::close(std::exception_ptr e)
{
    if (closed)
        return;
    closed = true;
    error = e;
    emit changed();
}

LLMStream::LLMStream(std::shared_ptr<detail::StreamChannel> channel, CancelToken cancel)
    : m_channel(std::move(channel)), m_cancel(std::move(cancel))
{
}

LLMStream::~LLMStream()
{
    if (m_channel)
        m_cancel.cancel();
}

void LLMStream::cancel()
{
    m_cancel.cancel();
}

QCoro::Task<std::optional<StreamEvent>> LLMStream::next()
{
    auto channel = m_channel; // stays alive while this call waits
    for (;;) {
        if (!channel->events.empty()) {
            StreamEvent event = std::move(channel->events.front());
            channel->events.pop_front();
            co_return event;
        }
        if (channel->closed) {
            if (channel->error)
                std::rethrow_exception(channel->error);
            co_return std::nullopt;
        }
        co_await nextSignal(channel.get(), &detail::StreamChannel::changed);
    }
}
