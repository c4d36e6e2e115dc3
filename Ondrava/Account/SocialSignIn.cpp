/*
 * Carries a button press through a whole social sign-in: the provider's step in the browser, the
 * exchange with the cloud service, and adoption of the session by the account. Both buttons share
 * run, which refuses to start while m_busy is set. cancel ends only the wait for the browser; run
 * then resumes with a cancelled failure and lowers the flag itself.
 */
#include "SocialSignIn.h"

#include "AccountErrors.h"
#include "CloudAccount.h"
#include "OAuthSignIn.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

SocialSignIn::SocialSignIn(QObject *parent) : QObject(parent) {}

void SocialSignIn::setAccount(CloudAccount *account)
{
    if (m_account == account)
        return;
    m_account = account;
    emit accountChanged();
}

bool SocialSignIn::appleAvailable() const
{
    return m_account && m_account->oauth() && m_account->oauth()->appleAvailable();
}

bool SocialSignIn::googleAvailable() const
{
    return m_account && m_account->oauth() && m_account->oauth()->googleAvailable();
}

void SocialSignIn::signInWithApple()
{
    run(true);
}

void SocialSignIn::signInWithGoogle()
{
    run(false);
}

void SocialSignIn::cancel()
{
    if (m_account && m_account->oauth())
        m_account->oauth()->cancel();
}

void SocialSignIn::run(bool apple)
{
    if (!m_account || !m_account->oauth() || m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    [](QPointer<SocialSignIn> self, QPointer<CloudAccount> account, bool apple) -> QCoro::Task<void> {
        std::exception_ptr failure;
        std::optional<CloudSession> session;
        try {
            OAuthSignIn *oauth = account->oauth();
            OAuthResult result;
            if (apple)
                result = co_await oauth->signInWithApple();
            else
                result = co_await oauth->signInWithGoogle();
            if (!account)
                co_return;
            // Missing values go out as JSON null, so each request has the same keys. Apple's fills
            // the state and leaves idToken null, Google's does the reverse.
            const auto optional = [](const std::optional<QString> &v) {
                return v ? nlohmann::json(v->toStdString()) : nlohmann::json(nullptr);
            };
            const nlohmann::json body = {{"provider", result.provider.toStdString()},
                                         {"idToken", optional(result.idToken)},
                                         {"state", optional(result.state)},
                                         {"nonce", result.nonce.toStdString()},
                                         {"authCode", optional(result.authCode)},
                                         {"device", account->sync() ? account->sync()->device().toStdString() : ""}};
            { auto awaited1 = account->client().oauth(body); session = co_await awaited1; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (session && account) {
            // The session is adopted before signedIn goes out, so a handler finds the account
            // already holding it.
            account->adoptSocial(*session);
            self->m_busy = false;
            emit self->changed();
            // An answer that does not say whether the account is new counts as an existing one.
            emit self->signedIn(session->created.value_or(false));
            co_return;
        }
        self->m_busy = false;
        // A cancelled sign-in shows no message, whether the browser step ended that way or the
        // service answered "oauth_cancelled". An address in use gets its own text, and other
        // failures fall through to the general one.
        bool silent = false;
        try {
            std::rethrow_exception(failure);
        } catch (const CloudError &error) {
            if (error.code == QLatin1String("oauth_cancelled"))
                silent = true;
            else if (error.code == QLatin1String("email_in_use"))
                self->m_error = tr("这个邮箱已经用密码注册过，请在下面用邮箱和密码登录。");
        } catch (const OAuthFailure &oauthFailure) {
            silent = oauthFailure.kind == OAuthFailure::Kind::cancelled;
        } catch (...) {
        }
        if (!silent && self->m_error.isEmpty()) {
            // The account may be signed in although this attempt failed; that is reported as
            // success, never as a new account.
            if (account && account->signedIn()) {
                emit self->changed();
                emit self->signedIn(false);
                co_return;
            }
            self->m_error = accountErrorMessage(failure);
        }
        emit self->changed();
    }(this, m_account, apple);
}
