#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

class SyncValue;
using SyncFields = QHash<QString, SyncValue>;      // field name -> value
using SyncRecords = QHash<QString, SyncFields>;    // uid -> fields
using SyncSnapshot = QHash<QString, SyncRecords>;  // entity -> uid -> fields

// The value of one synced record field.
class SyncValue
{
public:
    enum class Kind { string, integer, floating, boolean, null, array, object };

    SyncValue() = default; // null
    static SyncValue string(const QString &text);
    static SyncValue integer(qint64 value);
    static SyncValue floating(double value);
    static SyncValue boolean(bool value);
    static SyncValue null() { return {}; }
    static SyncValue array(QList<SyncValue> items);
    static SyncValue object(SyncFields entries);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::null; }

    std::optional<qint64> intValue() const;
    std::optional<QString> stringValue() const;
    std::optional<QList<SyncValue>> arrayValue() const;
    const QString &text() const { return m_text; } // empty unless a string
    double doubleValue() const { return m_double; }
    bool boolValue() const { return m_bool; }
    qint64 integerValue() const { return m_int; }
    const QList<SyncValue> &items() const;
    const SyncFields &entries() const;

    // True for "true", "1", 1, 1.0 and true: how flags are read wherever they are synced.
    bool isTruthy() const;
    // "", [] and false: values a known record may gain without sending them.
    bool isEmptyDefault() const;
    // A double that is not finite, at any depth: no JSON text can hold it.
    bool hasNonFinite() const;
    // The same value with every non-finite double turned into null.
    SyncValue finiteOnly() const;

    // Strict: same kind and equal payload (1 and 1.0 differ).
    friend bool operator==(const SyncValue &a, const SyncValue &b);
    friend bool operator!=(const SyncValue &a, const SyncValue &b) { return !(a == b); }

private:
    Kind m_kind = Kind::null;
    QString m_text;
    qint64 m_int = 0;
    double m_double = 0;
    bool m_bool = false;
    std::shared_ptr<const QList<SyncValue>> m_items;
    std::shared_ptr<const SyncFields> m_entries;
};

// The merge's comparison: absent and null alike, an int and a double by value.
bool sameValue(const std::optional<SyncValue> &a, const std::optional<SyncValue> &b);
// The same without copies; null pointers are absent values.
bool sameValue(const SyncValue *a, const SyncValue *b);

// JSON forms. Writing throws std::domain_error for a non-finite double.
nlohmann::json syncValueToJSON(const SyncValue &value);
SyncValue syncValueFromJSON(const nlohmann::json &value);

// The fields text: compact, keys sorted at every level. None when a value cannot be written.
std::optional<QByteArray> fieldsToJSON(const SyncFields &fields);
// The empty dictionary for anything that is not a JSON object.
SyncFields fieldsFromJSON(const QByteArray &text);

namespace SyncJson {
// Reads outside JSON with a nesting limit; none on any syntax error or when too deep.
std::optional<nlohmann::json> parse(const QByteArray &text);
// Compact UTF-8, "/" unescaped; invalid UTF-8 replaced rather than failing.
QByteArray dump(const nlohmann::json &value);
std::string utf8(const QString &text);
QString text(const std::string &utf8);
constexpr int maxDepth = 64;
} // namespace SyncJson
