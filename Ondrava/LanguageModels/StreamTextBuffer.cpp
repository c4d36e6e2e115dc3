#include "StreamTextBuffer.h"

#include <cstring>

namespace {

// Valid UTF-8 to UTF-16; the units written.
qsizetype decodeValidUtf8(const char *in, qsizetype bytes, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(in);
    const unsigned char *end = p + bytes;
    char16_t *o = out;
    while (p < end) {
        // Eight ASCII bytes at a time where they come.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int i = 0; i < 8; ++i)
                o[i] = p[i];
            o += 8;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            p += 1;
        } else if (c < 0xE0) {
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const unsigned point = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    return o - out;
}

// A block of 32 KB holds a few thousand deltas; a long text gets a string of its own.
constexpr qsizetype kBlockUnits = 16 * 1024;

} // namespace

char16_t *StreamTextBuffer::room(qsizetype units)
{
    if (units == 0 || units >= kBlockUnits / 4)
        return nullptr;
    // Each text ends in a zero, as every string does.
    if (m_block.isNull() || m_block.size() - m_used < units + 1) {
        // A block no text points into any more is written again from its start.
        if (m_block.isNull() || !m_block.isDetached())
            m_block = QString(kBlockUnits, Qt::Uninitialized);
        m_used = 0;
    }
    return m_block.data_ptr().data() + m_used;
}

QString StreamTextBuffer::take(qsizetype units)
{
    QString::DataPointer &block = m_block.data_ptr();
    char16_t *begin = block.data() + m_used;
    begin[units] = 0;
    m_used += units + 1;
    block.d_ptr()->ref();
    return QString(QString::DataPointer(block.d_ptr(), begin, units));
}

QString StreamTextBuffer::decode(const char *utf8, qsizetype bytes)
{
    // UTF-16 takes at most one unit per byte.
    char16_t *to = room(bytes);
    if (!to)
        return QString::fromUtf8(utf8, bytes);
    return take(decodeValidUtf8(utf8, bytes, to));
}
