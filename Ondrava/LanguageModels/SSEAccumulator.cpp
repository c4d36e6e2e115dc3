#include "SSEAccumulator.h"

#include "StreamChunk.h"

#include <algorithm>
#include <cstring>

namespace {

QByteArrayView trimmed(QByteArrayView line)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

} // namespace

void SSEAccumulator::Pieces::append(const QString &piece)
{
    constexpr qsizetype kChunkUnits = 16 * 1024;
    if (piece.isEmpty())
        return;
    if (m_chunks.isEmpty() || m_chunks.back().capacity() - m_chunks.back().size() < piece.size()) {
        // A fragment is never taken over as a chunk: it may point into a block it shares.
        QString chunk;
        chunk.reserve(std::max(kChunkUnits, piece.size()));
        m_chunks.append(chunk);
    }
    // Written into the room reserved above, past the checks of a general append.
    QString::DataPointer &chunk = m_chunks.back().data_ptr();
    const auto *units = reinterpret_cast<const char16_t *>(piece.constData());
    chunk->copyAppend(units, units + piece.size());
    chunk.data()[chunk.size] = 0; // ends in a zero, as every string does
    m_size += piece.size();
}

const QString &SSEAccumulator::Pieces::joined() const
{
    if (m_joinedSize == m_size)
        return m_joined;
    QString all;
    all.reserve(m_size);
    for (const QString &chunk : m_chunks)
        all.append(chunk);
    m_joined = all;
    m_joinedSize = m_size;
    return m_joined;
}

void SSEAccumulator::grow(qsizetype bytes)
{
    m_replyBytes += bytes;
    if (m_replyBytes > m_limits.maxReplyBytes)
        throw LLMError(LLMError::Kind::server, QStringLiteral("reply too large"));
}

SSEAccumulator::Events SSEAccumulator::feed(QByteArrayView rawLine)
{
    // One list returned from every path, so it is built where the caller keeps it: moving a
    // list that holds its events inline moves each event.
    Events events;
    if (rawLine.size() > m_limits.maxLineBytes)
        throw LLMError(LLMError::Kind::server, QStringLiteral("stream line too long"));
    const QByteArrayView line = trimmed(rawLine);
    if (line.size() < 5 || std::memcmp(line.data(), "data:", 5) != 0) // compared in line, not by a call
        return events;
    QByteArrayView payload = line.sliced(5);
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);
    if (payload == "[DONE]") {
        m_done = true;
        return events;
    }

    // Nearly every line takes the single pass; the rest get the full parse. One chunk serves
    // every line, so a line allocates nothing of its own.
    StreamChunk *chunk = &m_chunk;
    if (!scanStreamChunk(payload, m_chunk, &m_envelope, &m_texts))
        m_chunk = parseStreamChunk(payload);

    if (chunk->finishReason)
        m_finish = chunk->finishReason;
    if (!chunk->hasDelta)
        return events;
    // The chunk's texts move into the events (the next line clears the chunk anyway), each
    // event made in its place: one made aside and moved in was moved and destroyed whole.
    const auto event = [&events](StreamEvent::Kind kind, QString &fragment) {
        StreamEvent &made = events.emplace_back();
        made.kind = kind;
        made.fragment.swap(fragment);
    };
    if (!chunk->reasoning.isEmpty()) {
        grow(chunk->reasoningBytes);
        m_reasoning.append(chunk->reasoning);
        event(StreamEvent::Kind::reasoning, chunk->reasoning);
    }
    if (!chunk->content.isEmpty()) {
        grow(chunk->contentBytes);
        m_text.append(chunk->content);
        event(StreamEvent::Kind::text, chunk->content);
    }
    for (const auto &fragment : chunk->calls) {
        qint64 index = 0;
        switch (fragment.slot) {
        case StreamChunk::CallFragment::Slot::next: index = qint64(m_calls.size()); break;
        case StreamChunk::CallFragment::Slot::at: index = fragment.index; break;
        case StreamChunk::CallFragment::Slot::dropped: continue;
        }
        if (index < 0 || index > m_limits.maxToolCallIndex)
            continue;
        auto it = m_calls.find(index);
        if (it == m_calls.end()) {
            if (int(m_calls.size()) >= m_limits.maxToolCalls)
                throw LLMError::withCause(LLMError::Kind::server, LLMError::Cause::tooManyToolCalls,
                                          QStringLiteral("too many tool calls"), QString());
            it = m_calls.emplace(index, Partial{}).first;
        }
        if (!fragment.hasMembers)
            continue;
        Partial &partial = it->second;
        if (!fragment.id.isEmpty())
            partial.id = fragment.id;
        if (!fragment.name.isEmpty())
            partial.name = fragment.name;
        if (fragment.arguments) {
            grow(fragment.argumentBytes);
            partial.args.append(*fragment.arguments);
        }
    }
    return events;
}

StreamEvent SSEAccumulator::finish() const
{
    QList<ToolCall> calls;
    for (const auto &[index, partial] : m_calls) {
        if (partial.name.isEmpty())
            continue;
        ToolCall call;
        call.id = partial.id.isEmpty() ? QStringLiteral("call_%1").arg(index) : partial.id;
        call.type = QStringLiteral("function");
        call.function.name = partial.name;
        bool blank = true;
        const QString &args = partial.args.joined();
        for (QChar c : args) {
            if (!c.isSpace() || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85)
                || c == QChar(0x2028) || c == QChar(0x2029)) {
                blank = false;
                break;
            }
        }
        call.function.arguments = blank ? QStringLiteral("{}") : args;
        calls.append(call);
    }
    const auto message = ChatMessage::assistant(m_text.joined(), calls.isEmpty() ? std::nullopt : std::optional(calls),
                                                m_reasoning.isEmpty() ? std::nullopt : std::optional(m_reasoning.joined()));
    return StreamEvent::done(message, m_finish);
}
