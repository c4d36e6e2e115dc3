#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The user's region: selects region-specific document types and profile fields.
class Region
{
public:
    enum Value { cn, us, other };

    constexpr Region(Value value = other) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    // Exactly "cn", "us" or "other"; none for any other text.
    static std::optional<Region> fromRawValue(const QString &raw);
    static QList<Region> allCases();

    // A locale's region identifier: "CN" → cn, "US" → us (any case, spaces and tabs around
    // it ignored), anything else or none → other.
    static Region fromLocaleRegion(const std::optional<QString> &identifier);
    // The label of the automatic choice, e.g. "自动（中国大陆）", in `language`.
    static QString label(const QString &language);
    // The display name of a region in `language`.
    static QString name(Region region, const QString &language);

    // The region of the running program: the stored setting when valid, else the system's.
    // Computed once and cached until `resetCache`, which the container calls when the
    // provider is installed, when the locale changes and when a profile entry is saved.
    static Region current();
    static void setStoredRegionProvider(std::function<std::optional<QString>()> provider);
    static void resetCache();
    // The region of the system locale, or none when it has none.
    static std::optional<QString> systemRegionCode();

private:
    Value m_value;
};

inline size_t qHash(Region region, size_t seed = 0)
{
    return qHash(region.rawValue(), seed);
}
