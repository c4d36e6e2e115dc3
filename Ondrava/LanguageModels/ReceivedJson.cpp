/*
 * Parses JSON strictly first and repairs only text that fails, so well-formed input is not
 * rewritten. The repair makes two passes, first over the bytes and then over the escapes inside
 * strings. Other syntax errors stay in the text, so the second parse still fails on them and gives
 * a discarded value instead of throwing.
 */
#include "ReceivedJson.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Appends `bytes` with each ill-formed sequence replaced; whether anything was.
bool appendDecodable(const unsigned char *p, const unsigned char *end, std::string &out)
{
    bool replaced = false;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            out.push_back(char(c));
            ++p;
            continue;
        }
        int needed = 0;
        // The range allowed for the next byte. Only the second byte's range is ever narrowed: 0xE0
        // needs 0xA0 or more to rule out overlong forms, and 0xED stops at 0x9F, below the
        // surrogates.
        unsigned lower = 0x80;
        unsigned upper = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            needed = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            needed = 2;
            if (c == 0xE0)
                lower = 0xA0;
            else if (c == 0xED)
                upper = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            needed = 3;
            if (c == 0xF0)
                lower = 0x90;
            else if (c == 0xF4)
                upper = 0x8F;
        } else {
            // No lead byte at all: one replacement for it alone.
            out += kReplacement;
            replaced = true;
            ++p;
            continue;
        }
        // The longest start of a valid sequence is one replacement; the byte that broke it
        // is read again as the start of what follows.
        int seen = 0;
        const unsigned char *q = p + 1;
        // For E2 82 41, 82 is taken and 41 ends the loop: one replacement covers the first two
        // bytes, and 41 is then read as "A".
        while (seen < needed && q < end && *q >= lower && *q <= upper) {
            lower = 0x80;
            upper = 0xBF;
            ++seen;
            ++q;
        }
        if (seen == needed) {
            out.append(reinterpret_cast<const char *>(p), size_t(q - p));
        } else {
            out += kReplacement;
            replaced = true;
        }
        p = q;
    }
    return replaced;
}

// Replaces the escapes of unpaired surrogates inside strings; whether any was.
bool repairSurrogateEscapes(std::string &text)
{
    std::string out;
    bool replaced = false;
    bool inString = false;
    const char *begin = text.data();
    const char *end = begin + text.size();
    // Text before this point is already in `out` or replaced; kept stretches are appended whole,
    // at the next replacement or at the end.
    const char *copied = begin;
    for (const char *p = begin; p < end; ++p) {
        if (!inString) {
            inString = *p == '"';
            continue;
        }
        if (*p == '"') {
            inString = false;
            continue;
        }
        if (*p != '\\' || p + 1 >= end)
            continue;
        if (p[1] != 'u') {
            ++p; // the escaped character, a quote or a backslash among them
            continue;
        }
        const int unit = jsonHexQuad(p + 2, end);
        if (unit < 0) {
            ++p;
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A pair is two escapes of six characters, so the length check also keeps p[6] and p[7] in
        // bounds. If the second is no low half, only the first is replaced and the second is
        // judged on its own.
        if (high && end - p >= 12 && p[6] == '\\' && p[7] == 'u') {
            const int next = jsonHexQuad(p + 8, end);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                p += 11; // a pair, kept
                continue;
            }
        }
        if (high || low) {
            out.append(copied, size_t(p - copied));
            out += "\\ufffd";
            copied = p + 6;
            replaced = true;
        }
        // With the loop's own step this passes the six characters of the escape.
        p += 5;
    }
    if (!replaced)
        return false;
    out.append(copied, size_t(end - copied));
    text = std::move(out);
    return true;
}

} // namespace

int jsonHexQuad(const char *at, const char *end)
{
    // Checked before any read, so a text cut inside an escape gives -1. Four digits reach at most
    // 0xFFFF, so a negative result can only mean failure.
    if (end - at < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = at[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::optional<std::string> repairedJsonText(QByteArrayView text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    bool replaced = appendDecodable(p, p + text.size(), out);
    // The call stands left of the || so that it runs even when bytes were already replaced.
    replaced = repairSurrogateEscapes(out) || replaced;
    if (!replaced)
        return std::nullopt;
    return out;
}

nlohmann::json parseReceivedJson(QByteArrayView text)
{
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_discarded())
        return parsed;
    if (const auto repaired = repairedJsonText(text))
        return nlohmann::json::parse(*repaired, nullptr, false);
    return parsed;
}
