/*
 * Turns a card into the JSON text kept with a message and back again. Reading tries the current
 * format first and falls back to a field-by-field reader for the older form, so both kinds of
 * stored text yield the same ChatCard. Text that neither reader accepts gives no card.
 */
#include "ChatCardJSON.h"

#include <nlohmann/json.hpp>

namespace {

std::optional<QString> readText(const nlohmann::json &j, const char *key)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The form cards were stored in before suggestions carried their kind.
std::optional<ChatCard> olderToolCard(const QString &text)
{
    // With exceptions turned off, malformed text comes back as a discarded value, so bad stored
    // JSON ends as nullopt and not as a throw.
    const auto j = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    // Without both type and title there is no card; a missing or mistyped value in another field
    // is skipped and the rest is still read.
    auto type = readText(j, "type");
    auto title = readText(j, "title");
    if (!type || !title)
        return std::nullopt;
    ChatCard card;
    card.type = *type;
    card.title = *title;
    if (auto state = readText(j, "state"))
        card.state = *state;
    if (auto it = j.find("id"); it != j.end() && it->is_number_integer())
        card.id = it->get<qint64>();
    card.date = readText(j, "date");
    card.time = readText(j, "time");
    // Takes whole and fractional numbers alike, so 12 becomes 12.0, whereas id and startMillis
    // accept integers only.
    if (auto it = j.find("amount"); it != j.end() && it->is_number())
        card.amount = it->get<double>();
    card.category = readText(j, "category");
    card.note = readText(j, "note");
    if (auto it = j.find("startMillis"); it != j.end() && it->is_number_integer())
        card.startMillis = it->get<qint64>();
    card.ref = readText(j, "ref");
    if (auto it = j.find("suggestions"); it != j.end() && it->is_array()) {
        for (const auto &s : *it) {
            if (s.is_string()) {
                // Each plain text becomes a question.
                const QString text = QString::fromStdString(s.get<std::string>());
                card.suggestions.push_back({text, QStringLiteral("ask"), text, std::nullopt, std::nullopt, std::nullopt});
            }
        }
    }
    if (auto it = j.find("suggestionsUsed"); it != j.end() && it->is_boolean())
        card.suggestionsUsed = it->get<bool>();
    card.owner = readText(j, "owner");
    card.masked = readText(j, "masked");
    if (auto it = j.find("hasImage"); it != j.end() && it->is_boolean())
        card.hasImage = it->get<bool>();
    return card;
}

} // namespace

QString chatCardJSONText(const ChatCard &card)
{
    return card.jsonText();
}

std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    if (auto card = chatcard::ChatCard::fromJSON(text))
        return card;
    return olderToolCard(*text);
}
