#pragma once

#include "StreamTextBuffer.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// What one `data:` payload of a streamed chat completion says, before the accumulator
// applies it. Byte counts are of the decoded UTF-8 text: the reply limit counts those.
struct StreamChunk
{
    struct CallFragment
    {
        // Where the fragment goes: the next free position when the element names none it
        // can use, the named position, or nowhere when that position is beyond any number.
        enum class Slot { next, at, dropped };
        Slot slot = Slot::next;
        qint64 index = 0;
        bool hasMembers = false; // an object with at least one member
        QString id;              // empty: keeps what arrived before
        QString name;            // empty: keeps what arrived before
        std::optional<QString> arguments;
        qsizetype argumentBytes = 0;

        bool operator==(const CallFragment &) const = default;
    };

    std::optional<QString> finishReason;
    bool hasDelta = false;
    QString reasoning;
    qsizetype reasoningBytes = 0;
    QString content;
    qsizetype contentBytes = 0;
    QList<CallFragment> calls;

    bool operator==(const StreamChunk &) const = default;
    // Empty again, keeping the room its lists had.
    void clear();
};

// What surrounds the delta in the payloads of one stream: a service repeats the same id,
// model and choice members around every delta. A payload whose bytes before and after its
// delta equal those of one already read is read as that one was, and only its delta is read.
struct StreamEnvelope
{
    QByteArray head; // up to and with `"delta":`
    QByteArray tail; // after the delta object, to the end
};

// The payload read by a single pass over its bytes, for the shapes services send in
// practice. None when the payload is anything else (an error object, invalid JSON, a
// repeated member, an index that is not a plain integer, …): parseStreamChunk reads those.
// With an envelope, a payload it fits is read by its delta alone, and a payload read whole
// leaves its own envelope there. With a buffer, the texts are decoded into it.
std::optional<StreamChunk> scanStreamChunk(QByteArrayView payload, StreamEnvelope *envelope = nullptr,
                                           StreamTextBuffer *buffer = nullptr);
// The same into a chunk kept from line to line; false (and `chunk` empty) where the above gives none.
bool scanStreamChunk(QByteArrayView payload, StreamChunk &chunk, StreamEnvelope *envelope, StreamTextBuffer *buffer);

// Deepest arrays and objects a payload or a whole reply may nest: the envelope of a delta
// nests six deep, and a full parse of a line of a million brackets took seconds and hundreds
// of megabytes.
constexpr int maxStreamNesting = 64;
// Whether the JSON text nests its arrays and objects at most `limit` deep (strings skipped,
// nothing else checked), in one pass without allocating.
bool jsonNestingWithin(QByteArrayView text, int limit = maxStreamNesting);

// The payload read through a full JSON parse. Throws LLMError for an error object and for
// a payload nested deeper than `maxStreamNesting`.
StreamChunk parseStreamChunk(QByteArrayView payload);
