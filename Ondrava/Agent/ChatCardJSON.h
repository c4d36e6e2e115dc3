#pragma once

#include "ChatCard.h"

#include <optional>

// The JSON text stored in a message's cardJSON.
QString chatCardJSONText(const ChatCard &card);
std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text);
