#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Why a text cannot be converted.
struct FormatFailure
{
    enum class Format { none, json, yaml, unknown };

    QString message;
    std::optional<qint64> line;
    std::optional<qint64> column;
    Format format = Format::none;

    bool operator==(const FormatFailure &) const = default;

    static std::optional<QString> title(Format format);
    // The one line the formatter shows: title, location and message.
    QString displayText() const;
    // A YAML failure on text that begins with "}", "]" or "," is reported as unrecognised.
    static FormatFailure refined(FormatFailure failure, const QString &input);
};

// A node of the tree both writers consume. Anchored nodes are shared, so an alias costs a
// pointer instead of a copy; `cost` and `height` are the expanded sizes the limits bound.
struct YamlNode
{
    enum class Type { scalar, mapping, sequence };
    enum class Style { unspecified, plain, singleQuoted, doubleQuoted, literal, folded, block, flow };
    using Ptr = std::shared_ptr<const YamlNode>;

    Type type = Type::scalar;
    Style style = Style::unspecified;
    std::string text; // scalars, UTF-8
    std::optional<std::string> tag;
    std::vector<std::pair<Ptr, Ptr>> pairs;
    std::vector<Ptr> items;
    quint64 cost = 1;
    int height = 1;
};

// The JSON/YAML conversion engine; every function is pure.
namespace JsonYaml {

enum class Kind { json, yaml };

// What aliases may add (a node counts 1 plus a unit per 64 bytes of scalar text) and the
// nesting depth, beyond which a text is refused.
inline constexpr quint64 maxExpandedNodes = 1'000'000;
inline constexpr int maxDepth = 512;

// JSON when the first non-blank character is "{" or "[" or there is none.
Kind detect(const QString &text);
QString kindName(Kind kind);

using ParseResult = std::variant<YamlNode::Ptr, FormatFailure>;
ParseResult parse(const QString &text, Kind kind);
// None when the text is valid JSON.
std::optional<FormatFailure> checkJSON(const QString &text);

// The JSON reader's complaint, in its own words, as the message the user reads.
QString jsonMessage(const std::string &complaint);
QString yamlMessage(const QString &problem);
// A byte offset into the UTF-8 text as line and column, both from 1.
std::pair<qint64, qint64> lineAndColumn(qint64 byteOffset, const QString &text);

void writeJSON(const YamlNode &node, bool pretty, int indent, int depth, std::string &out);
std::string scalarJSON(const YamlNode &node);
void quoteJSON(std::string_view text, std::string &out);

using EmitResult = std::variant<std::string, FormatFailure>;
EmitResult emitYAML(const YamlNode &node);

// The resolved type of an untagged plain scalar (YAML 1.1).
enum class ScalarType { boolean, integer, floating, merge, null, timestamp, value, string };
ScalarType resolve(std::string_view text);
std::optional<qint64> integerValue(std::string_view text);
std::optional<double> floatValue(std::string_view text);
bool isJsonNumber(std::string_view text);

} // namespace JsonYaml
