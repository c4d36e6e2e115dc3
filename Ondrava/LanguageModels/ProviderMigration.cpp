/*
 * Turns an old single-service configuration into per-service settings, and converts custom
 * services and probe results to and from JSON. The run function resolves the main address, then
 * the vision address, through serviceId, which reuses a known service or adds a custom one to the
 * result being built. No key passes through here: the input says only whether keys exist, and the
 * result names the services they go to.
 */
#include "ProviderMigration.h"

#include "ProviderCatalog.h"

#include <QUrl>

#include <cmath>

#include <nlohmann/json.hpp>

namespace {

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// A value such as 1 or "true" counts as absent, since get<bool> would throw on it.
std::optional<bool> optionalBool(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

} // namespace

nlohmann::json CustomProvider::toJson() const
{
    return {{"id", id.toStdString()}, {"name", name.toStdString()}, {"baseURL", baseURL.toStdString()}};
}

std::optional<CustomProvider> CustomProvider::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    CustomProvider p;
    for (auto [key, field] : {std::pair{"id", &p.id}, std::pair{"name", &p.name}, std::pair{"baseURL", &p.baseURL}}) {
        auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
        *field = QString::fromStdString(it->get<std::string>());
    }
    return p;
}

std::optional<QList<CustomProvider>> CustomProvider::listFromJson(const QByteArray &data)
{
    // With exceptions off, broken or empty input becomes a discarded value, which fails the array
    // check; "[]" passes and gives an empty list.
    const auto value = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!value.is_array())
        return std::nullopt;
    QList<CustomProvider> list;
    for (const auto &element : value) {
        // One unreadable element rejects the whole list, so a partial list is never returned as if
        // complete.
        auto p = fromJson(element);
        if (!p)
            return std::nullopt;
        list.append(*p);
    }
    return list;
}

QByteArray CustomProvider::listToJson(const QList<CustomProvider> &list)
{
    nlohmann::json array = nlohmann::json::array();
    for (const auto &p : list)
        array.push_back(p.toJson());
    return QByteArray::fromStdString(array.dump());
}

nlohmann::json Caps::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    if (vision)
        object["vision"] = *vision;
    if (search)
        object["search"] = *search;
    // JSON has no form for NaN or infinity, so such a time is left out as if unset.
    if (searchAt && std::isfinite(*searchAt))
        object["searchAt"] = *searchAt;
    return object;
}

std::optional<Caps> Caps::fromJson(const nlohmann::json &value)
{
    if (!value.is_object())
        return std::nullopt;
    Caps caps;
    caps.vision = optionalBool(value, "vision");
    caps.search = optionalBool(value, "search");
    if (auto it = value.find("searchAt"); it != value.end() && it->is_number()) {
        const double at = it->get<double>();
        if (std::isfinite(at))
            caps.searchAt = at;
    }
    return caps;
}

namespace ProviderMigration {

QString serviceId(const QString &baseURL, QList<CustomProvider> &customs, QMap<QString, QString> &bases)
{
    if (auto row = Provider::matching(baseURL))
        return row->id;
    const QString key = baseMatchKey(baseURL);
    for (const auto &c : customs) {
        if (baseMatchKey(c.baseURL) == key)
            return c.id;
    }
    CustomProvider created;
    // The number follows the list's length: from an empty list, the first unknown address gets
    // custom_1, the second custom_2.
    created.id = QStringLiteral("custom_%1").arg(customs.size() + 1);
    const QUrl url(baseURL);
    // An address without a scheme, such as "example.com/v1", parses as a path with no host and
    // gets the fixed name.
    created.name = url.isValid() && !url.host().isEmpty() ? url.host() : QStringLiteral("自定义");
    created.baseURL = baseURL;
    customs.append(created);
    bases.insert(created.id, baseURL);
    return created.id;
}

Result run(const Old &old)
{
    Result r;
    QString mainBase = trimmedOrEmpty(old.baseURL);
    if (mainBase.isEmpty())
        mainBase = Provider::find(QStringLiteral("ark_plan"))->baseURL;
    const QString mainId = serviceId(mainBase, r.customs, r.bases);

    QString mainModel = trimmedOrEmpty(old.model);
    if (mainModel.isEmpty()) {
        const auto row = Provider::find(mainId);
        mainModel = row ? row->defaultModel : QString();
    }
    r.models.insert(mainId, mainModel);

    const QString visionModel = trimmedOrEmpty(old.visionModel);
    if (!visionModel.isEmpty()) {
        QString visionBase = trimmedOrEmpty(old.visionBase);
        if (visionBase.isEmpty())
            visionBase = Provider::find(QStringLiteral("ark_api"))->baseURL;
        // The list already holds what the main address added, so a vision address with the same
        // match key gets the same id.
        const QString visionId = serviceId(visionBase, r.customs, r.bases);
        r.visionFallback = Fallback{visionId, visionModel};
        if (visionId != mainId) {
            if (!r.models.contains(visionId))
                r.models.insert(visionId, visionModel);
            // At most one of these two is set. With hasKey alone, the main key goes to both
            // services.
            if (old.hasVisionKey)
                r.visionKeyTo = visionId;
            else if (old.hasKey)
                r.copyMainKeyTo = visionId;
        }
    }
    if (old.hasKey)
        r.mainKeyTo = mainId;
    r.active = mainId;
    return r;
}

} // namespace ProviderMigration
