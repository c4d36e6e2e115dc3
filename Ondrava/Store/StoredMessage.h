#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The most images one message carries.
inline constexpr int kMaxMessageImages = 9;

// What a row is. Stored as "user", "assistant", "tool", "card", "event" or "intent"; a value
// this build does not know reads as `other` and stays stored as it was.
enum class MessageRole { user, assistant, tool, card, event, intent, other };

// The state of a tool row, stored as "pending", "approved", "auto" (ran without asking),
// "rejected", "denied" or "failed"; an unknown stored value reads as `other` and is kept.
enum class ToolStatus { pending, approved, automatic, rejected, denied, failed, other };

// Why a turn failed. Stored in the row's "errorKind" beside the failure text; rows written
// before the kind was stored have none and are read from their text.
enum class MessageErrorKind {
    noKey,
    noModel,
    auth,
    rateLimit,
    badRequest,
    server,
    network,
    unsupportedImage,
    timedOut,
    backgroundInterrupted,
    // The address answered with a web page, not the model service.
    webPage,
    // Nothing listens at the service's address on this machine.
    nothingListening,
    // The keyring that holds the service's key is locked.
    keyringLocked,
    // The program ended before the reply was done.
    cutOff,
    // The reply could not be stored, so its actions did not run.
    notStored,
    noConsent,
    // The reply asked for more actions at once than are taken; none ran.
    tooManyActions,
    // The user stopped a reply the service had stopped answering.
    stoppedUnanswered,
    failure,
    other
};

// How a reply ended before it was whole. Stored in the row's "ending" as "stopped" (the user
// stopped it) or "interrupted" (a failure or the program's end cut it off); absent on a whole
// reply. A value this build does not know reads as `other` and is kept.
enum class ReplyEnding { whole, stopped, interrupted, other };

// The endings earlier builds wrote at the end of a cut-off reply's text instead. Rows stored so
// (here or by a device of an earlier build) are read as ending so; the model is shown them too.
inline const QString kStoppedMarker = QStringLiteral("\n\n（已停止）");
inline const QString kInterruptedMarker = QStringLiteral("\n\n（回复中断）");

MessageRole messageRoleOf(QStringView stored);
// The stored value of a role; empty for `other`, whose value only the row knows.
QString storedValue(MessageRole role);
ToolStatus toolStatusOf(QStringView stored);
QString storedValue(ToolStatus status);
MessageErrorKind messageErrorKindOf(QStringView stored);
QString storedValue(MessageErrorKind kind);

// One row of a conversation as the agent stores and replays it. The role, tool status and
// error kind are kept as their stored values, so a value written by a later build survives
// a round trip; code reads and writes them through the enums.
struct StoredMessage
{
    qint64 id = 0;
    qint64 conversationId = 0;
    QString role;
    QString content;
    std::optional<QString> imagePath;
    std::optional<QString> toolCallsJSON;
    std::optional<QString> toolCallId;
    std::optional<QString> toolName;
    std::optional<QString> toolArgs;
    std::optional<QString> toolTitle;
    std::optional<QString> toolStatus;
    std::optional<QString> error;
    QDateTime createdAt;
    std::optional<QString> cardJSON;
    QStringList extraImages;
    std::optional<QString> errorKind;
    std::optional<QString> ending;
    // A row its turn is still writing: a reply streaming in, a tool call running. Kept on this
    // device only; one left so at start-up was cut off when the program ended.
    bool draft = false;

    MessageRole kind() const { return messageRoleOf(role); }
    bool is(MessageRole r) const { return kind() == r; }
    void setKind(MessageRole r) { role = storedValue(r); }

    std::optional<ToolStatus> status() const
    {
        return toolStatus ? std::optional<ToolStatus>(toolStatusOf(*toolStatus)) : std::nullopt;
    }
    bool hasStatus(ToolStatus s) const { return toolStatus && toolStatusOf(*toolStatus) == s; }
    void setStatus(ToolStatus s) { toolStatus = storedValue(s); }

    std::optional<MessageErrorKind> failureKind() const
    {
        return errorKind ? std::optional<MessageErrorKind>(messageErrorKindOf(*errorKind)) : std::nullopt;
    }
    // Marks the row failed with `text` (the stored wording) of `kind`.
    void setFailure(MessageErrorKind kind, const QString &text)
    {
        error = text;
        errorKind = storedValue(kind);
    }

    // How the reply ended: by its stored ending, or for a row stored without one, by the marker
    // an earlier build wrote at the end of its text.
    ReplyEnding replyEnding() const;
    void setEnding(ReplyEnding value);
    // The reply's own text, without the marker of an earlier build.
    QString replyText() const;

    friend bool operator==(const StoredMessage &, const StoredMessage &) = default;
};

Q_DECLARE_METATYPE(StoredMessage)
