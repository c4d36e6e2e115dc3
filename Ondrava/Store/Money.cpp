/*
 * Formats amounts in fen or yuan and converts yuan to fen. Both formatters produce the digits of
 * the magnitude only and leave the sign, currency mark and thousands commas to styled.
 */
#include "Money.h"

#include <cmath>

namespace {

// `digits` is the magnitude, "1234" or "1234.50".
QString styled(QString digits, bool negative, const MoneyStyle &style)
{
    if (style.grouping) {
        const qsizetype point = digits.indexOf(u'.');
        // Goes from right to left, so an inserted comma does not shift the places still to come:
        // "1234567.50" gets one at 4, then at 1, giving "1,234,567.50". Stopping at 0 keeps "123"
        // free of a leading comma.
        for (qsizetype i = (point < 0 ? digits.size() : point) - 3; i > 0; i -= 3)
            digits.insert(i, u',');
    }
    const QString currency = style.currency ? QStringLiteral("¥") : QString();
    if (!negative)
        return currency + digits;
    return style.minus == MoneyStyle::Minus::beforeCurrency ? u'-' + currency + digits : currency + u'-' + digits;
}

} // namespace

QString formatFen(qint64 fen, const MoneyStyle &style)
{
    // Unsigned, so that the magnitude of the most negative amount still fits.
    const quint64 magnitude = fen < 0 ? 0 - quint64(fen) : quint64(fen);
    QString digits = QString::number(magnitude / 100);
    // With wholeWithoutFraction, 500 fen gives "5" but 550 gives "5.50". The padding turns 5 fen
    // into "0.05".
    if (!style.wholeWithoutFraction || magnitude % 100 != 0)
        digits += QString::asprintf(".%02d", int(magnitude % 100));
    return styled(digits, fen < 0, style);
}

QString formatYuan(double yuan, const MoneyStyle &style)
{
    if (!std::isfinite(yuan))
        return (style.currency ? QStringLiteral("¥") : QString()) + QString::number(yuan);
    // Amounts beyond 64-bit integers have always kept their two fraction digits.
    const bool whole = yuan == std::round(yuan) && std::fabs(yuan) < 9.2e18;
    const char *format = whole && style.wholeWithoutFraction ? "%.0f" : "%.2f";
    return styled(QString::asprintf(format, std::fabs(yuan)), yuan < 0, style);
}

std::optional<qint64> fenOfYuan(double yuan)
{
    // Rounds because the product can fall just short: 19.99 * 100 is slightly under 1999, and a
    // bare cast would give 1998.
    const double fen = std::round(yuan * 100);
    // Checked before the cast, since converting a double outside the range of qint64 is undefined.
    // The limit lies just under 2^63, and NaN and infinity are refused as well.
    if (!std::isfinite(fen) || std::abs(fen) >= 9.2e18)
        return std::nullopt;
    return qint64(fen);
}
