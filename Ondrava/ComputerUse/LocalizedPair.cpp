#include "LocalizedPair.h"

#include "AppLanguage.h"

#include <cmath>

QString fillFormat(const QString &format, const QVariantList &args)
{
    QString out;
    qsizetype index = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        if (format.at(i) == u'%' && format.mid(i, 2) == QLatin1String("%@")) {
            out += index < args.size() ? args.at(index++).toString() : QString();
            i += 2;
        } else if (format.at(i) == u'%' && format.mid(i, 4) == QLatin1String("%lld")) {
            out += index < args.size() ? QString::number(args.at(index++).toLongLong()) : QString();
            i += 4;
        } else {
            out += format.at(i++);
        }
    }
    return out;
}

MessagePair localizedPair(const QString &format, const QVariantList &args)
{
    return {fillFormat(localizedText(format, QStringLiteral("zh")), args),
            fillFormat(localizedText(format, currentLanguage()), args)};
}

QString localizedFormat(const QString &format, const QVariantList &args)
{
    return fillFormat(localizedText(format), args);
}

QString formatElapsed(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar(u'0'));
}
