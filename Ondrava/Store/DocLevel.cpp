/*
 * Grades a document by the days left until its expiry and words that count for display. The kind
 * of document picks the thresholds in docLevel, and the signed day count it returns alongside the
 * level is the form expiryCountdownText takes.
 */
#include "DocLevel.h"

#include "AppLanguage.h"

const QStringList &longValidityKinds()
{
    static const QStringList kinds = {u"passport"_qs, u"visa"_qs, u"hk_macau_permit"_qs, u"green_card"_qs};
    return kinds;
}

bool isLongValidityKind(const QString &type)
{
    return longValidityKinds().contains(type);
}

std::optional<std::pair<DocLevel, qint64>> docLevel(const Day &today, const QString &type,
                                                    const std::optional<Day> &expiry)
{
    if (!expiry)
        return std::nullopt;
    const qint64 days = expiry->dayNumber() - today.dayNumber();
    // The expiry day itself, 0 days left, still counts as urgent.
    if (days < 0)
        return std::pair{DocLevel::expired, days};
    const bool longer = isLongValidityKind(type);
    // Both limits are inclusive and the tighter one is tested first: with 20 days left a passport
    // is urgent, an ordinary kind only soon.
    if (days <= (longer ? 30 : 7))
        return std::pair{DocLevel::urgent, days};
    if (days <= (longer ? kLongSoonDays : kSoonDays))
        return std::pair{DocLevel::soon, days};
    return std::pair{DocLevel::ok, days};
}

QString expiryCountdownText(qint64 days, const QString &language)
{
    if (days == 0)
        return localizedText(u"今天到期"_qs, language);
    const QString key = days > 0 ? u"还有 %n 天"_qs : u"已过期 %n 天"_qs;
    // The wording carries the sign, so the count is passed as a magnitude: -40 becomes 40.
    return localizedCount(key, days > 0 ? days : -days, language);
}

QString expiryCountdownText(qint64 days)
{
    return expiryCountdownText(days, currentLanguage());
}

QString docLevelName(DocLevel level)
{
    switch (level) {
    case DocLevel::soon:
        return QStringLiteral("soon");
    case DocLevel::urgent:
        return QStringLiteral("urgent");
    case DocLevel::expired:
        return QStringLiteral("expired");
    case DocLevel::ok:
        return QStringLiteral("ok");
    case DocLevel::none:
        break;
    }
    return QStringLiteral("none");
}
