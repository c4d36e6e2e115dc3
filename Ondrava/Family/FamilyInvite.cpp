/*
 * Writes and reads family invite links and sorts scanned text into invite, device link or foreign.
 * link() and parse() are counterparts: the 32-byte secret travels as base64url in k, the name
 * percent-encoded in n, under version v=1. parse() checks length, prefix, URL syntax, version and
 * secret in turn and returns nothing at the first failure; fromLink() adds a fresh id, and
 * recognise() tries it before the device link.
 */
#include "FamilyInvite.h"

#include "LinkPairing.h"
#include "SyncKeys.h"
#include "TextCut.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString scheme = QStringLiteral("ondrava");
const QString host = QStringLiteral("family");

// QUrl folds the scheme and the host to lower case; an invite is matched as written.
bool hasExactSchemeAndHost(const QString &text)
{
    const QString prefix = scheme + QStringLiteral("://") + host;
    if (!text.startsWith(prefix))
        return false;
    if (text.size() == prefix.size())
        return true;
    const QChar next = text.at(prefix.size());
    return next == u'?' || next == u'/' || next == u'#';
}

// Base64url with or without padding, or standard Base64: exactly 32 bytes or none.
std::optional<QByteArray> secretFromKey(QString key)
{
    // 32 bytes make 43 characters unpadded; 43 % 4 is 3, so one "=" is added. A length with
    // remainder 1 would get three, which the pattern below refuses.
    key.replace(u'-', u'+').replace(u'_', u'/');
    while (key.size() % 4 != 0)
        key.append(u'=');
    static const QRegularExpression strict(QStringLiteral("\\A[A-Za-z0-9+/]*={0,2}\\z"));
    if (!strict.match(key).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString FamilyInviteRoute::link(const QByteArray &secret, const QString &name)
{
    if (secret.size() != 32)
        return {};
    // Every value fully percent-encoded, so "&", "=", "%" or "#" in a name cannot end an item.
    const QByteArray query = "v=1&k=" + base64Url(secret).toLatin1() + "&n=" + QUrl::toPercentEncoding(name);
    return scheme + QStringLiteral("://") + host + u'?' + QString::fromLatin1(query);
}

QString FamilyInviteRoute::codeOf(const QByteArray &secret)
{
    return base64Url(secret);
}

std::optional<std::pair<QByteArray, QString>> FamilyInviteRoute::parse(const QString &text)
{
    // Measured before trimming, so surrounding blanks count towards the limit.
    if (text.size() > maxLinkLength)
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (!hasExactSchemeAndHost(trimmed))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("v"))
        || query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded) != QStringLiteral("1"))
        return std::nullopt;
    if (!query.hasQueryItem(QStringLiteral("k")))
        return std::nullopt;
    // QUrlQuery leaves a "+" as it is rather than making it a space, so standard Base64 keys
    // survive.
    const auto secret = secretFromKey(query.queryItemValue(QStringLiteral("k"), QUrl::FullyDecoded));
    if (!secret)
        return std::nullopt;
    // A missing n gives an empty name, and the invite still counts.
    const QString name = cleanName(query.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded));
    return std::make_pair(*secret, name);
}

std::optional<FamilyInviteRoute> FamilyInviteRoute::fromLink(const QString &text)
{
    auto parsed = parse(text);
    if (!parsed)
        return std::nullopt;
    return FamilyInviteRoute{QUuid::createUuid(), std::move(parsed->first), std::move(parsed->second)};
}

QString FamilyInviteRoute::cleanName(const QString &name)
{
    QString clean;
    clean.reserve(name.size());
    // Works on UTF-16 units; the halves of a surrogate pair have a category of their own, so both
    // are kept.
    for (const QChar c : name) {
        // Controls and line or paragraph separators would break the one-line texts it goes into.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            continue;
        clean.append(c);
    }
    // Cut after the removal, so dropped characters do not use up the 20.
    return leadingCharacters(clean, maxNameCharacters);
}

FamilyScan FamilyScan::recognise(const std::optional<QString> &text)
{
    if (!text)
        return {Kind::nothing, std::nullopt};
    // A damaged invite, say with a 31-byte secret, is no invite and goes on to the tests below.
    if (auto route = FamilyInviteRoute::fromLink(*text))
        return {Kind::invite, std::move(route)};
    if (isDeviceLink(*text))
        return {Kind::addDevice, std::nullopt};
    return {Kind::foreign, std::nullopt};
}

bool FamilyScan::isDeviceLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    return LinkRequest::parse(trimmed).has_value();
}

QString FamilyScan::noCodeText()
{
    return tr("没有识别到二维码，请对准后重试");
}

QString FamilyScan::foreignText()
{
    return tr("这不是岚朵的二维码");
}

QString FamilyScan::addDeviceText()
{
    return tr("这是添加设备的二维码，不是家庭邀请。在这台电脑上打开二维码里的链接，岚朵会转到添加设备");
}

QString FamilyScan::deviceRequestText()
{
    return tr("这是添加自己设备的请求，不是加入家庭。新设备登录同一个岚朵账号就会加入同步：『设置 → 岚朵账号 → 多设备同步』");
}

QString FamilyScan::scannerTitle()
{
    return tr("扫描家庭邀请");
}

QString FamilyScan::scannerHint()
{
    return tr("把家人「邀请家人」页上的二维码放进框内");
}
