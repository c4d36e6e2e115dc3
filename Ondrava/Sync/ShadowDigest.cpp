#include "ShadowDigest.h"

#include "AssetCrypto.h"
#include "SyncEntities.h"

#include <QSet>

namespace {

// A noncharacter, which no text a user writes or a peer sends stands in front of.
constexpr char16_t kMark = u'\uFDD0';
constexpr qsizetype kDigestBytes = 16;
// Base64 of 16 bytes without padding.
constexpr qsizetype kDigestChars = 1 + 22;
// Longer texts than this (in UTF-8 bytes, as the shadow stores them) rest as digests: a
// digest is 25 bytes.
constexpr qsizetype kLongerThan = 48;

qsizetype utf8Bytes(const QString &text)
{
    qsizetype out = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is 4 bytes: 2 for each half.
        out += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    return out;
}

// Of the text's UTF-16 units as this device holds them: a digest is only ever compared here.
QString digest(const QString &text)
{
    const QByteArray units(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
    const QByteArray hash = AssetCrypto::sha256(units).left(kDigestBytes);
    return QChar(kMark) + QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

namespace ShadowDigest {

bool keepsWhole(const QString &entity)
{
    static const QSet<QString> whole{SyncEntities::people,        SyncEntities::documents,    SyncEntities::cards,
                                     SyncEntities::devices,       SyncEntities::secrets,      SyncEntities::providerKeys,
                                     SyncEntities::family,        SyncEntities::members,      SyncEntities::familyDevices};
    return whole.contains(entity);
}

bool isDigest(const SyncValue &value)
{
    if (value.kind() != SyncValue::Kind::string)
        return false;
    const QString &text = value.text();
    return text.size() == kDigestChars && text.front() == QChar(kMark);
}

SyncValue stored(const QString &entity, const SyncValue &value)
{
    if (value.kind() != SyncValue::Kind::string || isDigest(value) || keepsWhole(entity))
        return value;
    const QString &text = value.text();
    if (text.size() * 3 <= kLongerThan || text.startsWith(QLatin1String("sha256:")) || utf8Bytes(text) <= kLongerThan)
        return value;
    return SyncValue::string(digest(text));
}

bool matches(const SyncValue *value, const SyncValue *held)
{
    if (held && isDigest(*held))
        return value && value->kind() == SyncValue::Kind::string
            && (value->text() == held->text() || digest(value->text()) == held->text());
    return sameValue(value, held);
}

} // namespace ShadowDigest
