/*
 * Runs a provider's sign-in as a coroutine: it opens the system browser on an authorize address,
 * then suspends until the browser comes back, a cancel or the time limit. All three endings go
 * through finishWaiting, which stores the outcome and wakes waitForReturn. Both providers share
 * that waiting state, so starting one sign-in first cancels another that still waits. Apple's
 * return is a link given to takeCallback, Google's an HTTP request to a loopback listener. The
 * Google path then trades its code for an ID token here, while the Apple path hands back the state
 * and raw nonce for the cloud service.
 */
#include "OAuthSignIn.h"

#include "AssetCrypto.h"
#include "CloudClient.h"
#include "CloudCrypto.h"
#include "SignalAwait.h"

#include "AppDefaults.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

// With "state=a&state=b" this gives "a". A name that is present without a value gives an empty
// string, so callers can tell it from a missing one.
std::optional<QString> firstItem(const QUrlQuery &query, const QString &name)
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value;
    return std::nullopt;
}

} // namespace

// Trimming makes a setting of blanks count as empty, which switches that provider off. The cloud
// address and the network session are not settings: the caller fills them in before the config is
// used for signing in.
OAuthSignIn::Config OAuthSignIn::fromSettings()
{
    AppDefaults &d = appDefaults();
    Config c;
    c.appleClientId = d.string(QStringLiteral("oauth.apple.client_id")).trimmed();
    c.appleAuthorize = QUrl(d.string(QStringLiteral("oauth.apple.authorize_url")).trimmed());
    c.googleClientId = d.string(QStringLiteral("oauth.google.client_id")).trimmed();
    c.googleClientSecret = d.string(QStringLiteral("oauth.google.client_secret")).trimmed();
    c.googleAuthorize = QUrl(d.string(QStringLiteral("oauth.google.authorize_url")).trimmed());
    c.googleToken = QUrl(d.string(QStringLiteral("oauth.google.token_url")).trimmed());
    c.openBrowser = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return c;
}

OAuthSignIn::OAuthSignIn(Config config, QObject *parent) : QObject(parent), m_config(std::move(config)) {}

OAuthSignIn::~OAuthSignIn() = default;

// https, or plain http to this machine (a provider of one's own for testing a server).
static bool isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // For plain http the verdict is left to baseFromSetting. Path and query are taken off first,
    // so an address ending in "/authorize?x=1" is judged by what comes before that.
    return url.scheme() == QLatin1String("http") && CloudClient::baseFromSetting(url.toString(QUrl::RemovePath | QUrl::RemoveQuery));
}

// Looks at the settings alone; whether the cloud service has an address is checked when a sign-in
// starts.
bool OAuthSignIn::appleAvailable() const
{
    return !m_config.appleClientId.isEmpty() && isWebAddress(m_config.appleAuthorize);
}

// Two addresses are needed because the token exchange is made from here. The client secret is
// optional and has no say.
bool OAuthSignIn::googleAvailable() const
{
    return !m_config.googleClientId.isEmpty() && isWebAddress(m_config.googleAuthorize)
        && isWebAddress(m_config.googleToken);
}

QUrl OAuthSignIn::appleAuthorizeURL(const QString &state, const QString &hashedNonce) const
{
    QUrl redirect;
    if (m_config.cloudBase)
        if (const auto base = m_config.cloudBase()) {
            redirect = *base;
            QString path = redirect.path();
            // A base path of "/api/" is cut to "/api" and becomes "/api/v1/oauth/apple/callback";
            // uncut, it would hold a double slash.
            while (path.endsWith(QLatin1Char('/')))
                path.chop(1);
            redirect.setPath(path + QStringLiteral("/v1/oauth/apple/callback"));
        }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_config.appleClientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirect.toString());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code id_token"));
    // Apple grants a scope such as email only with form_post, and a form post needs a server to
    // receive it, hence the redirect to the cloud service.
    query.addQueryItem(QStringLiteral("response_mode"), QStringLiteral("form_post"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("email"));
    query.addQueryItem(QStringLiteral("state"), state);
    // Only the hash travels through the browser. The raw nonce is returned in the result, so that
    // whoever checks the ID token can hash it and compare.
    query.addQueryItem(QStringLiteral("nonce"), hashedNonce);
    QUrl url = m_config.appleAuthorize;
    // setQuery replaces the whole query, so parameters written into the authorize setting itself
    // do not survive.
    url.setQuery(query);
    return url;
}

QUrl OAuthSignIn::googleAuthorizeURL(const QString &redirect, const QString &challenge, const QString &state,
                                     const QString &hashedNonce) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_config.googleClientId);
    // The token request must repeat this address exactly, or the provider refuses the code.
    query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email"));
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("nonce"), hashedNonce);
    // Makes Google show its account chooser even when the browser is already signed in to one
    // account.
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
    QUrl url = m_config.googleAuthorize;
    url.setQuery(query);
    return url;
}

void OAuthSignIn::cancel()
{
    finishWaiting(std::nullopt, true);
}

// The first ending wins: the flag falls before the signal goes out, so a later timeout, request or
// cancel finds nothing waiting and leaves the stored outcome alone.
void OAuthSignIn::finishWaiting(std::optional<QUrl> url, bool cancelled)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_returned = std::move(url);
    m_cancelled = cancelled;
    emit browserReturned();
}

// Throws a cancelled failure for a cancel and for the time limit alike. An ending reported before
// m_waiting is set is ignored, so this is called directly after the browser was opened.
QCoro::Task<QUrl> OAuthSignIn::waitForReturn()
{
    m_returned.reset();
    m_cancelled = false;
    m_waiting = true;
    // The timer lives in the coroutine's frame, so it and its connection vanish when the wait ends
    // and cannot cut short a later sign-in.
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [this] { finishWaiting(std::nullopt, true); });
    limit.start(m_config.waitMs);
    co_await nextSignal(this, &OAuthSignIn::browserReturned);
    if (m_cancelled || !m_returned)
        throw OAuthFailure(OAuthFailure::Kind::cancelled);
    co_return *m_returned;
}

// True says only that the link has the sign-in's scheme and host, not that it completed anything.
bool OAuthSignIn::takeCallback(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (url.scheme() != QLatin1String("ondrava") || url.host() != QLatin1String("oauth"))
        return false;
    // A stale or foreign link is taken (it is ours) but changes nothing.
    if (!m_waiting || m_appleState.isEmpty())
        return true;
    const auto state = firstItem(QUrlQuery(url), QStringLiteral("state"));
    if (!state || *state != m_appleState)
        return true;
    finishWaiting(url, false);
    return true;
}

QCoro::Task<OAuthResult> OAuthSignIn::signInWithApple()
{
    // Apple's form post goes to the cloud service, so without its address the redirect would be
    // empty and the sign-in could never return.
    if (!appleAvailable() || !m_config.cloudBase || !m_config.cloudBase())
        throw OAuthFailure(OAuthFailure::Kind::failed);
    if (m_waiting)
        cancel();
    const QString state = CloudCrypto::base64Url(AssetCrypto::randomBytes(32));
    const auto [raw, hashed] = CloudCrypto::oauthNonce();
    // Set before the browser opens, because takeCallback accepts a link only when its state equals
    // this one. It is cleared on each way out, so a link already used matches nothing.
    m_appleState = state;
    if (!m_config.openBrowser || !m_config.openBrowser(appleAuthorizeURL(state, hashed))) {
        m_appleState.clear();
        throw OAuthFailure(OAuthFailure::Kind::failed);
    }
    QUrl returned;
    try {
        returned = co_await waitForReturn();
    } catch (...) {
        m_appleState.clear();
        throw;
    }
    m_appleState.clear();
    // Nothing more is read from the returned link. idToken stays empty because Apple posts to the
    // cloud service, and the state goes along in its place.
    co_return OAuthResult{QStringLiteral("apple"), std::nullopt, state, raw, std::nullopt};
}

void OAuthSignIn::serveLoopback()
{
    // One newConnection signal can stand for several clients, so the queue is emptied.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // peek leaves the bytes in the buffer, so a request line that arrives in two pieces is
            // seen whole at the second readyRead. One that does not end within 8192 bytes is
            // dropped.
            const QByteArray head = socket->peek(8192);
            const qsizetype end = head.indexOf("\r\n");
            if (end < 0) {
                if (head.size() >= 8192)
                    socket->abort();
                return;
            }
            const QList<QByteArray> parts = head.left(end).split(' ');
            // Emptying the buffer keeps a later readyRead from parsing the same request line
            // again.
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                          "<!doctype html><meta charset=utf-8><p>" +
                          tr("登录完成，可以回到岚朵了。").toUtf8() + "</p>");
            socket->disconnectFromHost();
            if (parts.size() < 2 || parts[0] != "GET")
                return;
            // The redirect ends in a slash and the request target starts with one, so mid(1) drops
            // the second: "/?code=a&state=b" is appended as "?code=a&state=b".
            finishWaiting(QUrl(m_redirect.toString() + QString::fromLatin1(parts[1]).mid(1)), false);
        });
    }
}

QCoro::Task<OAuthResult> OAuthSignIn::signInWithGoogle()
{
    if (!googleAvailable())
        throw OAuthFailure(OAuthFailure::Kind::failed);
    if (m_waiting)
        cancel();
    m_listener = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose a free port, so the redirect can be built only after listening
    // has begun. The loopback address accepts connections from this machine alone.
    if (!m_listener->listen(QHostAddress::LocalHost, 0))
        throw OAuthFailure(OAuthFailure::Kind::failed);
    connect(m_listener.get(), &QTcpServer::newConnection, this, &OAuthSignIn::serveLoopback);
    m_redirect = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_listener->serverPort()));
    // The verifier stays in this frame until the token exchange and only its hash goes through the
    // browser, so the code cannot be exchanged without it.
    const QString verifier = CloudCrypto::base64Url(AssetCrypto::randomBytes(32));
    const QString challenge = CloudCrypto::base64Url(AssetCrypto::sha256(verifier.toUtf8()));
    const QString state = CloudCrypto::base64Url(AssetCrypto::randomBytes(16));
    const auto [raw, hashed] = CloudCrypto::oauthNonce();
    const QString redirect = m_redirect.toString();
    if (!m_config.openBrowser || !m_config.openBrowser(googleAuthorizeURL(redirect, challenge, state, hashed))) {
        m_listener.reset();
        throw OAuthFailure(OAuthFailure::Kind::failed);
    }
    QUrl returned;
    try {
        returned = co_await waitForReturn();
    } catch (...) {
        m_listener.reset();
        throw;
    }
    // The port is closed as soon as the browser is back; the token request needs just the
    // redirect's text, kept in a local.
    m_listener.reset();
    const QUrlQuery items(returned);
    const auto gotState = firstItem(items, QStringLiteral("state"));
    const auto code = firstItem(items, QStringLiteral("code"));
    // An address that fails these tests ends the sign-in. The error "access_denied", sent when the
    // user declines, counts as cancelled, the rest as failed.
    if (!gotState || *gotState != state || !code || code->isEmpty()) {
        if (firstItem(items, QStringLiteral("error")) == QStringLiteral("access_denied"))
            throw OAuthFailure(OAuthFailure::Kind::cancelled);
        throw OAuthFailure(OAuthFailure::Kind::failed);
    }

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), m_config.googleClientId);
    if (!m_config.googleClientSecret.isEmpty())
        form.addQueryItem(QStringLiteral("client_secret"), m_config.googleClientSecret);
    form.addQueryItem(QStringLiteral("code"), *code);
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    QNetworkRequest request(m_config.googleToken);
    request.setTransferTimeout(60000);
    // Redirects are not followed, so the code, verifier and secret go to the configured address
    // only; a 302 answer fails the test for 200 below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QByteArray body = form.query(QUrl::FullyEncoded).toUtf8();
    // QUrlQuery leaves a plus sign as it is, but form decoding reads it as a space: "a+b" has to
    // go out as "a%2Bb".
    body.replace('+', "%2B");
    QNetworkReply *reply = m_config.session->post(request, body);
    // Runs on each way out, by return or by throw. Signals are cut first so that abort calls
    // nobody back, and deleteLater allows for being resumed from the reply's own signal.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        if (!r->isFinished())
            r->abort();
        r->deleteLater();
    });
    // A reply that has already finished would leave this waiting for a signal that is past.
    if (!reply->isFinished())
        co_await nextSignal(reply, &QNetworkReply::finished);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer came, which is reported as a network error. An answer
    // such as 400 has a status and ends as failed below.
    if (!status.isValid())
        throw CloudNetworkError(reply->error(), reply->errorString());
    const QByteArray answer = reply->read(1024 * 1024);
    // With exceptions off, bad JSON gives a discarded value that is_object rejects. An answer cut
    // at the 1 MiB limit ends the same way.
    const nlohmann::json parsed = nlohmann::json::parse(answer.constBegin(), answer.constEnd(), nullptr, false);
    if (status.toInt() != 200 || !parsed.is_object() || !parsed.contains("id_token") || !parsed["id_token"].is_string())
        throw OAuthFailure(OAuthFailure::Kind::failed);
    co_return OAuthResult{QStringLiteral("google"), QString::fromStdString(parsed["id_token"].get<std::string>()),
                          std::nullopt, raw, std::nullopt};
}
