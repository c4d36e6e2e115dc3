#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// A service the user added by hand; the settings keep the list as a JSON array.
struct CustomProvider
{
    QString id;
    QString name;
    QString baseURL;

    bool operator==(const CustomProvider &) const = default;

    nlohmann::json toJson() const;
    // None when a member is missing or not a text.
    static std::optional<CustomProvider> fromJson(const nlohmann::json &value);
    // None when the text is no array of readable services.
    static std::optional<QList<CustomProvider>> listFromJson(const QByteArray &data);
    static QByteArray listToJson(const QList<CustomProvider> &list);
};

// What probes found out about one model of one service.
struct Caps
{
    std::optional<bool> vision;
    std::optional<bool> search;
    std::optional<double> searchAt; // seconds since 1970

    bool operator==(const Caps &) const = default;

    nlohmann::json toJson() const;
    // Missing members, nulls and values of other types read as absent; other members are ignored.
    static std::optional<Caps> fromJson(const nlohmann::json &value);
};

// Maps the older single-service configuration to per-service settings.
namespace ProviderMigration {

struct Old
{
    std::optional<QString> baseURL;
    std::optional<QString> model;
    bool hasKey = false;
    std::optional<QString> visionBase;
    std::optional<QString> visionModel;
    bool hasVisionKey = false;

    bool operator==(const Old &) const = default;
};

struct Fallback
{
    QString id;
    QString model;

    bool operator==(const Fallback &) const = default;
};

struct Result
{
    QString active;
    QList<CustomProvider> customs;
    QMap<QString, QString> bases;
    QMap<QString, QString> models;
    std::optional<QString> mainKeyTo;
    std::optional<QString> visionKeyTo;
    std::optional<QString> copyMainKeyTo;
    std::optional<Fallback> visionFallback;

    bool operator==(const Result &) const = default;
};

QString serviceId(const QString &baseURL, QList<CustomProvider> &customs, QMap<QString, QString> &bases);
Result run(const Old &old);

} // namespace ProviderMigration
