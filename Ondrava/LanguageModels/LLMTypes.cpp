/*
 * Converts chat messages, tool calls and tool descriptions to and from the JSON of the
 * chat-completions protocol, and builds messages for the four roles. Both directions follow the
 * nesting: a message converts its tool calls, and each call converts its function. In reading, a
 * failure at an inner level is handed up as nullopt, so a caller gets a complete value or none. In
 * writing, optional members with nothing in them are left out, except the content.
 */
#include "LLMTypes.h"

#include <nlohmann/json.hpp>

namespace {

// A member of the wrong type is treated like a missing one, while an empty string is accepted.
// Callers check first that the value is an object.
std::optional<QString> requiredString(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A member that is absent or null counts as absent.
const nlohmann::json *optionalMember(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Points into the caller's JSON value and is valid only as long as that value is neither
    // changed nor destroyed.
    return &*it;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

nlohmann::json wireJson(const JSON &value)
{
    try {
        return value.toNlohmann();
    } catch (const std::exception &) {
        // In a JSON return value nullptr becomes the JSON null.
        return nullptr;
    }
}

nlohmann::json FunctionCall::toJson() const
{
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"name", utf8(name)}, {"arguments", utf8(arguments)}};
}

// Arguments given as a nested object are refused: {"name":"f","arguments":{}} yields nullopt, but
// "arguments":"{}" is accepted. The text inside isn't parsed here, so malformed JSON in it gets
// past this point.
std::optional<FunctionCall> FunctionCall::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto name = requiredString(value, "name");
    auto arguments = requiredString(value, "arguments");
    if (!name || !arguments)
        return std::nullopt;
    return FunctionCall{*name, *arguments};
}

nlohmann::json ToolCall::toJson() const
{
    return {{"id", utf8(id)}, {"type", utf8(type)}, {"function", function.toJson()}};
}

std::optional<ToolCall> ToolCall::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto id = requiredString(value, "id");
    // Any string passes as the type; it is not compared with "function".
    auto type = requiredString(value, "type");
    auto fn = value.find("function");
    if (!id || !type || fn == value.end())
        return std::nullopt;
    // FunctionCall::fromJson checks that this member is an object, so only its presence is tested
    // above.
    auto function = FunctionCall::fromJson(*fn);
    if (!function)
        return std::nullopt;
    return ToolCall{*id, *type, *function};
}

// Written out by hand, so a new field has to be added here too. An absent optional differs from
// one holding an empty value.
bool ChatMessage::operator==(const ChatMessage &other) const
{
    return role == other.role && content == other.content && toolCalls == other.toolCalls
           && toolCallId == other.toolCallId && reasoning == other.reasoning;
}

QString ChatMessage::text() const
{
    if (!content)
        return QString();
    if (content->isString())
        return content->stringValue();
    // Content that is neither a string nor an array has no text to give.
    if (!content->isArray())
        return QString();
    QString out;
    for (const auto &part : content->arrayValue()) {
        if (!part.isObject())
            continue;
        const auto type = part[QStringLiteral("type")];
        const auto text = part[QStringLiteral("text")];
        // Parts of another type, or without a string text, are skipped. The rest are joined with
        // no separator: an image part, then "ab" and "cd", gives "abcd".
        if (type && type->isString() && type->stringValue() == u"text" && text && text->isString())
            out += text->stringValue();
    }
    return out;
}

bool ChatMessage::hasArrayContent() const
{
    return content && content->isArray();
}

ChatMessage ChatMessage::user(const QString &text, const QStringList &imageURLs)
{
    ChatMessage m;
    m.role = QStringLiteral("user");
    // Without pictures the content stays a plain string, so hasArrayContent tells the two forms
    // apart.
    if (imageURLs.isEmpty()) {
        m.content = JSON(text);
        return m;
    }
    JSONArray parts;
    for (const auto &url : imageURLs) {
        parts.push_back(JSON::object({{QStringLiteral("type"), JSON("image_url")},
                                      {QStringLiteral("image_url"), JSON::object({{QStringLiteral("url"), JSON(url)}})}}));
    }
    // The text follows the pictures and is added even when empty, so two addresses always make
    // three parts.
    parts.push_back(JSON::object({{QStringLiteral("type"), JSON("text")}, {QStringLiteral("text"), JSON(text)}}));
    m.content = JSON(std::move(parts));
    return m;
}

ChatMessage::ChatMessage() = default;

ChatMessage ChatMessage::assistant(const QString &content, const std::optional<QList<ToolCall>> &toolCalls,
                                   const std::optional<QString> &reasoning)
{
    ChatMessage m;
    m.role = QStringLiteral("assistant");
    m.content = JSON(content);
    // An empty list is stored as absent, and so is empty reasoning below. The message then
    // compares equal to one built without them.
    if (toolCalls && !toolCalls->isEmpty())
        m.toolCalls = toolCalls;
    if (reasoning && !reasoning->isEmpty())
        m.reasoning = reasoning;
    return m;
}

ChatMessage ChatMessage::system(const QString &content)
{
    ChatMessage m;
    m.role = QStringLiteral("system");
    m.content = JSON(content);
    return m;
}

ChatMessage ChatMessage::tool(const QString &toolCallId, const QString &content)
{
    ChatMessage m;
    m.role = QStringLiteral("tool");
    m.content = JSON(content);
    // Ties the result to the ToolCall with this id, which is how the model matches answers to its
    // requests.
    m.toolCallId = toolCallId;
    return m;
}

nlohmann::json ChatMessage::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["role"] = utf8(role);
    // The content member is always written: a message without content sends an empty string, not
    // null.
    object["content"] = content ? wireJson(*content) : nlohmann::json("");
    if (toolCalls && !toolCalls->isEmpty()) {
        nlohmann::json calls = nlohmann::json::array();
        for (const auto &call : *toolCalls)
            calls.push_back(call.toJson());
        object["tool_calls"] = std::move(calls);
    }
    if (toolCallId)
        object["tool_call_id"] = utf8(*toolCallId);
    if (reasoning && !reasoning->isEmpty())
        object["reasoning_content"] = utf8(*reasoning);
    return object;
}

std::optional<ChatMessage> ChatMessage::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto role = requiredString(value, "role");
    if (!role)
        return std::nullopt;
    ChatMessage m;
    m.role = *role;
    // Only the role is required. Absent or null content leaves the field unset, but a value that
    // can't be converted rejects the message.
    if (auto *content = optionalMember(value, "content")) {
        auto converted = JSON::fromNlohmann(*content);
        if (!converted)
            return std::nullopt;
        m.content = *converted;
    }
    if (auto *calls = optionalMember(value, "tool_calls")) {
        if (!calls->is_array())
            return std::nullopt;
        QList<ToolCall> list;
        for (const auto &element : *calls) {
            auto call = ToolCall::fromJson(element);
            // One malformed call rejects the whole message, so no caller acts on a partial list.
            if (!call)
                return std::nullopt;
            list.append(*call);
        }
        // An empty array is kept as an empty list here, though toJson would leave it out.
        m.toolCalls = list;
    }
    if (auto *id = optionalMember(value, "tool_call_id")) {
        if (!id->is_string())
            return std::nullopt;
        m.toolCallId = QString::fromStdString(id->get<std::string>());
    }
    if (auto *reasoning = optionalMember(value, "reasoning_content")) {
        if (!reasoning->is_string())
            return std::nullopt;
        m.reasoning = QString::fromStdString(reasoning->get<std::string>());
    }
    return m;
}

nlohmann::json ToolSpec::toJson() const
{
    return {{"type", utf8(type)},
            {"function",
             {{"name", utf8(function.name)},
              {"description", utf8(function.description)},
              {"parameters", wireJson(function.parameters)}}}};
}

// Unlike the optional members of a message, the description and parameters must both be present,
// though the description may be empty. A null for parameters is not taken as absent but goes to
// JSON::fromNlohmann.
std::optional<ToolSpec> ToolSpec::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    auto type = requiredString(value, "type");
    auto fn = value.find("function");
    if (!type || fn == value.end() || !fn->is_object())
        return std::nullopt;
    auto name = requiredString(*fn, "name");
    auto description = requiredString(*fn, "description");
    auto params = fn->find("parameters");
    if (!name || !description || params == fn->end())
        return std::nullopt;
    auto parameters = JSON::fromNlohmann(*params);
    if (!parameters)
        return std::nullopt;
    return ToolSpec{*type, {*name, *description, *parameters}};
}

bool StreamEvent::operator==(const StreamEvent &other) const
{
    if (kind != other.kind)
        return false;
    // Only the fields that the kind uses are compared: done events by message and finish reason,
    // the others by fragment.
    if (kind == Kind::done)
        return message == other.message && finishReason == other.finishReason;
    return fragment == other.fragment;
}
