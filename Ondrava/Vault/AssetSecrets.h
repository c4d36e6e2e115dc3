#pragma once

#include "AssetModels.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Finds secrets typed into free text (a keyword, a separator, the value) before the text
// leaves the device. Stateless apart from its compiled pattern; any thread.
namespace SecretScrubber {

inline constexpr char16_t mask[] = u"••••••";

struct Hit
{
    // Position and length of the value in the scanned text, in UTF-16 units.
    qsizetype start = 0;
    qsizetype length = 0;
    QString secret;
    AssetFieldType type = AssetFieldType::password;

    bool operator==(const Hit &) const = default;
};

QList<Hit> scan(const QString &text);
QString scrub(const QString &text);

} // namespace SecretScrubber

// Password generator, strength estimate and time-based two-factor codes; any thread.
namespace AssetSecrets {

QString generatePassword(int length, bool upper, bool digits, bool symbols);
// Bits: UTF-16 length × log2 of the character pool the value draws on.
double passwordStrength(const QString &value);
// "weak", "fair", "strong" or "excellent".
QString strengthClass(const QString &value);

std::optional<QByteArray> base32Decode(const QString &text);
// RFC 6238 over HMAC-SHA1; `secondsSince1970` may be negative only in tests of nothing.
std::optional<QString> totpCode(const QString &secret, qint64 secondsSince1970, int period = 30, int digits = 6);
int totpSecondsLeft(qint64 secondsSince1970, int period = 30);

} // namespace AssetSecrets
