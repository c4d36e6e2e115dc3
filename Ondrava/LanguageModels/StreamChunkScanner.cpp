#include "StreamChunk.h"

#include "ReceivedJson.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {



// The inside of a JSON string with its quotes cut off, checked by the same rules as the single
// pass below and written as UTF-16 in the same pass: the units written (at most one per byte),
// or -1 where the bytes are no such inside (a bare quote among them, a broken escape or
// character). `utf8Bytes` gets the length of the decoded text in UTF-8.
qsizetype decodeStringInside(const char *in, const char *end, char16_t *out, qsizetype &utf8Bytes)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    const auto *e = reinterpret_cast<const unsigned char *>(end);
    char16_t *o = out;
    qsizetype saved = 0; // bytes an escape takes beyond what it stands for
    while (p < e) {
        const unsigned c = *p;
        const qsizetype left = e - p;
        auto trail = [&](int i, unsigned low, unsigned high) { return i < left && p[i] >= low && p[i] <= high; };
        if (c >= 0xE1 && c <= 0xEC) { // most Chinese characters
            if (!trail(1, 0x80, 0xBF) || !trail(2, 0x80, 0xBF))
                return -1;
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *o++ = char16_t(c);
            ++p;
            // The printable ASCII after it, other than '"' and '\\', eight bytes at a time
            // (as the scanner's plain run).
            while (e - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                const quint64 quote = word ^ (ones * '"');
                const quint64 backslash = word ^ (ones * '\\');
                if (((word - ones * 0x20) | (quote - ones) | (backslash - ones) | word) & highs)
                    break;
                for (int i = 0; i < 8; ++i)
                    o[i] = p[i];
                o += 8;
                p += 8;
            }
        } else if (c == '\\') {
            if (left < 2)
                return -1;
            switch (p[1]) {
            case '"': *o++ = u'"'; break;
            case '\\': *o++ = u'\\'; break;
            case '/': *o++ = u'/'; break;
            case 'b': *o++ = u'\b'; break;
            case 'f': *o++ = u'\f'; break;
            case 'n': *o++ = u'\n'; break;
            case 'r': *o++ = u'\r'; break;
            case 't': *o++ = u'\t'; break;
            case 'u': {
                const char *at = reinterpret_cast<const char *>(p);
                const int unit = jsonHexQuad(at + 2, end);
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                    return -1;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (left < 12 || p[6] != '\\' || p[7] != 'u')
                        return -1;
                    const int low = jsonHexQuad(at + 8, end);
                    if (low < 0xDC00 || low > 0xDFFF)
                        return -1;
                    *o++ = char16_t(unit);
                    *o++ = char16_t(low);
                    p += 12;
                    saved += 12 - 4;
                    continue;
                }
                *o++ = char16_t(unit);
                p += 6;
                saved += 6 - (unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3);
                continue;
            }
            default: return -1;
            }
            p += 2;
            saved += 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (!trail(1, 0x80, 0xBF))
                return -1;
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c == 0xE0 || c == 0xED || c == 0xEE || c == 0xEF) {
            const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = c == 0xED ? 0x9F : 0xBF;
            if (!trail(1, low, high) || !trail(2, 0x80, 0xBF))
                return -1;
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            const unsigned low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned high = c == 0xF4 ? 0x8F : 0xBF;
            if (!trail(1, low, high) || !trail(2, 0x80, 0xBF) || !trail(3, 0x80, 0xBF))
                return -1;
            const unsigned point = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return -1; // a bare quote or control character, or no UTF-8
        }
    }
    utf8Bytes = (end - in) - saved;
    return o - out;
}

// Whether two short runs of bytes are equal, compared a word at a time in line rather than
// by a library call, which costs more than the comparison itself at these lengths.
inline bool sameBytes(const char *a, const char *b, qsizetype n)
{
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; ++a, ++b, --n) {
        if (*a != *b)
            return false;
    }
    return true;
}

// Walks the payload once, checking it is valid JSON by the same rules as the full parser
// and keeping only the members the stream needs. Any doubt gives up (false), and the full
// parser decides instead.
class StreamChunkScanner
{
public:
    explicit StreamChunkScanner(QByteArrayView bytes, StreamTextBuffer *buffer = nullptr)
        : m_begin(bytes.data()), m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_texts(buffer)
    {
    }

    // The delta alone, when the bytes around it are those of the envelope.
    // `chunk` is empty when called, and holds what was read only when this answers true.
    bool fitted(const StreamEnvelope &envelope, StreamChunk &chunk)
    {
        const qsizetype head = envelope.head.size();
        const qsizetype tail = envelope.tail.size();
        if (head == 0 || m_end - m_begin < head + tail + 2 || !sameBytes(m_begin, envelope.head.constData(), head)
            || std::memcmp(m_end - tail, envelope.tail.constData(), size_t(tail)) != 0)
            return false;
        const char *deltaEnd = m_end - tail;
        m_p = m_begin + head;
        chunk.hasDelta = true;
        if (lone(deltaEnd, "{\"content\":\"", chunk.content, chunk.contentBytes)
            || lone(deltaEnd, "{\"reasoning_content\":\"", chunk.reasoning, chunk.reasoningBytes)
            || loneArguments(deltaEnd, chunk))
            return true;
        return peek('{') && delta(chunk) && m_p == deltaEnd;
    }

    // The whole payload; where its delta is an object in the first choice with no finish
    // reason around it, the bytes around the delta become the envelope.
    bool run(StreamEnvelope *envelope, StreamChunk &chunk)
    {
        if (!run(chunk))
            return false;
        if (envelope && m_deltaEnd && !chunk.finishReason) {
            envelope->head = QByteArray(m_begin, m_deltaBegin - m_begin);
            envelope->tail = QByteArray(m_deltaEnd, m_end - m_deltaEnd);
        }
        return true;
    }

    bool run(StreamChunk &chunk)
    {
        bool sawChoices = false;
        const bool ok = members(0, [&](QByteArrayView key) {
            if (is(key, "choices"))
                return once(sawChoices) && choices(chunk);
            if (is(key, "error"))
                return false; // rare, and its text needs the whole value
            return skip(1);
        });
        return ok && !ws();
    }

private:
    // A delta that is one text member written without spaces, as nearly every delta of a
    // stream is, read in one pass that checks and decodes its text together.
    template<size_t N>
    bool lone(const char *deltaEnd, const char (&opening)[N], QString &out, qsizetype &bytes)
    {
        constexpr qsizetype openingSize = N - 1;
        const char *inside = m_p + openingSize;
        const char *insideEnd = deltaEnd - 2;
        if (insideEnd < inside || !sameBytes(m_p, opening, openingSize) || insideEnd[0] != '"'
            || insideEnd[1] != '}' || !insideText(inside, insideEnd, out, bytes))
            return false;
        m_p = deltaEnd;
        return true;
    }

    // The same for a piece of one call's arguments under a plain index, as services send them
    // while a call streams: the index before the function or after it.
    bool loneArguments(const char *deltaEnd, StreamChunk &chunk)
    {
        static constexpr char indexFirst[] = "{\"tool_calls\":[{\"index\":";
        static constexpr char thenFunction[] = ",\"function\":{\"arguments\":\"";
        static constexpr char thenEnd[] = "\"}}]}";
        static constexpr char functionFirst[] = "{\"tool_calls\":[{\"function\":{\"arguments\":\"";
        static constexpr char thenIndex[] = "\"},\"index\":";
        static constexpr char indexEnd[] = "}]}";
        const char *digits = nullptr;
        const char *digitsEnd = nullptr;
        const char *inside = nullptr;
        const char *insideEnd = nullptr;
        if (startsWith(m_p, deltaEnd, indexFirst)) {
            digits = digitsEnd = m_p + sizeof(indexFirst) - 1;
            while (digitsEnd < deltaEnd && *digitsEnd >= '0' && *digitsEnd <= '9')
                ++digitsEnd;
            inside = digitsEnd + sizeof(thenFunction) - 1;
            insideEnd = deltaEnd - (sizeof(thenEnd) - 1);
            if (insideEnd < inside || !startsWith(digitsEnd, insideEnd, thenFunction)
                || !startsWith(insideEnd, deltaEnd, thenEnd))
                return false;
        } else if (startsWith(m_p, deltaEnd, functionFirst)) {
            inside = m_p + sizeof(functionFirst) - 1;
            digitsEnd = deltaEnd - (sizeof(indexEnd) - 1);
            if (digitsEnd < inside || !startsWith(digitsEnd, deltaEnd, indexEnd))
                return false;
            digits = digitsEnd;
            while (digits > inside && digits[-1] >= '0' && digits[-1] <= '9')
                --digits;
            insideEnd = digits - (sizeof(thenIndex) - 1);
            if (insideEnd < inside || !startsWith(insideEnd, digits, thenIndex))
                return false;
        } else {
            return false;
        }
        // Digits as JSON writes a whole number (no leading zero), few enough to read exactly.
        const qsizetype count = digitsEnd - digits;
        if (count == 0 || count > 18 || (count > 1 && *digits == '0'))
            return false;
        StreamChunk::CallFragment fragment;
        QString arguments;
        if (!insideText(inside, insideEnd, arguments, fragment.argumentBytes))
            return false;
        qint64 index = 0;
        std::from_chars(digits, digitsEnd, index);
        fragment.slot = StreamChunk::CallFragment::Slot::at;
        fragment.index = qint64(double(index)); // as the member-by-member pass places it
        fragment.hasMembers = true;
        fragment.arguments = std::move(arguments);
        chunk.calls.append(std::move(fragment));
        m_p = deltaEnd;
        return true;
    }

    // Whether [at, end) begins with `word`.
    template<size_t N>
    static bool startsWith(const char *at, const char *end, const char (&word)[N])
    {
        return end - at >= qsizetype(N - 1) && sameBytes(at, word, N - 1);
    }

    // The inside of a string, checked and decoded in one pass into the stream's buffer.
    bool insideText(const char *inside, const char *insideEnd, QString &out, qsizetype &bytes)
    {
        const qsizetype most = insideEnd - inside; // a byte gives at most one unit
        char16_t *to = m_texts ? m_texts->room(most) : nullptr;
        if (!to)
            return ownText(inside, insideEnd, out, bytes);
        const qsizetype units = decodeStringInside(inside, insideEnd, to, bytes);
        if (units < 0)
            return false;
        out = m_texts->take(units);
        return true;
    }

    // The same into a string of its own: a long or empty text, or no buffer.
    static Q_NEVER_INLINE bool ownText(const char *inside, const char *insideEnd, QString &out, qsizetype &bytes)
    {
        const qsizetype most = insideEnd - inside;
        QString own;
        if (most > 0)
            own = QString(most, Qt::Uninitialized);
        char16_t *to = most > 0 ? reinterpret_cast<char16_t *>(own.data()) : nullptr;
        const qsizetype units = decodeStringInside(inside, insideEnd, to, bytes);
        if (units < 0)
            return false;
        own.truncate(units);
        out = std::move(own);
        return true;
    }

    struct Text
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
    };

    static constexpr int kMaxDepth = 64;

    // Skips JSON white space; whether anything is left.
    Q_ALWAYS_INLINE bool ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
        return m_p < m_end;
    }
    Q_ALWAYS_INLINE bool peek(char c) { return ws() && *m_p == c; }
    Q_ALWAYS_INLINE bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_p;
        return true;
    }
    template<size_t N>
    static bool is(QByteArrayView key, const char (&word)[N])
    {
        return key.size() == qsizetype(N - 1) && std::memcmp(key.data(), word, N - 1) == 0;
    }

    // A member seen twice keeps its last value in the full parse: left to it.
    static bool once(bool &seen)
    {
        if (seen)
            return false;
        seen = true;
        return true;
    }

    // Members of an object whose keys are compared as written; an escaped key gives up.
    template<typename Member>
    bool members(int depth, Member member)
    {
        if (depth > kMaxDepth || !take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            Text key;
            if (!string(key) || key.escaped || !take(':') || !member(QByteArrayView(key.begin, key.end)))
                return false;
        } while (take(','));
        return take('}');
    }

    bool string(Text &out)
    {
        if (!take('"'))
            return false;
        out.begin = m_p;
        out.escaped = false;
        for (;;) {
            plainRun();
            if (m_p >= m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.end = m_p++;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                out.escaped = true;
                if (!escape())
                    return false;
            } else if (!utf8()) {
                return false;
            }
        }
    }

    // Passes over printable ASCII other than '"' and '\\', eight bytes at a time where it can.
    Q_ALWAYS_INLINE void plainRun()
    {
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = 0x8080808080808080ULL;
        const char *p = m_p;
        while (m_end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            const quint64 quote = word ^ (ones * '"');
            const quint64 backslash = word ^ (ones * '\\');
            // Flags every byte below 0x20, from 0x80, a quote or a backslash; a borrow may also
            // flag bytes above a flagged one, so the lowest flag is always a true one.
            const quint64 stop = ((word - ones * 0x20) | (quote - ones) | (backslash - ones) | word) & highs;
            if (stop) {
                m_p = p + (std::countr_zero(stop) >> 3);
                return;
            }
            p += 8;
        }
        while (p < m_end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++p;
        }
        m_p = p;
    }

    bool escape()
    {
        if (m_end - m_p < 2)
            return false;
        switch (m_p[1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            m_p += 2;
            return true;
        case 'u': {
            const int unit = jsonHexQuad(m_p + 2, m_end);
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return false;
            m_p += 6;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                    return false;
                const int low = jsonHexQuad(m_p + 2, m_end);
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                m_p += 6;
            }
            return true;
        }
        default:
            return false;
        }
    }

    // One UTF-8 sequence, by the ranges of RFC 3629.
    bool utf8()
    {
        const auto *u = reinterpret_cast<const unsigned char *>(m_p);
        const qsizetype left = m_end - m_p;
        auto in = [&](int i, unsigned low, unsigned high) { return i < left && u[i] >= low && u[i] <= high; };
        const unsigned c = u[0];
        int length = 0;
        if (c >= 0xE1 && c <= 0xEC) // most Chinese characters
            length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        else if (c >= 0xC2 && c <= 0xDF)
            length = in(1, 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0)
            length = in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xEE || c == 0xEF)
            length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED)
            length = in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0)
            length = in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4)
            length = in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        m_p += length;
        return length > 0;
    }

    QString decode(const Text &text, qsizetype &bytes)
    {
        if (!text.escaped) {
            bytes = text.end - text.begin;
            return m_texts ? m_texts->decode(text.begin, bytes) : QString::fromUtf8(text.begin, bytes);
        }
        // Escapes decoded straight into the stream's buffer where the text fits a block, else
        // into a string of its own; string() has checked the text, so this cannot fail.
        QString out;
        insideText(text.begin, text.end, out, bytes);
        return out;
    }

    // A number by JSON's grammar that the full parser also reads as a finite value.
    bool number()
    {
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p >= m_end)
            return false;
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
        } else {
            return false;
        }
        bool whole = true;
        auto digits = [&] {
            const char *first = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > first;
        };
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            whole = false;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            whole = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        if (whole)
            return m_p - start <= 300; // far inside the range of a double
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        return error == std::errc() && end == m_p && std::isfinite(value);
    }

    // A plain integer, as the full parse would place it; anything else gives up.
    bool integer(qint64 &value)
    {
        if (!ws())
            return false;
        const char *start = m_p;
        if (!number() || m_p - start > 18)
            return false;
        const auto [end, error] = std::from_chars(start, m_p, value);
        if (error != std::errc() || end != m_p)
            return false; // a fraction or an exponent
        value = qint64(double(value));
        return true;
    }

    bool literal(const char *word, int length)
    {
        if (m_end - m_p < length || QByteArrayView(m_p, length) != QByteArrayView(word, length))
            return false;
        m_p += length;
        return true;
    }

    bool skip(int depth)
    {
        if (!ws() || depth > kMaxDepth)
            return false;
        switch (*m_p) {
        case '"': {
            Text text;
            return string(text);
        }
        case '{': {
            ++m_p;
            if (take('}'))
                return true;
            do {
                Text key;
                if (!string(key) || !take(':') || !skip(depth + 1))
                    return false;
            } while (take(','));
            return take('}');
        }
        case '[': {
            ++m_p;
            if (take(']'))
                return true;
            do {
                if (!skip(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        case 't': return literal("true", 4);
        case 'f': return literal("false", 5);
        case 'n': return literal("null", 4);
        default: return number();
        }
    }

    // Only the first choice counts; the others are checked and passed over.
    bool choices(StreamChunk &chunk)
    {
        if (!peek('['))
            return skip(2);
        ++m_p;
        if (take(']'))
            return true;
        bool first = true;
        do {
            if (first && peek('{')) {
                if (!choice(chunk))
                    return false;
            } else if (!skip(3)) {
                return false;
            }
            first = false;
        } while (take(','));
        return take(']');
    }

    bool choice(StreamChunk &chunk)
    {
        bool sawFinish = false;
        bool sawDelta = false;
        return members(3, [&](QByteArrayView key) {
            if (is(key, "finish_reason")) {
                if (!once(sawFinish))
                    return false;
                if (!peek('"'))
                    return skip(4);
                Text text;
                if (!string(text))
                    return false;
                qsizetype bytes = 0;
                chunk.finishReason = decode(text, bytes);
                return true;
            }
            if (is(key, "delta")) {
                if (!once(sawDelta))
                    return false;
                if (!peek('{'))
                    return skip(4);
                chunk.hasDelta = true;
                const char *begin = m_p;
                if (!delta(chunk))
                    return false;
                if (!sawFinish) {
                    m_deltaBegin = begin;
                    m_deltaEnd = m_p;
                }
                return true;
            }
            return skip(4);
        });
    }

    // A string member's text; false only when the value is not valid.
    bool text(std::optional<QString> &out, qsizetype &bytes)
    {
        if (!peek('"'))
            return skip(6);
        Text text;
        if (!string(text))
            return false;
        out = decode(text, bytes);
        return true;
    }

    bool delta(StreamChunk &chunk)
    {
        bool sawReasoning = false;
        bool sawContent = false;
        bool sawCalls = false;
        return members(4, [&](QByteArrayView key) {
            if (is(key, "reasoning_content") || is(key, "content")) {
                const bool reasoning = is(key, "reasoning_content");
                if (!once(reasoning ? sawReasoning : sawContent))
                    return false;
                if (!peek('"'))
                    return skip(6);
                Text value;
                if (!string(value))
                    return false;
                (reasoning ? chunk.reasoning : chunk.content) =
                    decode(value, reasoning ? chunk.reasoningBytes : chunk.contentBytes);
                return true;
            }
            if (is(key, "tool_calls")) {
                if (!once(sawCalls))
                    return false;
                if (!peek('['))
                    return skip(5);
                ++m_p;
                if (take(']'))
                    return true;
                do {
                    StreamChunk::CallFragment fragment;
                    if (!peek('{') || !call(fragment)) // an element that is no object: left to the full parse
                        return false;
                    chunk.calls.append(std::move(fragment));
                } while (take(','));
                return take(']');
            }
            return skip(5);
        });
    }

    bool call(StreamChunk::CallFragment &fragment)
    {
        bool sawIndex = false;
        bool sawId = false;
        bool sawFunction = false;
        return members(6, [&](QByteArrayView key) {
            fragment.hasMembers = true;
            if (is(key, "index")) {
                if (!once(sawIndex) || !integer(fragment.index))
                    return false;
                fragment.slot = StreamChunk::CallFragment::Slot::at;
                return true;
            }
            if (is(key, "id")) {
                if (!once(sawId))
                    return false;
                std::optional<QString> id;
                qsizetype bytes = 0;
                if (!text(id, bytes))
                    return false;
                if (id && !id->isEmpty())
                    fragment.id = *id;
                return true;
            }
            if (is(key, "function")) {
                if (!once(sawFunction))
                    return false;
                return peek('{') ? function(fragment) : skip(7);
            }
            return skip(7);
        });
    }

    bool function(StreamChunk::CallFragment &fragment)
    {
        bool sawName = false;
        bool sawArguments = false;
        return members(7, [&](QByteArrayView key) {
            if (is(key, "name")) {
                if (!once(sawName))
                    return false;
                std::optional<QString> name;
                qsizetype bytes = 0;
                if (!text(name, bytes))
                    return false;
                if (name && !name->isEmpty())
                    fragment.name = *name;
                return true;
            }
            if (is(key, "arguments")) {
                if (!once(sawArguments))
                    return false;
                return text(fragment.arguments, fragment.argumentBytes);
            }
            return skip(8);
        });
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const char *m_deltaBegin = nullptr; // the first choice's delta object, with no finish reason before it
    const char *m_deltaEnd = nullptr;
    StreamTextBuffer *m_texts = nullptr;
};

} // namespace

bool scanStreamChunk(QByteArrayView payload, StreamChunk &chunk, StreamEnvelope *envelope, StreamTextBuffer *buffer)
{
    chunk.clear();
    if (envelope) {
        if (StreamChunkScanner(payload, buffer).fitted(*envelope, chunk))
            return true;
        chunk.clear();
    }
    if (StreamChunkScanner(payload, buffer).run(envelope, chunk))
        return true;
    chunk.clear();
    return false;
}

std::optional<StreamChunk> scanStreamChunk(QByteArrayView payload, StreamEnvelope *envelope, StreamTextBuffer *buffer)
{
    StreamChunk chunk;
    if (!scanStreamChunk(payload, chunk, envelope, buffer))
        return std::nullopt;
    return chunk;
}
