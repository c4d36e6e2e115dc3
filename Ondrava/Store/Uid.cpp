/*
 * Fills 16 bytes from the clock and random bits, or from a hash, stamps the UUID version and
 * variant bits on them, and writes them as text. Both kinds of uid share one formatter and differ
 * only in where their bytes come from.
 */
#include "Uid.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

#include <array>

namespace {

QString uuidText(const std::array<quint8, 16> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += u'-';
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0f]);
    }
    return out;
}

} // namespace

QString uuidText(const QByteArray &bytes)
{
    Q_ASSERT(bytes.size() == 16);
    std::array<quint8, 16> raw{};
    memcpy(raw.data(), bytes.constData(), qMin<qsizetype>(bytes.size(), 16));
    return uuidText(raw);
}

QString newUid(quint64 millisecondsSince1970)
{
    std::array<quint8, 16> bytes{};
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    memcpy(bytes.data(), random.data(), bytes.size());
    // The most significant byte goes first, over the random ones, which makes text order follow
    // time. Only the low 48 bits of the count fit.
    for (int i = 0; i < 6; ++i)
        bytes[i] = quint8(millisecondsSince1970 >> (8 * (5 - i)));
    bytes[6] = quint8(0x70 | (bytes[6] & 0x0f));
    bytes[8] = quint8(0x80 | (bytes[8] & 0x3f));
    return uuidText(bytes);
}

QString newUid()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A negative count cast to unsigned would become huge and sort after real times.
    return newUid(quint64(qMax<qint64>(0, now)));
}

QString stableUid(const QString &nameSpace, const QString &key)
{
    // This text is the identity: changing its form would give existing singletons new uids.
    const QByteArray name = QStringLiteral("ondrava:%1:%2").arg(nameSpace, key).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha256);
    std::array<quint8, 16> bytes{};
    memcpy(bytes.data(), digest.constData(), bytes.size());
    bytes[6] = quint8(0x80 | (bytes[6] & 0x0f));
    bytes[8] = quint8(0x80 | (bytes[8] & 0x3f));
    return uuidText(bytes);
}
