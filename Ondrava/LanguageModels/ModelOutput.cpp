#include "SSEAccumulator.h"

#include <vector>

namespace {

bool isBlankOtherThanLineBreak(QChar c)
{
    if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029))
        return false;
    return c.isSpace();
}

bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (!isBlankOtherThanLineBreak(c))
            return false;
    }
    return true;
}

constexpr qint32 kUnknown = -2;
constexpr qint32 kNoClose = -1;

// Closing braces of every "{", found by walks that share what earlier walks learnt: a walk
// that meets a "{" whose span is known jumps over it, so long output is not rescanned for
// each opening brace. `budget` bounds the total work on hostile input.
class BraceMatcher
{
public:
    BraceMatcher(const QByteArray &bytes, qint64 &budget)
        : m_bytes(bytes), m_match(size_t(bytes.size()), kUnknown), m_budget(budget)
    {
    }

    // The closing brace of the "{" at `start`, kNoClose when there is none, kUnknown when out of budget.
    qint32 closing(qint32 start)
    {
        if (m_match[size_t(start)] == kUnknown)
            walk(start);
        return m_match[size_t(start)];
    }

private:
    void walk(qint32 start)
    {
        std::vector<qint32> open;
        bool inString = false;
        bool escape = false;
        const qint32 n = qint32(m_bytes.size());
        for (qint32 i = start; i < n; ++i) {
            if (--m_budget < 0)
                return;
            const char c = m_bytes[i];
            if (inString) {
                if (escape)
                    escape = false;
                else if (c == '\\')
                    escape = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '{') {
                const qint32 known = i == start ? kUnknown : m_match[size_t(i)];
                if (known >= 0) {
                    i = known; // the same walk from here closes there, at this depth
                } else if (known == kNoClose) {
                    break;
                } else {
                    open.push_back(i);
                }
            } else if (c == '}') {
                if (open.empty())
                    continue; // unreachable: the walk ends when its own brace closes
                m_match[size_t(open.back())] = i;
                open.pop_back();
                if (open.empty())
                    return;
            }
        }
        for (qint32 s : open)
            m_match[size_t(s)] = kNoClose;
    }

    const QByteArray &m_bytes;
    std::vector<qint32> m_match;
    qint64 &m_budget;
};

std::optional<JSONObject> parseObject(QByteArrayView bytes)
{
    const auto value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    auto converted = JSON::fromNlohmann(value);
    if (!converted || !converted->isObject())
        return std::nullopt;
    return converted->objectValue();
}

} // namespace

std::optional<JSONObject> extractJSONObject(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (auto whole = parseObject(QByteArray(text.trimmed().toUtf8())))
        return whole;
    if (bytes.size() >= std::numeric_limits<qint32>::max())
        return std::nullopt;

    // Braces, quotes and backslashes are ASCII, which never occurs inside a UTF-8 sequence.
    qint64 budget = 8 * qint64(bytes.size()) + (1 << 20);
    BraceMatcher matcher(bytes, budget);
    for (qint32 start = qint32(bytes.indexOf('{')); start >= 0; start = qint32(bytes.indexOf('{', start + 1))) {
        const qint32 close = matcher.closing(start);
        if (budget < 0)
            return std::nullopt;
        if (close < 0)
            continue;
        const qint32 length = close - start + 1;
        budget -= length;
        if (budget < 0)
            return std::nullopt;
        if (auto object = parseObject(QByteArrayView(bytes).sliced(start, length)))
            return object;
    }
    return std::nullopt;
}

JSONObject parseArguments(const QString &text)
{
    if (isBlank(text))
        return {};
    return extractJSONObject(text).value_or(JSONObject());
}
