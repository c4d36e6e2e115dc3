#include "Briefing.h"

#include "JSON.h"
#include "SSEAccumulator.h"

#include <nlohmann/json.hpp>

std::optional<Briefing> Briefing::parse(const QString &modelText)
{
    const auto object = extractJSONObject(modelText);
    if (!object)
        return std::nullopt;
    Briefing brief;
    if (auto it = object->find(QStringLiteral("items")); it != object->end() && it->second.isArray()) {
        for (const JSON &element : it->second.arrayValue()) {
            if (!element.isObject())
                continue;
            const JSONObject &item = element.objectValue();
            auto member = [&](const char *key) -> const JSON * {
                auto found = item.find(QString::fromLatin1(key));
                return found == item.end() ? nullptr : &found->second;
            };
            const JSON *title = member("title");
            if (!title || !title->isString() || title->stringValue().isEmpty())
                continue;
            const JSON *detail = member("detail");
            const JSON *prompt = member("prompt");
            brief.items << Item{title->stringValue(), detail && detail->isString() ? detail->stringValue() : QString(),
                                prompt && prompt->isString() ? prompt->stringValue() : title->stringValue()};
        }
    }
    brief.headline = argString(*object, QStringLiteral("headline")).value_or(QString());
    brief.items = brief.items.mid(0, 4);
    // An answer in another shape: kept as the day's, it would also hold back the next try.
    if (brief.empty())
        return std::nullopt;
    return brief;
}

QString Briefing::encoded() const
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Item &item : items) {
        nlohmann::ordered_json j;
        j["title"] = item.title.toStdString();
        j["detail"] = item.detail.toStdString();
        j["prompt"] = item.prompt.toStdString();
        list.push_back(j);
    }
    nlohmann::ordered_json j;
    j["headline"] = headline.toStdString();
    j["items"] = list;
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<Briefing> Briefing::decode(const QString &stored)
{
    const auto j = nlohmann::json::parse(stored.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    auto text = [](const nlohmann::json &o, const char *key) -> std::optional<QString> {
        auto it = o.find(key);
        if (it == o.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    Briefing brief;
    const auto headline = text(j, "headline");
    const auto items = j.find("items");
    if (!headline || items == j.end() || !items->is_array())
        return std::nullopt;
    brief.headline = *headline;
    for (const auto &item : *items) {
        if (!item.is_object())
            return std::nullopt;
        const auto title = text(item, "title"), detail = text(item, "detail"), prompt = text(item, "prompt");
        if (!title || !detail || !prompt)
            return std::nullopt;
        brief.items << Item{*title, *detail, *prompt};
    }
    if (brief.empty())
        return std::nullopt;
    return brief;
}
