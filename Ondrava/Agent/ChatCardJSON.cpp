#include "ChatCardJSON.h"

#include <nlohmann/json.hpp>

namespace {

template<typename T>
void putOptional(nlohmann::json &j, const char *key, const std::optional<T> &value)
{
    if (value)
        j[key] = *value;
}

void putText(nlohmann::json &j, const char *key, const std::optional<QString> &value)
{
    if (value)
        j[key] = value->toStdString();
}

std::optional<QString> readText(const nlohmann::json &j, const char *key)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString chatCardJSONText(const ChatCard &card)
{
    nlohmann::json j;
    j["type"] = card.type.toStdString();
    j["title"] = card.title.toStdString();
    j["state"] = card.state.toStdString();
    putOptional(j, "id", card.id);
    putText(j, "date", card.date);
    putText(j, "time", card.time);
    if (card.amount && std::isfinite(*card.amount))
        j["amount"] = *card.amount;
    putText(j, "category", card.category);
    putText(j, "note", card.note);
    putOptional(j, "startMillis", card.startMillis);
    putText(j, "ref", card.ref);
    nlohmann::json suggestions = nlohmann::json::array();
    for (const QString &s : card.suggestions)
        suggestions.push_back(s.toStdString());
    j["suggestions"] = suggestions;
    j["suggestionsUsed"] = card.suggestionsUsed;
    putText(j, "owner", card.owner);
    putText(j, "masked", card.masked);
    j["hasImage"] = card.hasImage;
    return QString::fromStdString(j.dump());
}

std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto j = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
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
    if (auto it = j.find("amount"); it != j.end() && it->is_number())
        card.amount = it->get<double>();
    card.category = readText(j, "category");
    card.note = readText(j, "note");
    if (auto it = j.find("startMillis"); it != j.end() && it->is_number_integer())
        card.startMillis = it->get<qint64>();
    card.ref = readText(j, "ref");
    if (auto it = j.find("suggestions"); it != j.end() && it->is_array()) {
        for (const auto &s : *it) {
            if (s.is_string())
                card.suggestions << QString::fromStdString(s.get<std::string>());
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
