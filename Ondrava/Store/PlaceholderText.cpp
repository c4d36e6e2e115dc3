/*
 * Fills a format in one pass, copying the text before each placeholder and then the next value.
 */
#include "PlaceholderText.h"

QString fillPlaceholders(const QString &format, const QStringList &values)
{
    static const QString text = QStringLiteral("%@");
    static const QString number = QStringLiteral("%lld");
    QString out;
    out.reserve(format.size());
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype atText = format.indexOf(text, from);
        const qsizetype atNumber = format.indexOf(number, from);
        qsizetype at = atText;
        qsizetype length = text.size();
        // The nearer placeholder wins, whichever kind it is: "%lld / %@" with "3" and "A" gives "3
        // / A".
        if (atNumber >= 0 && (atText < 0 || atNumber < atText)) {
            at = atNumber;
            length = number.size();
        }
        // No placeholder is left, so the remaining values are dropped.
        if (at < 0)
            break;
        out += QStringView(format).mid(from, at - from);
        out += value;
        from = at + length;
    }
    out += QStringView(format).mid(from);
    return out;
}
