#pragma once

#include "StoredMessage.h"

#include <QList>

#include <functional>
#include <optional>

class DataStore;

// Reads of a conversation for a model round that stay cheap in a long conversation.
namespace MessageWindow {

// The conversation's newest messages, oldest first: pages of `page` read newest first until
// `enough` (given what was read, newest first) says they suffice, or the conversation ends.
// `newest` is a row the caller holds as it was just stored (a reply of megabytes): while it is
// still the conversation's newest it is taken as it is, not read back from the file.
QList<StoredMessage> newestUntil(DataStore &store, qint64 conversationId,
                                 const std::function<bool(const QList<StoredMessage> &newestFirst)> &enough,
                                 const std::optional<StoredMessage> &newest = std::nullopt, int page = 64);

// The conversation's messages that a round reads: its newest ones, oldest first, enough for a
// history of `window` messages and its latest user message; every message when the
// conversation does not hold that much.
QList<StoredMessage> forRound(DataStore &store, qint64 conversationId, int window);

// The conversation's newest `count` messages, oldest first.
QList<StoredMessage> latest(DataStore &store, qint64 conversationId, int count);

// The conversation's first message of that role.
std::optional<StoredMessage> firstOfRole(DataStore &store, qint64 conversationId, MessageRole role);

// The tool calls of the conversation still waiting for the user's decision.
QList<StoredMessage> pendingCalls(DataStore &store, qint64 conversationId);

} // namespace MessageWindow
