/*
 * Builds, reads, compares and serialises the tagged values that synced record fields hold. The
 * factories set a kind together with its one payload member, and later code switches on that kind
 * to pick the member to read. Incoming text passes through SyncJson::parse, and syncValueFromJSON
 * then turns the tree into values level by level; syncValueToJSON goes the other way and
 * SyncJson::dump makes the bytes. Non-finite doubles have no JSON form, so writing refuses them,
 * and finiteOnly can turn them into nulls first.
 */
#include "SyncValue.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

// Shared empties let items() and entries() return a reference even when a value holds no
// container.
const QList<SyncValue> noItems;
const SyncFields noEntries;

// NaN fails both comparisons and is refused too. Ask this before casting: converting a double
// outside the range to qint64 is undefined behaviour.
bool fitsInt64(double d)
{
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

} // namespace

SyncValue SyncValue::string(const QString &text)
{
    SyncValue v;
    v.m_kind = Kind::string;
    v.m_text = text;
    return v;
}

SyncValue SyncValue::integer(qint64 value)
{
    SyncValue v;
    v.m_kind = Kind::integer;
    v.m_int = value;
    return v;
}

SyncValue SyncValue::floating(double value)
{
    SyncValue v;
    v.m_kind = Kind::floating;
    v.m_double = value;
    return v;
}

SyncValue SyncValue::boolean(bool value)
{
    SyncValue v;
    v.m_kind = Kind::boolean;
    v.m_bool = value;
    return v;
}

SyncValue SyncValue::array(QList<SyncValue> items)
{
    SyncValue v;
    v.m_kind = Kind::array;
    // The list is const behind a shared pointer, so copies of the value share it and none can
    // change it under another.
    v.m_items = std::make_shared<const QList<SyncValue>>(std::move(items));
    return v;
}

SyncValue SyncValue::object(SyncFields entries)
{
    SyncValue v;
    v.m_kind = Kind::object;
    v.m_entries = std::make_shared<const SyncFields>(std::move(entries));
    return v;
}

const QList<SyncValue> &SyncValue::items() const
{
    return m_items ? *m_items : noItems;
}

const SyncFields &SyncValue::entries() const
{
    return m_entries ? *m_entries : noEntries;
}

// A lenient read: doubles are cut toward zero and decimal text is parsed, while booleans, null and
// containers give none. So -2.9 gives -2 and "+7" gives 7, but "7.0" and " 7" give none.
std::optional<qint64> SyncValue::intValue() const
{
    switch (m_kind) {
    case Kind::integer:
        return m_int;
    case Kind::floating:
        if (std::isfinite(m_double) && fitsInt64(m_double))
            return qint64(std::trunc(m_double));
        return std::nullopt;
    case Kind::string: {
        QStringView t(m_text);
        bool negative = false;
        if (t.startsWith(u'+') || t.startsWith(u'-')) {
            negative = t.startsWith(u'-');
            t = t.mid(1);
        }
        // An empty text or a lone sign has no digits and must not read as 0.
        if (t.isEmpty())
            return std::nullopt;
        quint64 magnitude = 0;
        // The negative side reaches one further than the positive, so "-9223372036854775808" is
        // accepted and the same digits without the minus are not.
        const quint64 limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
        for (QChar c : t) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            const quint64 d = c.unicode() - '0';
            // Tested before multiplying, so the next step cannot pass the limit. With the positive
            // limit and magnitude 922337203685477580, a digit 7 still fits, while for 8 the bound
            // drops to 922337203685477579 and the text is refused.
            if (magnitude > (limit - d) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + d;
        }
        // The lowest qint64 has no positive counterpart, so it is returned by name instead of
        // being negated.
        if (negative)
            return magnitude == 9223372036854775808ull ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
        return qint64(magnitude);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> SyncValue::stringValue() const
{
    if (m_kind == Kind::string)
        return m_text;
    return std::nullopt;
}

std::optional<QList<SyncValue>> SyncValue::arrayValue() const
{
    if (m_kind == Kind::array)
        return items();
    return std::nullopt;
}

// Matching is exact: "True", "yes" and 2 are all false.
bool SyncValue::isTruthy() const
{
    switch (m_kind) {
    case Kind::string:
        return m_text == QLatin1String("true") || m_text == QLatin1String("1");
    case Kind::integer:
        return m_int == 1;
    case Kind::floating:
        return m_double == 1.0;
    case Kind::boolean:
        return m_bool;
    default:
        return false;
    }
}

// Zero, null and an empty object answer false, so they count as real content.
bool SyncValue::isEmptyDefault() const
{
    switch (m_kind) {
    case Kind::string:
        return m_text.isEmpty();
    case Kind::array:
        return items().isEmpty();
    case Kind::boolean:
        return !m_bool;
    default:
        return false;
    }
}

bool SyncValue::hasNonFinite() const
{
    switch (m_kind) {
    case Kind::floating:
        return !std::isfinite(m_double);
    case Kind::array:
        for (const auto &item : items())
            if (item.hasNonFinite())
                return true;
        return false;
    case Kind::object:
        for (const auto &entry : entries())
            if (entry.hasNonFinite())
                return true;
        return false;
    default:
        return false;
    }
}

SyncValue SyncValue::finiteOnly() const
{
    // A value with nothing to replace is returned as it is, sharing its containers; only affected
    // ones are rebuilt.
    if (!hasNonFinite())
        return *this;
    switch (m_kind) {
    case Kind::floating:
        return SyncValue();
    case Kind::array: {
        QList<SyncValue> out;
        out.reserve(items().size());
        // Items keep their positions: [1, NaN] becomes [1, null].
        for (const auto &item : items())
            out.append(item.finiteOnly());
        return array(std::move(out));
    }
    case Kind::object: {
        SyncFields out;
        // The key stays, now holding null, rather than vanishing from the object.
        for (auto it = entries().begin(); it != entries().end(); ++it)
            out.insert(it.key(), it.value().finiteOnly());
        return object(std::move(out));
    }
    default:
        return *this;
    }
}

bool operator==(const SyncValue &a, const SyncValue &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case SyncValue::Kind::string:
        return a.m_text == b.m_text;
    case SyncValue::Kind::integer:
        return a.m_int == b.m_int;
    case SyncValue::Kind::floating:
        // NaN differs even from itself here.
        return a.m_double == b.m_double;
    case SyncValue::Kind::boolean:
        return a.m_bool == b.m_bool;
    case SyncValue::Kind::null:
        return true;
    case SyncValue::Kind::array:
        return a.items() == b.items();
    case SyncValue::Kind::object:
        return a.entries() == b.entries();
    }
    return false;
}

bool sameValue(const std::optional<SyncValue> &a, const std::optional<SyncValue> &b)
{
    // The pointers reach into the callers' optionals and are used only during this call.
    return sameValue(a ? &*a : nullptr, b ? &*b : nullptr);
}

bool sameValue(const SyncValue *a, const SyncValue *b)
{
    const bool aNull = !a || a->isNull();
    const bool bNull = !b || b->isNull();
    if (aNull || bNull)
        return aNull && bNull;
    using K = SyncValue::Kind;
    // The integer is compared as a double, so above 2^53 neighbours can merge: 9007199254740993
    // counts as the same as 9007199254740992.0.
    if (a->kind() == K::integer && b->kind() == K::floating)
        return double(a->integerValue()) == b->doubleValue();
    if (a->kind() == K::floating && b->kind() == K::integer)
        return a->doubleValue() == double(b->integerValue());
    // Inside containers the strict comparison applies, so [1] and [1.0] differ although 1 and 1.0
    // alone are the same.
    return *a == *b;
}

// One non-finite double at any depth throws out of the whole recursion. A round trip may change
// the kind: 3.0 comes back as the integer 3, which sameValue accepts and == does not.
nlohmann::json syncValueToJSON(const SyncValue &value)
{
    using K = SyncValue::Kind;
    switch (value.kind()) {
    case K::string:
        return SyncJson::utf8(value.text());
    case K::integer:
        return value.integerValue();
    case K::floating: {
        const double d = value.doubleValue();
        if (!std::isfinite(d))
            throw std::domain_error("a number that is not finite cannot be written");
        // A whole number is written in integer form, so it reads back as an integer.
        if (d == std::trunc(d) && fitsInt64(d))
            return qint64(d);
        return d;
    }
    case K::boolean:
        return value.boolValue();
    case K::null:
        return nullptr;
    case K::array: {
        auto out = nlohmann::json::array();
        for (const auto &item : value.items())
            out.push_back(syncValueToJSON(item));
        return out;
    }
    case K::object: {
        auto out = nlohmann::json::object();
        for (auto it = value.entries().begin(); it != value.entries().end(); ++it)
            out[SyncJson::utf8(it.key())] = syncValueToJSON(it.value());
        return out;
    }
    }
    return nullptr;
}

SyncValue syncValueFromJSON(const nlohmann::json &value)
{
    using T = nlohmann::json::value_t;
    switch (value.type()) {
    case T::string:
        return SyncValue::string(SyncJson::text(value.get_ref<const std::string &>()));
    case T::boolean:
        return SyncValue::boolean(value.get<bool>());
    case T::number_integer:
        return SyncValue::integer(value.get<std::int64_t>());
    // The parser stores non-negative integers as unsigned, so an ordinary 5 arrives here and must
    // end up the same kind as -5.
    case T::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Beyond the signed range an integer is kept as the nearest double.
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return SyncValue::floating(double(u));
        return SyncValue::integer(qint64(u));
    }
    case T::number_float: {
        const double d = value.get<double>();
        // 1e400 and the like: no usable number, read as no value.
        if (!std::isfinite(d))
            return SyncValue();
        return SyncValue::floating(d);
    }
    case T::array: {
        QList<SyncValue> items;
        items.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            items.append(syncValueFromJSON(item));
        return SyncValue::array(std::move(items));
    }
    case T::object: {
        SyncFields entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.insert(SyncJson::text(it.key()), syncValueFromJSON(it.value()));
        return SyncValue::object(std::move(entries));
    }
    default:
        return SyncValue();
    }
}

// One unwritable value costs the whole text; no partial object is returned. The JSON object sorts
// its keys, so equal fields give equal bytes whatever order the hash yields them in.
std::optional<QByteArray> fieldsToJSON(const SyncFields &fields)
{
    try {
        auto object = nlohmann::json::object();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            object[SyncJson::utf8(it.key())] = syncValueToJSON(it.value());
        return SyncJson::dump(object);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Damaged text and "{}" both give an empty result, so a caller cannot tell them apart from it.
SyncFields fieldsFromJSON(const QByteArray &text)
{
    const auto parsed = SyncJson::parse(text);
    if (!parsed || !parsed->is_object())
        return {};
    SyncFields fields;
    fields.reserve(qsizetype(parsed->size()));
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        fields.insert(SyncJson::text(it.key()), syncValueFromJSON(it.value()));
    return fields;
}

namespace SyncJson {

std::optional<nlohmann::json> parse(const QByteArray &text)
{
    // Thrown from the callback to abandon the parse at once; returning false there would only
    // discard a value and read on. The limit also bounds the recursion of syncValueFromJSON over
    // the parsed tree.
    struct TooDeep
    {
    };
    try {
        nlohmann::json::parser_callback_t limit = [](int depth, nlohmann::json::parse_event_t, nlohmann::json &) {
            if (depth > maxDepth)
                throw TooDeep{};
            return true;
        };
        return nlohmann::json::parse(text.constBegin(), text.constEnd(), limit);
    } catch (const TooDeep &) {
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QByteArray dump(const nlohmann::json &value)
{
    // The -1 means no indentation or line breaks, and false leaves non-ASCII characters unescaped.
    // The default error handler would throw on invalid UTF-8.
    const std::string out = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The length is passed explicitly, so a NUL character inside the text does not cut it short.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace SyncJson
