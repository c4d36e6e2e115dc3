#pragma once

#include "ChatCard.h"
#include "ChatCardFormat.h"

#include <optional>

// The JSON text stored in a message's cardJSON for a tool's card.
QString chatCardJSONText(const ChatCard &card);
// A stored card, also one written in the tools' older form (suggestions as plain texts).
std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text);
