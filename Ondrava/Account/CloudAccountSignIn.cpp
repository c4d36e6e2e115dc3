/*
 * Turns an email with a password or a code, or a session from a social sign-in, into a signed-in
 * account. The flows end alike: the session is adopted, the fresh flag is stored, then sync
 * starts. Flows with a password derive its keys here and send just the authKey of them; the others
 * have no keys to hand on.
 */
#include "CloudAccount.h"
#include "CloudAccountPrivate.h"

#include "AppDefaults.h"
#include "CloudCrypto.h"
#include "SyncEngine.h"

// Every awaited call is made into a named task first: GCC 12 destroys the temporaries of a
// co_await expression (arguments included) a second time.

namespace CloudAccountDetail {

// The order is forced: the account's salt and costs are needed to derive the keys, and login sends
// the derived authKey. A failed step throws before there is a session. `client` is held by
// reference across the waits, so it must outlive the task.
QCoro::Task<PasswordLogin> passwordLogin(const CloudClient &client, QString email, QString password,
                                         std::optional<QString> device)
{
    auto awaited6 = client.prelogin(email);
    const CloudKdf kdf = co_await awaited6;
    auto awaited7 = CloudCrypto::deriveKeys(password, kdf);
    const CloudCrypto::Keys keys = co_await awaited7;
    auto awaited8 = client.login(email, keys.authKey, std::move(device));
    const CloudSession session = co_await awaited8;
    co_return PasswordLogin{keys, session};
}

} // namespace CloudAccountDetail

using namespace CloudAccountDetail;

// ---------------------------------------------------------------- sign-in

QCoro::Task<void> CloudAccount::adoptAndStart(CloudSession session, std::optional<CloudCrypto::Keys> keys, bool fresh,
                                              bool wait)
{
    // Stored before sync is awaited, so a sync failure leaves the account adopted and the flag
    // set.
    adopt(session, keys);
    m_defaults.setValue(kFresh, fresh);
    { auto awaited5 = startSync(fresh, wait); co_await awaited5; }
}

QCoro::Task<void> CloudAccount::signIn(QString email, QString password, bool wait)
{
    auto awaited6 = passwordLogin(m_client, normalizedEmail(email), password, device());
    const PasswordLogin login = co_await awaited6;
    { auto awaited9 = adoptAndStart(login.session, login.keys, true, wait); co_await awaited9; }
}

QCoro::Task<void> CloudAccount::signInWithCode(QString email, QString code, bool wait)
{
    auto awaited10 = m_client.loginWithCode(normalizedEmail(email), code, device());
    const CloudSession session = co_await awaited10;
    { auto awaited11 = adoptAndStart(session, std::nullopt, true, wait); co_await awaited11; }
}

QCoro::Task<void> CloudAccount::registerAccount(QString email, QString password, QString code, bool wait)
{
    auto setting = setNewPassword(email, password, code, false, wait);
    co_await setting;
}

QCoro::Task<void> CloudAccount::resetPassword(QString email, QString password, QString code, bool wait)
{
    auto setting = setNewPassword(email, password, code, true, wait);
    co_await setting;
}

QCoro::Task<void> CloudAccount::setNewPassword(QString email, QString password, QString code, bool reset, bool wait)
{
    const QString address = normalizedEmail(email);
    const QString salt = CloudCrypto::newSalt();
    // CloudClient::setPassword sends the same cost constants; if the two differed, the next
    // password login would derive another authKey.
    auto deriving = CloudCrypto::deriveKeys(password, CloudKdf{salt, CloudCrypto::newOps, CloudCrypto::newMem});
    const CloudCrypto::Keys keys = co_await deriving;
    auto setting = m_client.setPassword(reset ? QStringLiteral("/v1/account/reset") : QStringLiteral("/v1/account/register"),
                                        address, code, salt, keys.authKey, device());
    const CloudSession session = co_await setting;
    // After a reset a device in a circle offers it to the account; the service dropped the old bundle.
    const bool fresh = !reset || !(m_sync && m_sync->keys());
    // Registration gives true. A reset gives false only if this device's sync already holds keys.
    auto starting = adoptAndStart(session, keys, fresh, wait);
    co_await starting;
}

// The sync task is not awaited: this may return before sync is done, and a sync failure does not
// reach the caller.
void CloudAccount::adoptSocial(const CloudSession &session)
{
    adopt(session, std::nullopt);
    m_defaults.setValue(kFresh, true);
    startSync(true, false);
}
