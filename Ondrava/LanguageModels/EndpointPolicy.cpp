/*
 * Decides whether a request address may carry a service key: https to a host anywhere, plain http
 * only to a local one. Both host checks first normalise the text, then match names, then parse it
 * as an address literal; a name that matches nothing counts as not local, without a DNS lookup.
 */
#include "EndpointPolicy.h"

#include "AppLanguage.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

bool isLocalNetworkHost(const QString &rawHost)
{
    QString host = rawHost.toLower();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // A fully qualified name may end in a dot: "localhost." is compared as "localhost".
    while (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost" || host.endsWith(u".localhost") || host.endsWith(u".local"))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback() || address.isLinkLocal())
        return true;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool ok = false;
        const QHostAddress v4(address.toIPv4Address(&ok));
        if (ok)
            return isLocalNetworkHost(v4.toString());
        // The unique local range, the IPv6 counterpart of the private IPv4 networks below.
        return address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
    }
    for (const auto &[net, bits] : {std::pair{"10.0.0.0", 8}, std::pair{"172.16.0.0", 12},
                                    std::pair{"192.168.0.0", 16}, std::pair{"169.254.0.0", 16}}) {
        if (address.isInSubnet(QHostAddress(QLatin1String(net)), bits))
            return true;
    }
    return false;
}

bool isThisMachine(const QString &rawHost)
{
    QString host = rawHost.toLower();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    while (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost" || host.endsWith(u".localhost") || host == QHostInfo::localHostName().toLower())
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback())
        return true;
    // Covers a service reached through this machine's own network address instead of loopback.
    return QNetworkInterface::allAddresses().contains(address);
}

QUrl checkedEndpoint(const QString &address, const QString &provider)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty())
        throw LLMError(LLMError::Kind::badRequest, QStringLiteral("invalid base url"), provider);
    if (scheme == u"http" && !isLocalNetworkHost(url.host())) {
        throw LLMError(LLMError::Kind::badRequest,
                       localizedText(QStringLiteral("为保护 API Key，http:// 只能用于本机或局域网地址，请改用 https://")),
                       provider);
    }
    return url;
}
