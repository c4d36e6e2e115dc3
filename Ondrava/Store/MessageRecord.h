#pragma once

#include "PersistentRecord.h"
#include "StoredMessage.h"

#define MESSAGE_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(qint64, conversationId, setConversationId, Integer, 0, IndexedThenId) \
    F(QString, role, setRole, Text, QString(), None) \
    F(QString, content, setContent, Text, QString(), None) \
    F(std::optional<QString>, imagePath, setImagePath, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolCallsJSON, setToolCallsJSON, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolCallId, setToolCallId, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolName, setToolName, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolArgs, setToolArgs, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolTitle, setToolTitle, OptionalText, QVariant(), None) \
    F(std::optional<QString>, toolStatus, setToolStatus, OptionalText, QVariant(), Indexed) \
    F(std::optional<QString>, error, setError, OptionalText, QVariant(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(std::optional<QString>, cardJSON, setCardJSON, OptionalText, QVariant(), None) \
    F(QStringList, extraImages, setExtraImages, TextList, QStringList(), None) \
    F(std::optional<QString>, errorKind, setErrorKind, OptionalText, QVariant(), None) \
    F(std::optional<QString>, ending, setEnding, OptionalText, QVariant(), None) \
    F(bool, draft, setDraft, Boolean, false, Indexed)

// One row of a conversation: user text, assistant reply, tool step, card or event.
class MessageRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(MessageRecord, MESSAGE_RECORD_FIELDS)
public:
    // The message's own id is ignored: the row takes `id`.
    MessageRecord(const StoredMessage &message, qint64 id);

    StoredMessage storedMessage() const;
    // Writes the fields that change after a row is stored (content and how it ended, tool status
    // and title, error and its kind, images, card, whether it is a draft); the row's identity, role and tool
    // call stay as they are, except that a draft reply takes its tool calls when it is done.
    void apply(const StoredMessage &message);
};
