/*
 * Turns text into JSON values and back, and reads typed arguments out of JSON objects. Parsing
 * runs the text through nlohmann and then convert, which rebuilds the tree; encoding goes the
 * other way through toNlohmann. When an object is buried in other text, extractObject asks
 * BraceMatcher for candidate spans and parses them in order until one works, with both drawing on
 * one work budget. The arg functions fetch a member with lookup and coerce it, giving an empty
 * result for a missing or unsuitable value, which requireArg turns into a ToolError.
 */
#include "JSON.h"

#include "HorizontalSpace.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <vector>

namespace {

// Model output is outside input: deeper nesting than any schema needs is refused.
constexpr int kMaxDepth = 200;

// Gives arrayValue() something to refer to when the value is no array; being static, the reference
// never dangles.
const JSONArray &emptyArray()
{
    static const JSONArray empty;
    return empty;
}

const JSONObject &emptyObject()
{
    static const JSONObject empty;
    return empty;
}

std::optional<JSON> convert(const nlohmann::json &value, int depth)
{
    // The root is depth 0, so 201 nested arrays pass and 202 fail. A single element that is too
    // deep refuses the whole document, since each level passes the failure up.
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return JSON::null();
    case nlohmann::json::value_t::boolean:
        return JSON::boolean(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        // Numbers are all held as double, so integers beyond 2^53 are rounded: 9007199254740993
        // becomes 9007199254740992.
        return JSON::number(double(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
        return JSON::number(double(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return JSON::number(value.get<double>());
    case nlohmann::json::value_t::string:
        return JSON(QString::fromStdString(value.get_ref<const std::string &>()));
    case nlohmann::json::value_t::array: {
        JSONArray items;
        items.reserve(value.size());
        for (const auto &element : value) {
            auto converted = convert(element, depth + 1);
            if (!converted)
                return std::nullopt;
            items.push_back(std::move(*converted));
        }
        return JSON(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        JSONObject members;
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto converted = convert(it.value(), depth + 1);
            if (!converted)
                return std::nullopt;
            members.insert_or_assign(QString::fromStdString(it.key()), std::move(*converted));
        }
        return JSON(std::move(members));
    }
    // These two kinds have no counterpart in JSON, so they fall through to the failure result.
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
        break;
    }
    return std::nullopt;
}

bool isWholeNumber(double x)
{
    return std::isfinite(x) && std::round(x) == x;
}

// The shortest decimal text that reads back as the same double ("2.5", "1e+20").
QString shortestText(double x)
{
    // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of
    // room here.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Accepts an optional sign followed by ASCII digits only. Empty text, a lone sign, inner spaces,
// commas and values outside 64 bits give nothing.
std::optional<qint64> parseDecimalInteger(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    int start = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        start = 1;
    }
    if (start == text.size())
        return std::nullopt;
    // Accumulate negatively so that the most negative 64-bit value still fits.
    qint64 value = 0;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Checks before multiplying, as signed overflow is undefined. With value
        // -922337203685477580, digit 8 passes and lands exactly on the minimum, while digit 9
        // raises the limit to -922337203685477579 and is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // refused rather than negated.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

// An absent key gives nullopt, but a key present with null gives a JSON null, so callers can tell
// the two apart.
std::optional<JSON> lookup(const JSONObject &args, const QString &key)
{
    auto it = args.find(key);
    if (it == args.end())
        return std::nullopt;
    return it->second;
}

} // namespace

JSON::JSON() = default;

JSON::JSON(const QString &text)
    : m_kind(Kind::String)
    , m_string(text)
{
}

JSON::JSON(const char *text)
    : JSON(QString::fromUtf8(text))
{
}

// The items move into a shared, const array, so holders of the same pointer can share it without
// seeing it change.
JSON::JSON(JSONArray items)
    : m_kind(Kind::Array)
    , m_array(std::make_shared<const JSONArray>(std::move(items)))
{
}

JSON::JSON(JSONObject members)
    : m_kind(Kind::Object)
    , m_object(std::make_shared<const JSONObject>(std::move(members)))
{
}

JSON JSON::boolean(bool value)
{
    JSON json;
    json.m_kind = Kind::Bool;
    json.m_bool = value;
    return json;
}

JSON JSON::number(double value)
{
    JSON json;
    json.m_kind = Kind::Number;
    json.m_number = value;
    return json;
}

const JSONArray &JSON::arrayValue() const
{
    // Asking for an array on another kind, or with a null pointer, yields the shared empty array,
    // so callers may loop without checking the kind first.
    return m_kind == Kind::Array && m_array ? *m_array : emptyArray();
}

const JSONObject &JSON::objectValue() const
{
    return m_kind == Kind::Object && m_object ? *m_object : emptyObject();
}

std::optional<JSON> JSON::operator[](const QString &key) const
{
    if (m_kind != Kind::Object)
        return std::nullopt;
    return lookup(objectValue(), key);
}

std::optional<JSON> JSON::parse(const QString &text)
{
    return parse(text.toUtf8());
}

std::optional<JSON> JSON::parse(const QByteArray &utf8)
{
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    auto parsed = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return fromNlohmann(parsed);
}

std::optional<JSON> JSON::fromNlohmann(const nlohmann::json &value)
{
    return convert(value, 0);
}

nlohmann::json JSON::toNlohmann() const
{
    switch (m_kind) {
    case Kind::Null:
        return nullptr;
    case Kind::Bool:
        return m_bool;
    case Kind::Number:
        // JSON has no notation for NaN or infinity. The throw leaves the whole recursion, so one
        // such number anywhere in a tree stops the conversion of all of it.
        if (!std::isfinite(m_number))
            throw ToolError(QStringLiteral("number is not finite"));
        // Whole numbers go out as integers so that 3.0 reads "3"; from 1e15 on a double
        // no longer holds every integer, so the float form is kept.
        if (isWholeNumber(m_number) && std::fabs(m_number) < 1e15)
            return std::int64_t(m_number);
        return m_number;
    case Kind::String:
        return m_string.toStdString();
    case Kind::Array: {
        auto out = nlohmann::json::array();
        for (const auto &item : arrayValue())
            out.push_back(item.toNlohmann());
        return out;
    }
    case Kind::Object: {
        auto out = nlohmann::json::object();
        for (const auto &[key, member] : objectValue())
            out[key.toStdString()] = member.toNlohmann();
        return out;
    }
    }
    return nullptr;
}

// Writes compact text with non-ASCII characters left as they are, and replaces invalid UTF-8
// instead of throwing.
QByteArray JSON::encodedUtf8() const
{
    try {
        // nlohmann's object keeps keys sorted by their UTF-8 bytes, i.e. by code point.
        const std::string text = toNlohmann().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return QByteArray::fromStdString(text);
    } catch (const std::exception &) {
        // A caller cannot tell this fallback from the encoding of a real null value.
        return QByteArrayLiteral("null");
    }
}

QString JSON::encodedString() const
{
    return QString::fromUtf8(encodedUtf8());
}

namespace {

// Both markers are negative, so a test for >= 0 is enough to recognise a real closing offset.
constexpr qint32 kUnknown = -2;
constexpr qint32 kNoClose = -1;

// Closing braces of every "{", found by walks that share what earlier walks learnt: a walk
// that meets a "{" whose span is known jumps over it, so long output is not rescanned for
// each opening brace. `budget` bounds the total work on hostile input.
class BraceMatcher
{
public:
    // Text and budget are held by reference and must outlive the matcher; the caller reads the
    // budget back to learn whether it ran out. The table holds one entry per byte, about four
    // times the size of the text.
    BraceMatcher(const QByteArray &bytes, qint64 &budget)
        : m_bytes(bytes), m_match(size_t(bytes.size()), kUnknown), m_budget(budget)
    {
    }

    // The closing brace of the "{" at `start`, kNoClose when there is none, kUnknown when out of budget.
    qint32 closing(qint32 start)
    {
        // `start` must be the offset of a "{", outside any string as far as this walk is
        // concerned, because the walk begins with inString false.
        if (m_match[size_t(start)] == kUnknown)
            walk(start);
        return m_match[size_t(start)];
    }

private:
    void walk(qint32 start)
    {
        // Offsets of the braces still open, innermost last. One walk settles every brace it
        // pushes: in "{a{b}" it records 4 for the brace at 2 and kNoClose for the one at 0.
        std::vector<qint32> open;
        bool inString = false;
        bool escape = false;
        const qint32 n = qint32(m_bytes.size());
        for (qint32 i = start; i < n; ++i) {
            // Running out leaves the braces still open as kUnknown, not kNoClose, since nothing
            // has been proved about them.
            if (--m_budget < 0)
                return;
            const char c = m_bytes[i];
            if (inString) {
                // An escaped character never ends the string, so in "a\"}" the inner quote and the
                // brace after it both count as string content.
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
                    // If an inner brace never closes, neither do those around it. Leaving the
                    // loop, rather than returning, lets the code below mark them all.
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
        // Reached at the end of the text, also when a string was left open, or after meeting a
        // brace known to be unclosed.
        for (qint32 s : open)
            m_match[size_t(s)] = kNoClose;
    }

    const QByteArray &m_bytes;
    std::vector<qint32> m_match;
    qint64 &m_budget;
};

// Succeeds only when the span is one complete JSON object; an array, a scalar or trailing text
// gives nothing. The members are copied out, as the converted value holds them const.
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

std::optional<JSONObject> JSON::extractObject(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QByteArray bytes = trimmed.toUtf8();
    // The common case, where the text is nothing but the object, is settled without any brace
    // matching.
    if (auto whole = parseObject(bytes))
        return whole;
    // The matcher stores offsets as qint32, so larger text cannot be searched.
    if (bytes.size() >= std::numeric_limits<qint32>::max())
        return std::nullopt;

    // Braces, quotes and backslashes are ASCII, which never occurs inside a UTF-8 sequence.
    qint64 budget = 8 * qint64(bytes.size()) + (1 << 20);
    BraceMatcher matcher(bytes, budget);
    // The search resumes just after the opening brace, not after its close, so objects inside an
    // unparsable span get their turn: {x {"a":1}} fails as a whole, then yields {"a":1}.
    for (qint32 start = qint32(bytes.indexOf('{')); start >= 0; start = qint32(bytes.indexOf('{', start + 1))) {
        const qint32 close = matcher.closing(start);
        // Has to come before the test of `close`, because an exhausted walk also returns a
        // negative value and would otherwise look like a brace without an end.
        if (budget < 0)
            return std::nullopt;
        if (close < 0)
            continue;
        const qint32 length = close - start + 1;
        // Parsing is charged by length too; otherwise many nested spans that all fail to parse
        // could cost quadratic time.
        budget -= length;
        if (budget < 0)
            return std::nullopt;
        if (auto object = parseObject(QByteArrayView(bytes).sliced(start, length)))
            return object;
    }
    return std::nullopt;
}

// Text without a usable object gives an empty one, the same result as a literal {}.
JSONObject JSON::parseArguments(const QString &text)
{
    return extractObject(text).value_or(JSONObject());
}

bool operator==(const JSON &a, const JSON &b)
{
    // Kinds are never coerced: the number 1 and the string "1" differ.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case JSON::Kind::Null:
        return true;
    case JSON::Kind::Bool:
        return a.m_bool == b.m_bool;
    case JSON::Kind::Number:
        return a.m_number == b.m_number; // NaN never equals
    case JSON::Kind::String:
        // Strings also match when canonically equivalent, so a precomposed é equals e followed by
        // a combining accent. The plain comparison comes first and spares equal strings the
        // normalising.
        return a.m_string == b.m_string
            || a.m_string.normalized(QString::NormalizationForm_C) == b.m_string.normalized(QString::NormalizationForm_C);
    case JSON::Kind::Array:
        return a.arrayValue() == b.arrayValue();
    case JSON::Kind::Object: {
        const auto &x = a.objectValue();
        const auto &y = b.objectValue();
        // With equal sizes, finding every key of x in y is enough; y cannot hold an extra one.
        if (x.size() != y.size())
            return false;
        for (const auto &[key, value] : x) {
            auto it = y.find(key);
            if (it == y.end() || !(it->second == value))
                return false;
        }
        return true;
    }
    }
    return false;
}

// m_utf8 is built from m_message, so the class must declare m_message first: members initialise in
// declaration order.
ToolError::ToolError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

std::optional<double> parseFloatText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // strtod skips leading whitespace by itself, so it has to be refused beforehand.
    const QChar first = text[0];
    if (first == u' ' || first == u'\t' || first == u'\n' || first == u'\v' || first == u'\f' || first == u'\r')
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0'))
        return std::nullopt;
    // Qt sets the process locale from the environment; numbers from the model use the C form.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The whole text must be consumed: "12abc" and "12 " are refused. Other forms strtod knows do
    // pass, so "0x10" gives 16 and "1e999" gives infinity.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<double> argDouble(const JSONObject &args, const QString &key)
{
    const auto value = lookup(args, key);
    if (!value)
        return std::nullopt;
    if (value->isNumber())
        return value->numberValue();
    // Every comma is dropped as a grouping mark: "1,234.5" reads 1234.5, and "1,5" reads 15.
    if (value->isString())
        return parseFloatText(QString(value->stringValue()).remove(u','));
    return std::nullopt;
}

// Fractions are cut toward zero, so 2.7 gives 2 and "-2.7" gives -2.
std::optional<qint64> argInt(const JSONObject &args, const QString &key)
{
    const auto value = lookup(args, key);
    if (!value)
        return std::nullopt;
    std::optional<double> x;
    if (value->isNumber())
        x = value->numberValue();
    else if (value->isString())
        x = parseFloatText(QString(value->stringValue()).remove(u','));
    else
        return std::nullopt;
    if (x) {
        // 9e15 lies just below 2^53, so each whole number in range is exact. A number that reads
        // but is too large ends here and never reaches the integer parser.
        if (std::isfinite(*x) && std::fabs(*x) < 9e15)
            return qint64(std::trunc(*x));
        return std::nullopt;
    }
    if (!value->isString())
        return std::nullopt;
    // Only for strings the float reader refused, for instance over surrounding space. Commas are
    // still present here, so grouped digits fail.
    return parseDecimalInteger(trimmedHorizontalSpace(value->stringValue()));
}

std::optional<QString> argString(const JSONObject &args, const QString &key)
{
    const auto value = lookup(args, key);
    if (!value)
        return std::nullopt;
    if (value->isString()) {
        const QString trimmed = value->stringValue().trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    // Reached by non-strings and blank strings. Blank text and kinds other than number give
    // nothing here.
    const auto x = argDouble(args, key);
    if (!x)
        return std::nullopt;
    // -2^63 <= x < 2^63: exactly the doubles that convert to a 64-bit integer.
    if (isWholeNumber(*x) && *x >= -9223372036854775808.0 && *x < 9223372036854775808.0)
        return QString::number(qint64(*x));
    // Fractions and whole numbers beyond 64 bits: 2.5 gives "2.5", whereas 3.0 has already left as
    // "3".
    return shortestText(*x);
}

// Takes a real boolean or exactly "true" or "false"; "True", 1 and "yes" give nothing, leaving the
// default to the caller.
std::optional<bool> argBool(const JSONObject &args, const QString &key)
{
    const auto value = lookup(args, key);
    if (!value)
        return std::nullopt;
    if (value->isBool())
        return value->boolValue();
    if (value->isString()) {
        if (value->stringValue() == QLatin1String("true"))
            return true;
        if (value->stringValue() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

// Items that are not strings are skipped without error, so ["a", 1, "b"] gives a and b. Strings
// are kept untrimmed, unlike in argString.
QStringList argStrings(const JSONObject &args, const QString &key)
{
    const auto value = lookup(args, key);
    QStringList out;
    if (!value || !value->isArray())
        return out;
    for (const auto &item : value->arrayValue()) {
        if (item.isString())
            out << item.stringValue();
    }
    return out;
}

// Whatever argString cannot turn into text counts as missing, including a blank string, a boolean
// or an array. The error message carries the key.
QString requireArg(const JSONObject &args, const QString &key)
{
    if (auto text = argString(args, key))
        return *text;
    throw ToolError(QStringLiteral("缺少参数 ") + key);
}
