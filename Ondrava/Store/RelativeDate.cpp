/*
 * Turns moments into display text: as a distance from now through ICU, or as month, day and time
 * through QLocale. relativeDateText() picks the largest unit the distance fills, cuts the amount
 * to whole units and passes it on with its sign, which tells ICU past from future.
 */
#include "RelativeDate.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

QString relativeDateText(const QDateTime &date, const QDateTime &now, const QString &language)
{
    const double seconds = std::trunc(double(now.msecsTo(date)) / 1000.0); // negative: in the past
    const double magnitude = std::fabs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = seconds;
    // Units are fixed lengths, not calendar steps: 29 days give 4 weeks, and 364 days give 12
    // months of 30 days.
    if (magnitude >= 365.0 * 86400) {
        unit = UDAT_REL_UNIT_YEAR;
        amount = std::trunc(seconds / (365.0 * 86400));
    } else if (magnitude >= 30.0 * 86400) {
        unit = UDAT_REL_UNIT_MONTH;
        amount = std::trunc(seconds / (30.0 * 86400));
    } else if (magnitude >= 7.0 * 86400) {
        unit = UDAT_REL_UNIT_WEEK;
        amount = std::trunc(seconds / (7.0 * 86400));
    } else if (magnitude >= 86400) {
        unit = UDAT_REL_UNIT_DAY;
        amount = std::trunc(seconds / 86400);
    } else if (magnitude >= 3600) {
        unit = UDAT_REL_UNIT_HOUR;
        // Truncation treats past and future alike: 90 minutes ago is -5400 seconds and gives -1
        // hour, where rounding down would give -2.
        amount = std::trunc(seconds / 3600);
    } else if (magnitude >= 60) {
        unit = UDAT_REL_UNIT_MINUTE;
        amount = std::trunc(seconds / 60);
    }
    // Any language starting with "zh" uses zh_CN. The toUtf8() temporary lives until the end of
    // this statement, long enough for the Locale constructor to read it.
    const icu::Locale locale(language.startsWith(u"zh") ? "zh_CN" : language.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return date.toLocalTime().toString(Qt::ISODate);
    icu::UnicodeString out;
    formatter.format(amount, unit, out, status);
    if (U_FAILURE(status))
        return date.toLocalTime().toString(Qt::ISODate);
    // Both string types hold UTF-16, so the units are copied unchanged; the length is passed
    // because getBuffer() does not promise a terminator.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString monthDayTimeText(const QDateTime &time, const QString &language)
{
    const QDateTime local = time.toLocalTime();
    if (language == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, QStringLiteral("MMM d, h:mm AP"));
    return QLocale(QLocale::Chinese, QLocale::China).toString(local, QStringLiteral("M月d日 HH:mm"));
}
