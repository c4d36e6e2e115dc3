// A streamed chat completion: server-sent-event lines through the accumulator, then the
// finished message.
#include "FuzzInput.h"
#include "SSEAccumulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    SSEAccumulator::Limits limits;
    limits.maxReplyBytes = 1024 * 1024;
    SSEAccumulator accumulator(limits);
    try {
        for (const QByteArray &line : bytes.split('\n')) {
            accumulator.feed(QByteArrayView(line));
            if (accumulator.done())
                break;
        }
        accumulator.finish();
    } catch (const LLMError &) {
    }
    return 0;
}
