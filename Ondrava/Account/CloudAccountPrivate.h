#pragma once

// What the files of the cloud account share: the keys it keeps in the app's defaults and the
// steps more than one flow takes.

#include "CloudClient.h"
#include "CloudCrypto.h"

#include <QString>

#include <exception>

namespace CloudAccountDetail {

inline const QString kEmail = QStringLiteral("cloud.email");
inline const QString kRev = QStringLiteral("cloud.rev");
inline const QString kLast = QStringLiteral("cloud.last");
inline const QString kConflict = QStringLiteral("cloud.conflict");
inline const QString kFresh = QStringLiteral("cloud.fresh");
inline const QString kRevoke = QStringLiteral("cloud.revoke");
inline const QString kMethods = QStringLiteral("cloud.methods");
inline const QString kExpired = QStringLiteral("cloud.expired");
inline const QString kCutOff = QStringLiteral("roster.cutOff");
// The account's key this device did not follow: "removed:" or "unknown:" and its fingerprint.
inline const QString kHeld = QStringLiteral("cloud.held");

// Where the highest epoch of an account's bundle this device saw is kept; it outlives a sign-out.
inline QString epochKey(const QString &email)
{
    return QStringLiteral("cloud.epoch.") + CloudCrypto::fingerprint(email.toUtf8());
}

// Whether a failed call failed because the session is no longer valid.
bool isUnauthorized(std::exception_ptr error);

// A password sign-in: the keys derived under the account's own parameters, and the session.
struct PasswordLogin
{
    CloudCrypto::Keys keys;
    CloudSession session;
};
QCoro::Task<PasswordLogin> passwordLogin(const CloudClient &client, QString email, QString password,
                                         std::optional<QString> device);

} // namespace CloudAccountDetail
