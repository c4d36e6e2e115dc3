#include "Base64Url.h"

#include "AssetCrypto.h"

namespace Base64Url {

QString encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decode(const QString &text)
{
    QString standard = text;
    standard.replace(u'-', u'+').replace(u'_', u'/');
    while (standard.size() % 4 != 0)
        standard.append(u'=');
    return AssetCrypto::fromBase64(standard);
}

} // namespace Base64Url
