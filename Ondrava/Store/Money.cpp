#include "Money.h"

#include <cmath>

QString formatFen(qint64 fen)
{
    // Unsigned, so that the magnitude of the most negative amount still fits.
    const quint64 magnitude = fen < 0 ? 0 - quint64(fen) : quint64(fen);
    QString yuan = QString::number(magnitude / 100);
    for (qsizetype i = yuan.size() - 3; i > 0; i -= 3)
        yuan.insert(i, u',');
    return (fen < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + yuan
        + QString::asprintf(".%02d", int(magnitude % 100));
}

std::optional<qint64> fenOfYuan(double yuan)
{
    const double fen = std::round(yuan * 100);
    if (!std::isfinite(fen) || std::abs(fen) >= 9.2e18)
        return std::nullopt;
    return qint64(fen);
}
