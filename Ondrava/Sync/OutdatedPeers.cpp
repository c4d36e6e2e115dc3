#include "OutdatedPeers.h"

#include "AppLanguage.h"
#include "SyncEngine.h"

#include <algorithm>

namespace OutdatedPeers {

namespace {

quint64 pieceValue(const QString &piece)
{
    // The leading run of what Unicode calls numbers; only a plain decimal run counts.
    const QList<uint> points = piece.toUcs4();
    QString digits;
    bool plain = true;
    for (const uint point : points) {
        if (!QChar::isNumber(char32_t(point)))
            break;
        if (point < '0' || point > '9')
            plain = false;
        digits += QChar::fromUcs4(char32_t(point));
    }
    if (digits.isEmpty() || !plain)
        return 0;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QList<quint64> versionParts(const QString &version)
{
    QList<quint64> parts;
    for (const QString &piece : version.trimmed().split(QLatin1Char('.'), Qt::KeepEmptyParts))
        parts << pieceValue(piece);
    return parts;
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<quint64> left = versionParts(a);
    const QList<quint64> right = versionParts(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const quint64 x = i < left.size() ? left[i] : 0;
        const quint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString minimumVersion(const QString &platform)
{
    if (platform == QLatin1String("ios"))
        return QStringLiteral("1.1.0");
    // Every version of this application publishes its device key.
    if (platform == QLatin1String("linux"))
        return QStringLiteral("0.1.0");
    return QStringLiteral("1.5.0");
}

bool isOutdated(const SyncPeer &peer)
{
    const QString app = peer.info.app.trimmed();
    return app.isEmpty() || compareVersions(app, minimumVersion(peer.info.platform)) < 0;
}

} // namespace OutdatedPeers

QList<SyncPeer> outdatedPeers(const QList<SyncPeer> &peers)
{
    QList<SyncPeer> old;
    std::copy_if(peers.begin(), peers.end(), std::back_inserter(old), OutdatedPeers::isOutdated);
    return old;
}

QString outdatedDeviceWarning(const SyncPeer &peer)
{
    return localizedText(QString::fromUtf8("你的『%1』版本较旧，放进家庭前请先升级它。"))
        .arg(displayName(peer));
}
