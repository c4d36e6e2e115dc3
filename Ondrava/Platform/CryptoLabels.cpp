#include "CryptoLabels.h"

#include "AssetCrypto.h"

namespace CryptoLabels {

QString pairCode(const QByteArray &publicKey)
{
    const QByteArray digest = AssetCrypto::sha256(QByteArray(pairSas) + publicKey);
    const auto byte = [&](int i) { return quint32(quint8(digest[i])); };
    const quint32 value = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return QStringLiteral("%1").arg(value % 10000, 4, 10, QLatin1Char('0'));
}

} // namespace CryptoLabels
