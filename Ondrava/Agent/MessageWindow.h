#pragma once

#include "StoredMessage.h"

#include <QList>

class DataStore;

// Reads of a conversation for a model round that stay cheap in a long conversation.
namespace MessageWindow {

// The conversation's messages that a round reads: its newest ones, oldest first, enough for a
// history of `window` messages and its latest user message; every message when the newest do
// not hold that much.
QList<StoredMessage> forRound(DataStore &store, qint64 conversationId, int window);

// The tool calls of the conversation still waiting for the user's decision.
QList<StoredMessage> pendingCalls(DataStore &store, qint64 conversationId);

} // namespace MessageWindow
