#pragma once

#include "ChatCard.h"
#include "ChatCardFormat.h"

#include <optional>

// The tools hand over the narrower card of the tool layer; the chat stores and reads every
// card in the one chat card form.

// A tool's card in the chat form: its suggestion texts become questions.
chatcard::ChatCard chatCardFromTool(const ChatCard &card);
// The JSON text stored in a message's cardJSON for a tool's card.
QString chatCardJSONText(const ChatCard &card);
// A stored card, also one written in the tools' older form (suggestions as plain texts).
std::optional<chatcard::ChatCard> chatCardFromJSONText(const std::optional<QString> &text);
