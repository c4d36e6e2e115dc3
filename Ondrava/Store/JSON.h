#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class JSON;

using JSONArray = std::vector<JSON>;
// Object members; key order carries no meaning. Also the argument dictionary of a tool call.
using JSONObject = std::map<QString, JSON>;

// Any JSON value: tool arguments, argument schemas and loosely typed payloads.
// Every JSON number is a double; `true` is always a bool, never a number.
class JSON
{
public:
    enum class Kind { Bool, Number, String, Array, Object, Null };

    JSON(); // null
    JSON(const QString &text);
    JSON(const char *text);
    JSON(JSONArray items);
    JSON(JSONObject members);

    static JSON boolean(bool value);
    static JSON number(double value);
    static JSON null() { return JSON(); }
    static JSON array(std::initializer_list<JSON> items) { return JSON(JSONArray(items)); }
    static JSON object(std::initializer_list<JSONObject::value_type> members) { return JSON(JSONObject(members)); }

    Kind kind() const { return m_kind; }
    bool isBool() const { return m_kind == Kind::Bool; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isString() const { return m_kind == Kind::String; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isObject() const { return m_kind == Kind::Object; }
    bool isNull() const { return m_kind == Kind::Null; }

    // The payloads; a default value when the case differs.
    bool boolValue() const { return m_kind == Kind::Bool && m_bool; }
    double numberValue() const { return m_kind == Kind::Number ? m_number : 0.0; }
    QString stringValue() const { return m_kind == Kind::String ? m_string : QString(); }
    const JSONArray &arrayValue() const;
    const JSONObject &objectValue() const;

    // The member under `key` when this is an object that has it.
    std::optional<JSON> operator[](const QString &key) const;

    // One JSON value from UTF-8 text; nothing on any error, trailing garbage included.
    static std::optional<JSON> parse(const QString &text);
    static std::optional<JSON> parse(const QByteArray &utf8);

    // Keys sorted, "/" left as is, whole numbers below 1e15 as integers;
    // "null" when the value holds a number that is not finite.
    QString encodedString() const;
    QByteArray encodedUtf8() const;

    // The object of the whole trimmed text, else the first balanced object inside it that
    // parses (models wrap JSON in prose or code fences); none otherwise. Linear in the text.
    static std::optional<JSONObject> extractObject(const QString &text);
    // The arguments of a model's tool call: extractObject, empty when there is none.
    static JSONObject parseArguments(const QString &text);

    // Bridges to the wire library. `fromNlohmann` gives nothing for too deep nesting.
    static std::optional<JSON> fromNlohmann(const nlohmann::json &value);
    // Throws ToolError when a number is not finite.
    nlohmann::json toNlohmann() const;

    friend bool operator==(const JSON &a, const JSON &b);
    friend bool operator!=(const JSON &a, const JSON &b) { return !(a == b); }

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    double m_number = 0.0;
    QString m_string;
    // Shared and never changed after construction, so copies stay cheap.
    std::shared_ptr<const JSONArray> m_array;
    std::shared_ptr<const JSONObject> m_object;
};

// The error a tool throws to tell the model what went wrong; its text goes to the model unchanged.
class ToolError : public std::exception
{
public:
    explicit ToolError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Lenient number parsing of the readers: the whole text in the C locale's form, never
// with a leading blank. Hexadecimal and infinity/nan words parse as strtod reads them.
std::optional<double> parseFloatText(const QString &text);

// Readers of a tool's arguments. Models send numbers as text, pad texts with blanks and
// write thousands separators; each reader accepts exactly the forms its rules list.
std::optional<QString> argString(const JSONObject &args, const QString &key);
std::optional<qint64> argInt(const JSONObject &args, const QString &key);
std::optional<double> argDouble(const JSONObject &args, const QString &key);
std::optional<bool> argBool(const JSONObject &args, const QString &key);
QStringList argStrings(const JSONObject &args, const QString &key);
// argString, or throws ToolError "缺少参数 <key>".
QString requireArg(const JSONObject &args, const QString &key);
