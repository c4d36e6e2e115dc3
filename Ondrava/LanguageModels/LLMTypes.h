#pragma once

#include "JSON.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The connection of one model service for one request.
struct LLMConfig
{
    QString baseURL;
    QString apiKey;
    QString model;
    QString providerName;
    // No key because the keyring holding it is locked, not because there is none.
    bool keyringLocked = false;
};

struct FunctionCall
{
    QString name;
    QString arguments; // JSON text; travels as a string, never as a nested object

    bool operator==(const FunctionCall &) const = default;
    nlohmann::json toJson() const;
    static std::optional<FunctionCall> fromJson(const nlohmann::json &value);
};

struct ToolCall
{
    QString id;
    QString type = QStringLiteral("function");
    FunctionCall function;

    bool operator==(const ToolCall &) const = default;
    nlohmann::json toJson() const;
    static std::optional<ToolCall> fromJson(const nlohmann::json &value);
};

// One message of the chat-completions protocol.
struct ChatMessage
{
    QString role;
    std::optional<JSON> content; // a string, or an array of content parts
    std::optional<QList<ToolCall>> toolCalls;
    std::optional<QString> toolCallId;
    std::optional<QString> reasoning;

    // Out of line: an event built for each streamed delta carries an empty message, and one
    // value-initialised in line was cleared byte by byte each time.
    ChatMessage();

    bool operator==(const ChatMessage &other) const;

    // The plain text of the content: a string itself, or the joined text parts of an array.
    QString text() const;
    // Whether the content is an array (so it carries image parts).
    bool hasArrayContent() const;

    static ChatMessage user(const QString &text, const QStringList &imageURLs = {});
    static ChatMessage assistant(const QString &content, const std::optional<QList<ToolCall>> &toolCalls = std::nullopt,
                                 const std::optional<QString> &reasoning = std::nullopt);
    static ChatMessage system(const QString &content);
    static ChatMessage tool(const QString &toolCallId, const QString &content);

    nlohmann::json toJson() const;
    // None when "role" is missing or a tool call lacks one of its members.
    static std::optional<ChatMessage> fromJson(const nlohmann::json &value);
};

// A tool offered to the model.
struct ToolSpec
{
    struct Function
    {
        QString name;
        QString description;
        JSON parameters; // the JSON-schema object of the arguments
    };

    QString type = QStringLiteral("function");
    Function function;

    nlohmann::json toJson() const;
    static std::optional<ToolSpec> fromJson(const nlohmann::json &value);
};

// One event of a streamed reply.
struct StreamEvent
{
    enum class Kind { text, reasoning, done };

    Kind kind = Kind::text;
    QString fragment;                  // text and reasoning
    ChatMessage message;               // done
    std::optional<QString> finishReason; // done

    static StreamEvent text(const QString &fragment) { return {Kind::text, fragment, {}, {}}; }
    static StreamEvent reasoning(const QString &fragment) { return {Kind::reasoning, fragment, {}, {}}; }
    static StreamEvent done(const ChatMessage &message, const std::optional<QString> &finishReason)
    {
        return {Kind::done, {}, message, finishReason};
    }

    bool operator==(const StreamEvent &other) const;
};

// JSON values inside messages go out by the JSON type's rules; a value it cannot write
// (a number that is not finite) goes out as null rather than failing the request.
nlohmann::json wireJson(const JSON &value);
