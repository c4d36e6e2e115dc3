/*
 * Carries out the cloud service's operations over HTTP. Each operation passes a path, and where
 * needed a JSON body and a token, to request(), which sends them, caps the answer and sorts the
 * outcome into parsed JSON or one of four exceptions. The static readers then turn the JSON into
 * records and throw CloudDecodeError on a field that is missing or mistyped. The four ways to sign
 * in share signIn(). Only the base address and the network manager are kept, so one call does not
 * depend on another.
 */
#include "CloudClient.h"

#include "SignalAwait.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Gives a shared null for a missing field, so callers treat absent and null alike. The result
// refers into `object`, which must therefore outlive it.
const json &member(const json &object, const char *name)
{
    static const json null;
    const auto it = object.find(name);
    return it == object.end() ? null : *it;
}

QString requiredText(const json &object, const char *name)
{
    const json &value = member(object, name);
    if (!value.is_string())
        throw CloudDecodeError(std::string("missing text ") + name);
    return QString::fromStdString(value.get<std::string>());
}

// Only absent or null counts as none; another type is an error, so a malformed answer is not taken
// for an empty one.
std::optional<QString> optionalText(const json &object, const char *name)
{
    const json &value = member(object, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw CloudDecodeError(std::string("wrong type of ") + name);
    return QString::fromStdString(value.get<std::string>());
}

qint64 requiredInteger(const json &object, const char *name)
{
    const json &value = member(object, name);
    if (!value.is_number_integer())
        throw CloudDecodeError(std::string("missing integer ") + name);
    // get<qint64>() would turn 9223372036854775808 into a negative number, so values above the
    // signed range are refused first.
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw CloudDecodeError(std::string("integer out of range: ") + name);
    return value.get<qint64>();
}

bool requiredBool(const json &object, const char *name)
{
    const json &value = member(object, name);
    if (!value.is_boolean())
        throw CloudDecodeError(std::string("missing boolean ") + name);
    return value.get<bool>();
}

void requireObject(const json &value)
{
    if (!value.is_object())
        throw CloudDecodeError("not an object");
}

// Decides without a name lookup: "localhost" or a literal loopback address such as 127.0.0.1.
// Other host names give a null address and so false, whatever they resolve to.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// The base is built before the members, so code_ is still whole when the message reads it; the
// move comes after.
CloudError::CloudError(int status_, QString code_)
    : std::runtime_error("cloud error " + code_.toStdString()), status(status_), code(std::move(code_))
{
}

CloudConflict::CloudConflict(CloudUser current_) : std::runtime_error("cloud conflict"), current(std::move(current_)) {}

CloudNetworkError::CloudNetworkError(QNetworkReply::NetworkError error_, const QString &detail)
    : std::runtime_error("cloud network error: " + detail.toStdString()), error(error_)
{
}

CloudClient::CloudClient(std::optional<QUrl> base, QNetworkAccessManager *session)
    : m_base(std::move(base)), m_session(session)
{
}

std::optional<QUrl> CloudClient::baseFromSetting(const QString &setting, QString *why)
{
    QString ignored;
    QString &reason = why ? *why : ignored;
    const QString text = setting.trimmed();
    if (text.isEmpty()) {
        reason = QCoreApplication::translate("CloudClient", "没有设置岚朵服务地址");
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Credentials, a query or a fragment are refused because address() changes only the path: they
    // would stay on the address of every request.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        reason = QCoreApplication::translate("CloudClient", "岚朵服务地址无效：%1").arg(text);
        return std::nullopt;
    }
    // The session token would cross the network readable over plain http.
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host())) {
        reason = QCoreApplication::translate("CloudClient", "岚朵服务必须使用 https 地址（本机除外）");
        return std::nullopt;
    }
    return url;
}

// A base path of /api/ and the path /v1/account give /api/v1/account. Trailing slashes go first so
// that none is doubled. Both parts stay percent-encoded, which keeps an escaped slash in a link id
// inside its segment.
QUrl CloudClient::address(const QString &path) const
{
    if (!m_base)
        return {};
    QUrl url = *m_base;
    QString prefix = url.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path, QUrl::StrictMode);
    return url;
}

QString CloudClient::linkPath(const QString &id)
{
    return QStringLiteral("/v1/account/links/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<json> CloudClient::request(QString method, QString path, std::optional<json> body,
                                       std::optional<QString> token) const
{
    // Stops before m_session is used, as it is null in a default-constructed client.
    if (!isConfigured())
        throw CloudNetworkError(QNetworkReply::HostNotFoundError, QStringLiteral("no service address"));
    QNetworkRequest request(address(path));
    request.setTransferTimeout(timeoutMs);
    // A redirect may only stay at the service: the token must not follow it elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QByteArray payload;
    // An empty JSON object counts as a body and is sent as {}; only none leaves out the payload
    // and the content type.
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QByteArray::fromStdString(body->dump());
    }
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QNetworkReply *reply = nullptr;
    if (body)
        reply = m_session->sendCustomRequest(request, method.toLatin1(), payload);
    else
        reply = m_session->sendCustomRequest(request, method.toLatin1());
    // Ends the reply on each way out, exceptions included. Signals are cut first because abort()
    // emits finished and the handler below refers to locals of this coroutine. deleteLater() is
    // used as the coroutine may be running inside one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        if (!r->isFinished())
            r->abort();
        r->deleteLater();
    });
    bool oversized = false;
    QByteArray received;
    // Collects the body as it arrives, so an overlong one is cut off early: 1048576 bytes still
    // pass here, one more stops the transfer. The flag is set before abort(), which emits finished
    // and may resume the coroutine at once.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        received += reply->readAll();
        if (received.size() > maxBody) {
            oversized = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not signal again, and waiting for it would never end.
    if (!reply->isFinished())
        co_await nextSignal(reply, &QNetworkReply::finished);
    // Checked before the reply's error, as the abort would otherwise read as a network failure.
    if (oversized)
        throw CloudDecodeError("answer too large");
    received += reply->readAll();
    // The status first: an HTTP refusal also sets Qt's error code.
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there was no HTTP answer, so Qt's error says why; if it names none, the
    // failure is reported as http_0.
    if (!statusValue.isValid()) {
        if (reply->error() == QNetworkReply::NoError)
            throw CloudError(0, QStringLiteral("http_0"));
        throw CloudNetworkError(reply->error(), reply->errorString());
    }
    const int status = statusValue.toInt();
    if (status >= 200 && status <= 299) {
        // Operations that need no answer may get an empty body. As an empty object it passes here,
        // while a reader that needs fields still throws.
        if (received.trimmed().isEmpty())
            co_return json::object();
        json parsed = json::parse(received.constBegin(), received.constEnd(), nullptr, false);
        if (parsed.is_discarded())
            throw CloudDecodeError("answer is not JSON");
        co_return parsed;
    }
    // The body of a refusal is optional help. If it is not JSON or a field has the wrong type,
    // both values stay empty and the status speaks: a 503 with an HTML page becomes http_503.
    std::optional<QString> code;
    std::optional<CloudUser> current;
    const json parsed = json::parse(received.constBegin(), received.constEnd(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        try {
            code = optionalText(parsed, "error");
            if (!member(parsed, "account").is_null())
                current = readUser(member(parsed, "account"));
        } catch (const CloudDecodeError &) {
            // `code` may already be set when the account turns out malformed: a 409 with a good
            // error text and the number 5 as account ends as CloudError http_409, not as a
            // conflict.
            code.reset();
            current.reset();
        }
    }
    // Only a 409 with a readable account is a conflict, since CloudConflict has to carry that
    // account.
    if (status == 409 && current)
        throw CloudConflict(*current);
    throw CloudError(status, code.value_or(QStringLiteral("http_%1").arg(status)));
}

CloudUser CloudClient::readUser(const json &value)
{
    requireObject(value);
    CloudUser user;
    user.email = requiredText(value, "email");
    user.bundle = optionalText(value, "bundle");
    user.bundleRev = requiredInteger(value, "bundleRev");
    // No list and an empty list stay distinct: absent or null leaves `methods` unset, [] sets it
    // empty. One entry that is not a text fails the whole record.
    const json &methods = member(value, "methods");
    if (!methods.is_null()) {
        if (!methods.is_array())
            throw CloudDecodeError("methods is not a list");
        QStringList list;
        for (const json &entry : methods) {
            if (!entry.is_string())
                throw CloudDecodeError("method is not a text");
            list << QString::fromStdString(entry.get<std::string>());
        }
        user.methods = list;
    }
    return user;
}

// A missing account reaches readUser as null and is refused there. `created` may be absent and
// then stays unset, not false.
CloudSession CloudClient::readSession(const json &value)
{
    requireObject(value);
    CloudSession session;
    session.token = requiredText(value, "token");
    session.account = readUser(member(value, "account"));
    const json &created = member(value, "created");
    if (!created.is_null()) {
        if (!created.is_boolean())
            throw CloudDecodeError("created is not a boolean");
        session.created = created.get<bool>();
    }
    return session;
}

// Checks types only; CloudCrypto::keys refuses salts and costs outside its limits before using
// them.
CloudKdf CloudClient::readKdf(const json &value)
{
    requireObject(value);
    return CloudKdf{requiredText(value, "salt"), requiredInteger(value, "ops"), requiredInteger(value, "mem")};
}

CloudUsage CloudClient::readUsage(const json &value)
{
    requireObject(value);
    return CloudUsage{requiredInteger(value, "requests"), requiredInteger(value, "tokens"),
                      requiredInteger(value, "requestLimit"), requiredInteger(value, "tokenLimit")};
}

CloudLinkAsk CloudClient::readLinkAsk(const json &value)
{
    requireObject(value);
    return CloudLinkAsk{requiredText(value, "id"), requiredText(value, "epk"), requiredText(value, "name"),
                        requiredText(value, "platform")};
}

static std::string text(const QString &value)
{
    return value.toStdString();
}

static json textOrNull(const std::optional<QString> &value)
{
    return value ? json(value->toStdString()) : json(nullptr);
}

QCoro::Task<void> CloudClient::sendCode(QString email, QString purpose) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/code"),
                        json{{"email", text(email)}, {"purpose", text(purpose)}}, std::nullopt);
    co_await call;
}

QCoro::Task<CloudLookup> CloudClient::lookup(QString email) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/lookup"), json{{"email", text(email)}},
                        std::nullopt);
    const json answer = co_await call;
    requireObject(answer);
    co_return CloudLookup{requiredBool(answer, "exists"), requiredBool(answer, "password")};
}

QCoro::Task<CloudKdf> CloudClient::prelogin(QString email) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/prelogin"), json{{"email", text(email)}},
                        std::nullopt);
    const json answer = co_await call;
    co_return readKdf(answer);
}

// Takes path and body by value so that they live in the coroutine while it waits. No token is
// sent, as the answer is what brings one.
QCoro::Task<CloudSession> CloudClient::signIn(QString path, json body) const
{
    auto call = request(QStringLiteral("POST"), std::move(path), std::move(body), std::nullopt);
    const json answer = co_await call;
    co_return readSession(answer);
}

QCoro::Task<CloudSession> CloudClient::login(QString email, QString authKey, std::optional<QString> device) const
{
    return signIn(QStringLiteral("/v1/account/login"),
                  json{{"email", text(email)}, {"authKey", text(authKey)}, {"device", textOrNull(device)}});
}

QCoro::Task<CloudSession> CloudClient::loginWithCode(QString email, QString code, std::optional<QString> device) const
{
    return signIn(QStringLiteral("/v1/account/login-code"),
                  json{{"email", text(email)}, {"code", text(code)}, {"device", textOrNull(device)}});
}

// ops and mem are the constants CloudAccount::setNewPassword derives with; the authKey matches the
// password only under these values and this salt.
QCoro::Task<CloudSession> CloudClient::setPassword(QString path, QString email, QString code, QString salt,
                                                   QString authKey, QString device) const
{
    return signIn(std::move(path), json{{"email", text(email)},
                                        {"code", text(code)},
                                        {"salt", text(salt)},
                                        {"ops", CloudCrypto::newOps},
                                        {"mem", CloudCrypto::newMem},
                                        {"authKey", text(authKey)},
                                        {"device", text(device)}});
}

QCoro::Task<CloudSession> CloudClient::oauth(json body) const
{
    return signIn(QStringLiteral("/v1/account/oauth"), std::move(body));
}

QCoro::Task<CloudUser> CloudClient::account(QString token) const
{
    auto call = request(QStringLiteral("GET"), QStringLiteral("/v1/account"), std::nullopt, token);
    const json answer = co_await call;
    co_return readUser(answer);
}

// Gives the token from the answer; the client stores none, so the caller must keep it for later
// calls.
QCoro::Task<QString> CloudClient::changePassword(QString token, json body) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/password"), std::move(body), token);
    const json answer = co_await call;
    requireObject(answer);
    co_return requiredText(answer, "token");
}

QCoro::Task<void> CloudClient::logout(QString token) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/logout"), json::object(), token);
    co_await call;
}

// With no authKey the field is left out, not sent as null, but the DELETE still carries a JSON
// object.
QCoro::Task<void> CloudClient::deleteAccount(QString token, std::optional<QString> authKey) const
{
    json body = json::object();
    if (authKey)
        body["authKey"] = text(*authKey);
    auto call = request(QStringLiteral("DELETE"), QStringLiteral("/v1/account"), body, token);
    co_await call;
}

QCoro::Task<void> CloudClient::revokeDevice(QString token, QString device, qint64 before) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/devices/revoke"),
                        json{{"device", text(device)}, {"before", before}}, token);
    co_await call;
}

// expectedRev names the revision the write builds on. A 409 with the account in it surfaces as
// CloudConflict, from which the caller can take the current state; on success the revision from
// the answer is returned.
QCoro::Task<qint64> CloudClient::putBundle(QString token, QString bundle, qint64 expectedRev) const
{
    auto call = request(QStringLiteral("PUT"), QStringLiteral("/v1/account/bundle"),
                        json{{"bundle", text(bundle)}, {"expectedRev", expectedRev}}, token);
    const json answer = co_await call;
    requireObject(answer);
    co_return requiredInteger(answer, "bundleRev");
}

QCoro::Task<CloudUsage> CloudClient::usage(QString token) const
{
    auto call = request(QStringLiteral("GET"), QStringLiteral("/v1/ai/usage"), std::nullopt, token);
    const json answer = co_await call;
    co_return readUsage(answer);
}

QCoro::Task<CloudLinkCreated> CloudClient::createLink(QString token, QString epk, QString name) const
{
    auto call = request(QStringLiteral("POST"), QStringLiteral("/v1/account/links"),
                        json{{"epk", text(epk)}, {"name", text(name)}, {"platform", "linux"}}, token);
    const json answer = co_await call;
    requireObject(answer);
    const json &expires = member(answer, "expiresAt");
    if (!expires.is_number())
        throw CloudDecodeError("missing expiresAt");
    co_return CloudLinkCreated{requiredText(answer, "id"), expires.get<double>()};
}

// One malformed entry fails the whole list. `requests` refers into `answer`, so that has to stay a
// named local.
QCoro::Task<QList<CloudLinkAsk>> CloudClient::listLinks(QString token) const
{
    auto call = request(QStringLiteral("GET"), QStringLiteral("/v1/account/links"), std::nullopt, token);
    const json answer = co_await call;
    requireObject(answer);
    const json &requests = member(answer, "requests");
    if (!requests.is_array())
        throw CloudDecodeError("missing requests");
    QList<CloudLinkAsk> asks;
    for (const json &entry : requests)
        asks << readLinkAsk(entry);
    co_return asks;
}

// An absent or null `sealed`, even a wholly empty success body, means no answer yet. A refusal
// throws instead, so a polling caller can tell the two apart.
QCoro::Task<std::optional<QString>> CloudClient::pollLink(QString token, QString id) const
{
    auto call = request(QStringLiteral("GET"), linkPath(id), std::nullopt, token);
    const json answer = co_await call;
    requireObject(answer);
    co_return optionalText(answer, "sealed");
}

QCoro::Task<void> CloudClient::answerLink(QString token, QString id, QString sealed) const
{
    auto call = request(QStringLiteral("PUT"), linkPath(id), json{{"sealed", text(sealed)}}, token);
    co_await call;
}

QCoro::Task<void> CloudClient::deleteLink(QString token, QString id) const
{
    auto call = request(QStringLiteral("DELETE"), linkPath(id), std::nullopt, token);
    co_await call;
}
