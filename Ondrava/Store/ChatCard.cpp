/*
 * Turns chat cards into JSON text and back. Writing leaves unset optional values out, so they read
 * back as unset. Reading tries a strict parser first and then a lenient one for the older form.
 * The strict helpers throw on a wrong type and fromJSON catches that, so callers only ever see a
 * card or nullopt.
 */
#include "ChatCard.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace chatcard {
namespace {

using json = nlohmann::ordered_json;

// Thrown by the strict helpers to reject a whole card from any depth. It carries no detail, and
// the helpers must be called inside a try block like the one in fromJSON.
struct BadCard
{
};

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// A missing key and an explicit null both mean "unset". Any other non-string value throws, so
// "date": 5 rejects the card instead of losing the date silently.
std::optional<QString> optionalText(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BadCard{};
    return QString::fromStdString(it->get<std::string>());
}

QString requiredText(const json &j, const char *key)
{
    auto text = optionalText(j, key);
    if (!text)
        throw BadCard{};
    return *text;
}

std::optional<qint64> optionalInteger(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    // A number written with a fraction, even 3.0, is not an integer to the parser and falls
    // through to the throw below.
    if (it->is_number_integer()) {
        // The parser keeps large positive numbers as unsigned. Converting 9223372036854775808 to
        // qint64 would give a negative number, so values above the signed maximum are refused.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw BadCard{};
        return it->get<qint64>();
    }
    throw BadCard{};
}

bool optionalBool(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw BadCard{};
    return it->get<bool>();
}

// An unset value writes no key at all, while an empty string is written as "" and comes back as an
// empty string, not as nullopt.
void put(json &j, const char *key, const std::optional<QString> &value)
{
    if (value)
        j[key] = utf8(*value);
}

// The lenient counterpart of optionalText: a value of the wrong type counts as missing and never
// throws.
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
    // With the last argument false, malformed text yields a discarded value instead of an
    // exception.
    const auto j = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    auto type = readText(j, "type");
    auto title = readText(j, "title");
    // Type and title are the only fields this form insists on; everything else that is absent or
    // of the wrong type keeps its default.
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
            // Entries that are not strings are skipped. A card in the current form that reaches
            // this reader therefore comes back without its suggestion objects.
            if (s.is_string()) {
                // Each plain text becomes a question.
                const QString text = QString::fromStdString(s.get<std::string>());
                // The text serves as both the chip's label and its prompt.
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

QString ChatCard::jsonText() const
{
    // JSON has no NaN or infinity, and the library would write null, which reads back as a card
    // without an amount. The "{}" returned instead lacks type and title, so both readers turn it
    // down.
    if (amount && !std::isfinite(*amount))
        return QStringLiteral("{}");
    // The ordered JSON type keeps insertion order, so the order of the assignments below is the
    // key order in the stored text.
    json j = json::object();
    j["type"] = utf8(type);
    if (id)
        j["id"] = *id;
    j["title"] = utf8(title);
    put(j, "date", date);
    put(j, "time", time);
    if (amount)
        j["amount"] = *amount;
    put(j, "category", category);
    put(j, "note", note);
    if (startMillis)
        j["startMillis"] = *startMillis;
    put(j, "ref", ref);
    j["state"] = utf8(state);
    json list = json::array();
    for (const Suggestion &s : suggestions) {
        json o = json::object();
        o["label"] = utf8(s.label);
        o["kind"] = utf8(s.kind);
        put(o, "prompt", s.prompt);
        put(o, "date", s.date);
        put(o, "reminderTitle", s.reminderTitle);
        if (s.period)
            o["period"] = *s.period;
        list.push_back(std::move(o));
    }
    j["suggestions"] = std::move(list);
    j["suggestionsUsed"] = suggestionsUsed;
    put(j, "owner", owner);
    put(j, "masked", masked);
    j["hasImage"] = hasImage;
    // dump() throws on strings that are not valid UTF-8; that ends in "{}" too.
    try {
        return QString::fromStdString(j.dump());
    } catch (const json::exception &) {
        return QStringLiteral("{}");
    }
}

std::optional<ChatCard> ChatCard::fromJSON(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const json j = json::parse(text->toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    // Everything that may throw sits in this block, so one bad field gives nullopt and never a
    // half-filled card.
    try {
        ChatCard card;
        card.type = requiredText(j, "type");
        card.title = requiredText(j, "title");
        card.id = optionalInteger(j, "id");
        card.date = optionalText(j, "date");
        card.time = optionalText(j, "time");
        if (const auto it = j.find("amount"); it != j.end() && !it->is_null()) {
            // Whole numbers are accepted as well: 12 becomes 12.0.
            if (!it->is_number())
                throw BadCard{};
            card.amount = it->get<double>();
        }
        card.category = optionalText(j, "category");
        card.note = optionalText(j, "note");
        card.startMillis = optionalInteger(j, "startMillis");
        card.ref = optionalText(j, "ref");
        // Only a missing or null state becomes "active"; an empty string is kept as it is.
        card.state = optionalText(j, "state").value_or(QStringLiteral("active"));
        if (const auto it = j.find("suggestions"); it != j.end() && !it->is_null()) {
            if (!it->is_array())
                throw BadCard{};
            for (const json &e : *it) {
                // One malformed suggestion rejects the whole card, not just that entry.
                if (!e.is_object())
                    throw BadCard{};
                Suggestion s;
                s.label = requiredText(e, "label");
                s.kind = requiredText(e, "kind");
                s.prompt = optionalText(e, "prompt");
                s.date = optionalText(e, "date");
                s.reminderTitle = optionalText(e, "reminderTitle");
                s.period = optionalInteger(e, "period");
                card.suggestions.push_back(std::move(s));
            }
        }
        card.suggestionsUsed = optionalBool(j, "suggestionsUsed");
        card.owner = optionalText(j, "owner");
        card.masked = optionalText(j, "masked");
        card.hasImage = optionalBool(j, "hasImage");
        return card;
    } catch (const BadCard &) {
        return std::nullopt;
    } catch (const json::exception &) {
        return std::nullopt;
    }
}

// Joins only the parts that are set, so a card with a time but no date gives "08:30" without a
// leading space, and one with neither gives an empty string.
QString ChatCard::whenText() const
{
    QStringList parts;
    if (date)
        parts << *date;
    if (time)
        parts << *time;
    return parts.join(u' ');
}

std::optional<ChatCard> ChatCard::fromStored(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The strict reader has to go first: the lenient one would also accept a current card, but
    // would drop its suggestions.
    if (auto card = fromJSON(text))
        return card;
    return olderToolCard(*text);
}

} // namespace chatcard

std::optional<ChatCard> chatCardFromJSONText(const std::optional<QString> &text)
{
    return ChatCard::fromStored(text);
}
