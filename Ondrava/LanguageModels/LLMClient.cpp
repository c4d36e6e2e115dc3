/*
 * Hands a consumer the events of one streamed reply from a shared channel and cancels the request
 * when the stream goes away.
 */
#include "LLMClient.h"

LLMStream::LLMStream(std::shared_ptr<detail::StreamChannel> channel, CancelToken cancel)
    : m_channel(std::move(channel)), m_cancel(std::move(cancel))
{
}

LLMStream::~LLMStream()
{
    // Moving a stream empties its channel pointer, so destroying the moved-from object doesn't
    // cancel the request its successor reads.
    if (m_channel)
        m_cancel.cancel();
}

void LLMStream::cancel()
{
    m_cancel.cancel();
}

QCoro::Task<std::optional<StreamEvent>> LLMStream::next()
{
    return detail::StreamChannel::next(m_channel);
}
