#pragma once

#include <QList>
#include <QString>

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

    // The region of the system locale, or none when it has none.
    static std::optional<QString> systemRegionCode();
    // The region the system locale names, other when it names none.
    static Region ofSystem() { return fromLocaleRegion(systemRegionCode()); }

private:
    Value m_value;
};

// The region the program serves now. The features hold this; the container's is the user's
// stored choice (`StoredRegion`).
class RegionSource
{
public:
    virtual ~RegionSource() = default;
    virtual Region current() const = 0;

    // The system locale's: what a feature holds unless it is given the user's.
    static const RegionSource &system();
};

class SystemRegion final : public RegionSource
{
public:
    Region current() const override { return Region::ofSystem(); }
};

inline const RegionSource &RegionSource::system()
{
    static const SystemRegion region;
    return region;
}

inline size_t qHash(Region region, size_t seed = 0)
{
    return qHash(region.rawValue(), seed);
}
