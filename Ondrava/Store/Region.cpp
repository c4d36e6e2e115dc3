/*
 * Converts a region to and from its raw text, derives it from the system locale and names it for
 * display. systemRegionCode() feeds fromLocaleRegion(), whose result label() puts into the text of
 * the automatic choice. Locale codes other than CN and US collapse to other, whereas
 * fromRawValue() returns none for unknown text, so a caller can tell that apart from the text
 * "other".
 */
#include "Region.h"

#include "AppLanguage.h"
#include "TextCut.h"

#include <QCoreApplication>
#include <QLocale>


QString Region::rawValue() const
{
    switch (m_value) {
    case cn:
        return QStringLiteral("cn");
    case us:
        return QStringLiteral("us");
    case other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<Region> Region::fromRawValue(const QString &raw)
{
    // Comparing against rawValue() keeps one set of spellings for both directions.
    for (Region region : allCases()) {
        if (region.rawValue() == raw)
            return region;
    }
    return std::nullopt;
}

QList<Region> Region::allCases()
{
    // A value added to the enum must be listed here too, or fromRawValue() cannot find it.
    return {cn, us, other};
}

Region Region::fromLocaleRegion(const std::optional<QString> &identifier)
{
    if (!identifier)
        return other;
    // " cn" becomes "CN" and matches below; "TW" or "GB" falls through to other.
    const QString normalized = trimSpacesTabs(*identifier).toUpper();
    if (normalized == u"CN")
        return cn;
    if (normalized == u"US")
        return us;
    return other;
}

std::optional<QString> Region::systemRegionCode()
{
    const QLocale locale = QLocale::system();
    if (locale.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    // The territory's two-letter code, the form the region identifier takes.
    return QLocale::territoryToCode(locale.territory());
}

QString Region::name(Region region, const QString &language)
{
    switch (region) {
    case cn:
        return localizedText(QStringLiteral("中国大陆"), language);
    case us:
        return localizedText(QStringLiteral("美国"), language);
    case other:
        break;
    }
    return localizedText(QStringLiteral("其他"), language);
}

QString Region::label(const QString &language)
{
    const QString regionName = name(fromLocaleRegion(systemRegionCode()), language);
    return localizedText(QStringLiteral("自动（%1）"), language).arg(regionName);
}

// Keeps the region names in the translation sources.
[[maybe_unused]] static const char *const kRegionTexts[] = {
    QT_TRANSLATE_NOOP("Ondrava", "中国大陆"), QT_TRANSLATE_NOOP("Ondrava", "美国"),
    QT_TRANSLATE_NOOP("Ondrava", "其他"), QT_TRANSLATE_NOOP("Ondrava", "自动（%1）")};
