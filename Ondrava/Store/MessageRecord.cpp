/*
 * Copies messages between StoredMessage and the database row: the constructor writes a new row,
 * storedMessage reads it back, and apply updates it as the message changes. A new field has to be
 * added to the constructor and storedMessage, and to apply if it can change later.
 */
#include "MessageRecord.h"

#include "Uid.h"

namespace {

QVariant optionalField(const std::optional<QString> &value)
{
    // No value becomes an invalid QVariant, the same as the default in the field list, while an
    // empty string is still passed on as a value.
    return value ? QVariant(*value) : QVariant();
}

} // namespace

MessageRecord::MessageRecord(const StoredMessage &message, qint64 id)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_conversationId, message.conversationId);
    initField(f_role, message.role);
    initField(f_content, message.content);
    initField(f_imagePath, optionalField(message.imagePath));
    initField(f_toolCallsJSON, optionalField(message.toolCallsJSON));
    initField(f_toolCallId, optionalField(message.toolCallId));
    initField(f_toolName, optionalField(message.toolName));
    initField(f_toolArgs, optionalField(message.toolArgs));
    initField(f_toolTitle, optionalField(message.toolTitle));
    initField(f_toolStatus, optionalField(message.toolStatus));
    initField(f_error, optionalField(message.error));
    initField(f_createdAt, message.createdAt);
    initField(f_cardJSON, optionalField(message.cardJSON));
    initField(f_extraImages, message.extraImages);
    initField(f_errorKind, optionalField(message.errorKind));
    initField(f_ending, optionalField(message.ending));
    initField(f_draft, message.draft);
}

StoredMessage MessageRecord::storedMessage() const
{
    // The result carries the row's id, not the one the message had when it was stored. The uid
    // stays behind in the row.
    StoredMessage m;
    m.id = id();
    m.conversationId = conversationId();
    m.role = role();
    m.content = content();
    m.imagePath = imagePath();
    m.toolCallsJSON = toolCallsJSON();
    m.toolCallId = toolCallId();
    m.toolName = toolName();
    m.toolArgs = toolArgs();
    m.toolTitle = toolTitle();
    m.toolStatus = toolStatus();
    m.error = error();
    m.createdAt = createdAt();
    m.cardJSON = cardJSON();
    m.extraImages = extraImages();
    m.errorKind = errorKind();
    m.ending = ending();
    m.draft = draft();
    return m;
}

void MessageRecord::apply(const StoredMessage &message)
{
    // Takes a whole message, not a patch: an optional left unset in `message` is written too and
    // replaces what the row had.
    setContent(message.content);
    setToolStatus(message.toolStatus);
    setToolTitle(message.toolTitle);
    setError(message.error);
    setImagePath(message.imagePath);
    setCardJSON(message.cardJSON);
    setExtraImages(message.extraImages);
    setErrorKind(message.errorKind);
    setEnding(message.ending);
    // A reply's tool calls are known only once it has streamed in whole.
    if (draft())
        setToolCallsJSON(message.toolCallsJSON);
    // Must come after the draft() test above. The call that finishes a reply brings `draft` as
    // false; set first, it would make that test fail and the tool calls would not be written.
    setDraft(message.draft);
}
