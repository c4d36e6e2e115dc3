#pragma once

#include <QString>

// The decoded texts of one stream, written one after another into shared blocks: each text
// is a string pointing into its block, so reading a delta allocates nothing of its own. A
// block lives while any text in it does; a text that is changed copies itself out first,
// as any shared string does.
class StreamTextBuffer
{
public:
    // `utf8` must be valid UTF-8 (the single pass has checked it).
    QString decode(const char *utf8, qsizetype bytes);
    // Room for a text of up to `units` UTF-16 units and its ending zero, for a text decoded in
    // place; null for an empty or long text, which gets a string of its own.
    char16_t *room(qsizetype units);
    // The first `units` of the room given last, as a text; a room not taken holds nothing.
    QString take(qsizetype units);

private:
    QString m_block; // written past `m_used` only, where no text points
    qsizetype m_used = 0;
};
