/*
 * Replaces each "%@" in a single forward pass, stopping when either placeholders or values run out
 * and then appending the rest of the format unchanged.
 */
#include "Placeholders.h"

QString fillPlaceholders(QString format, const QStringList &values)
{
    QString out;
    out.reserve(format.size());
    qsizetype from = 0;
    int next = 0;
    while (true) {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0 || next >= values.size())
            break;
        out += QStringView(format).mid(from, at - from);
        out += values[next++];
        from = at + 2;
    }
    out += QStringView(format).mid(from);
    return out;
}
