/*
 * Looks up message formats in the language tables and fills in their arguments, either as a
 * Chinese and interface-language pair or for the interface alone, and formats elapsed time.
 */
#include "LocalizedPair.h"

#include "AppLanguage.h"
#include "PlaceholderText.h"

#include <cmath>

namespace {

// Numbers come in as integers, so their text is plain ASCII digits without grouping.
QStringList texts(const QVariantList &args)
{
    QStringList out;
    out.reserve(args.size());
    for (const QVariant &arg : args)
        out << arg.toString();
    return out;
}

} // namespace

MessagePair localizedPair(const QString &format, const QVariantList &args)
{
    return {fillPlaceholders(localizedText(format, QStringLiteral("zh")), texts(args)),
            fillPlaceholders(localizedText(format, currentLanguage()), texts(args))};
}

QString localizedFormat(const QString &format, const QVariantList &args)
{
    return fillPlaceholders(localizedText(format), texts(args));
}

QString formatElapsed(double seconds)
{
    // Infinite, NaN and negative values count as 0, since converting them to an integer would be
    // undefined or show a minus sign. Fractions are dropped: 59.9 gives "0:59".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}
