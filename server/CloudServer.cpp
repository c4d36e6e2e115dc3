#include "CloudServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/rand.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using R = CloudStore::Result;

namespace {

const QRegularExpression linkIdPattern(QStringLiteral("^[0-9a-f]{32}$"));

std::optional<QByteArray> fromBase64Url(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.contains(u'=') || text.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QByteArray linkRandomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        std::abort();
    return out;
}

// Six decimal digits, uniformly drawn.
QString freshCode()
{
    for (;;) {
        quint32 value = 0;
        const QByteArray bytes = linkRandomBytes(4);
        memcpy(&value, bytes.constData(), 4);
        if (value < 4294000000u)
            return QStringLiteral("%1").arg(value % 1000000u, 6, 10, QLatin1Char('0'));
    }
}

bool isCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern.match(code).hasMatch();
}

std::optional<QString> textField(const json &body, const char *key, int maxChars)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    const QString value = QString::fromStdString(it->get<std::string>());
    if (value.size() > maxChars)
        return std::nullopt;
    return value;
}

// A member that must be present as text or null: nullopt when it is neither, else the text
// (a null QString for null).
std::optional<QString> textOrNull(const json &body, const char *key, int maxChars)
{
    const auto it = body.find(key);
    if (it != body.end() && it->is_null())
        return QString();
    return textField(body, key, maxChars);
}

std::optional<qint64> integerField(const json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end())
        return std::nullopt;
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<qint64>();
    if (it->is_number_unsigned() && it->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(it->get<quint64>());
    return std::nullopt;
}

// A base64url text of exactly `bytes` bytes.
bool isKey(const std::optional<QString> &text, int bytes)
{
    if (!text)
        return false;
    const auto decoded = fromBase64Url(*text);
    return decoded && decoded->size() == bytes;
}

} // namespace

struct CloudServer::Call
{
    const HttpRequest *request; // null once the handler has returned
    std::shared_ptr<HttpReply> responder;
    QByteArray method;
    QStringList segments; // after "/v1"
    json body;
    CloudStore::Session session;
    bool log = false;

    void reply(int status, const json &answer) const
    {
        if (log)
            qInfo("%s /v1/%s -> %d", method.constData(), qPrintable(segments.join(u'/')), status);
        responder->send({status, QByteArray::fromStdString(answer.dump()), "application/json", {}});
    }
    void fail(int status, const char *code) const { reply(status, json{{"error", code}}); }
    void ok() const { reply(200, json::object()); }
};

namespace {

// Tries of code requests a client or network may make for each code it may be sent: a few
// fail for reasons of their own (an address in use, a mistyped one).
constexpr int codeTriesPerCode = 2;
constexpr qint64 codeHourMs = 60 * 60 * 1000;

// Each of these runs the call waiting longest of the highest turn: Qt's own priorities are not
// kept among events posted while others are being delivered, which a busy thread always does.
QEvent::Type callEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

CloudServer::CloudServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_callbacks(m_options.callbacksPerClient, oauthStateLifetimeMs)
    , m_codeTriesByClient(codeTriesPerCode * m_options.codesPerClient, codeHourMs)
    , m_codeTriesByNetwork(codeTriesPerCode * m_options.codesPerNetwork, codeHourMs)
    , m_codeNetworks(1, codeHourMs)
{
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

CloudServer::~CloudServer() = default;

namespace {

// The secret e-mail codes are stored under: read from its file, or drawn and written there
// (owner-only) when the file is missing, so every process on the machine shares it.
std::optional<QByteArray> codeKey(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray fresh = linkRandomBytes(32).toHex();
        if (file.write(fresh + '\n') != fresh.size() + 1 || !file.flush()) {
            file.remove();
            *error = QStringLiteral("cannot write the code key file %1").arg(path);
            return std::nullopt;
        }
        return fresh;
    }
    // Another process may be writing it this moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly)) {
            const QByteArray key = existing.readAll().trimmed();
            if (key.size() >= 16)
                return key;
        }
        QThread::msleep(20);
    }
    *error = QStringLiteral("cannot read the code key file %1 (at least 16 characters)").arg(path);
    return std::nullopt;
}

} // namespace

bool CloudServer::start(QString *error)
{
    m_store = std::make_unique<CloudStore>(m_options.database);
    m_store->now = m_options.clock;
    if (!m_store->open(error))
        return false;
    QString keyFile = m_options.codeKeyFile;
    if (keyFile.isEmpty()) {
        const bool postgres = m_options.database.startsWith(QLatin1String("postgres"));
        keyFile = (postgres ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + QStringLiteral("/ondrava-server")
                            : QFileInfo(m_options.database).absolutePath())
            + QStringLiteral("/code.key");
    }
    const std::optional<QByteArray> key = codeKey(keyFile, error);
    if (!key)
        return false;
    m_store->setCodeKey(*key);
    m_mail = new CloudMail(m_options.mail, this);
    m_verifier = new IdTokenVerifier(m_options.providers, m_options.clock, this);
    m_ai = new AiProxy(m_options.ai, this);
    return true;
}

qint64 CloudServer::now() const
{
    return m_options.clock();
}

bool CloudServer::owns(QByteArrayView path)
{
    return path == "/v1/account" || path.startsWith("/v1/account/") || path.startsWith("/v1/account?")
        || path.startsWith("/v1/oauth/") || path.startsWith("/v1/ai/");
}

qint64 CloudServer::bodyLimit(const QByteArray &method, const QByteArray &path) const
{
    if (method == "POST" && (path == "/v1/ai/chat/completions" || path.startsWith("/v1/ai/chat/completions?")))
        return m_options.ai.maxRequestBytes;
    return maxRequestBytes;
}

HttpAdmission CloudServer::admit(const HttpRequest &head)
{
    HttpAdmission admission;
    admission.maxBody = bodyLimit(head.method, head.path);
    const auto refuse = [&](int status, const char *code) {
        admission.refusal = HttpAnswer{status, QByteArray::fromStdString(json{{"error", code}}.dump()),
                                       "application/json", {}};
        return admission;
    };
    if (head.path == "/v1/oauth/apple/callback") {
        if (!m_verifier->knows(QStringLiteral("apple")))
            return refuse(404, "not_found");
        if (m_callbacks.exhausted(head.client, now()))
            return refuse(429, "rate_limited");
    }
    if (head.path.startsWith("/v1/ai/")) {
        // The model service's large bodies only from a live session.
        const QByteArray authorization = head.value("Authorization");
        CloudStore::Session session;
        const R found = authorization.startsWith("Bearer ")
            ? m_store->session(CloudStore::sha256Hex(authorization.mid(7)), &session)
            : R::notFound;
        m_store->release();
        if (found == R::notFound)
            return refuse(401, "bad_token");
    }
    return admission;
}

CloudServer::Turn CloudServer::triage(const HttpHead &head)
{
    if (head.method() != "POST" || head.path() != "/v1/account/code")
        return Turn::queued;
    const QString &client = head.client();
    const QString network = networkOf(client);
    const qint64 at = now();
    if (!m_codeTriesByClient.take(client, at) || !m_codeTriesByNetwork.take(network, at))
        return Turn::refused;
    return m_codeNetworks.take(network, at) ? Turn::first : Turn::queued;
}

void CloudServer::post(std::function<void()> call, Turn turn)
{
    {
        std::lock_guard lock(m_callsMutex);
        (turn == Turn::first ? m_firstCalls : m_calls).push_back(std::move(call));
    }
    // Posted events go with their receiver, and the calls waiting with it.
    QCoreApplication::postEvent(this, new QEvent(callEvent()));
}

void CloudServer::customEvent(QEvent *event)
{
    if (event->type() != callEvent())
        return;
    std::function<void()> call;
    {
        std::lock_guard lock(m_callsMutex);
        std::deque<std::function<void()>> &calls = m_firstCalls.empty() ? m_calls : m_firstCalls;
        if (calls.empty())
            return;
        call = std::move(calls.front());
        calls.pop_front();
    }
    call();
}

QString CloudServer::normalEmail(const QString &email)
{
    QString out = email.trimmed();
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    static const QRegularExpression pattern(
        QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"\\x{0}-\\x{1f}\\x{7f}]{1,64}@([^\\s@<>()\\[\\]\\\\,;:\"\\x{0}-\\x{1f}\\x{7f}.]+\\.)+"
                       "[^\\s@<>()\\[\\]\\\\,;:\"\\x{0}-\\x{1f}\\x{7f}.]+$"));
    if (out.size() > 254 || !pattern.match(out).hasMatch())
        return {};
    if (out.endsWith(u'@' + QLatin1String(syntheticDomain)) || out.endsWith(u'.' + QLatin1String(syntheticDomain)))
        return {};
    return out;
}

void CloudServer::handle(const HttpRequest &request, std::shared_ptr<HttpReply> responder)
{
    Call call{&request, std::move(responder), request.method, {}, {}, {}, m_options.log};
    QStringList segments = QString::fromLatin1(request.path).split(u'/');
    for (auto &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    call.segments = segments.mid(2);
    if (call.segments == QStringList{QStringLiteral("oauth"), QStringLiteral("apple"), QStringLiteral("callback")})
        return appleCallback(call);
    if (!request.body.isEmpty() || call.method == "POST" || call.method == "PUT") {
        call.body = json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr,
                                false);
        if (!call.body.is_object())
            return call.fail(400, "bad_request");
    } else {
        call.body = json::object();
    }
    route(call);
    m_store->release();
}

void CloudServer::route(Call &call)
{
    const QStringList &s = call.segments;
    const QByteArray &m = call.method;
    const QString head = s.value(0);
    const QString name = s.value(1);
    if (head == QLatin1String("ai")) {
        if (s.size() == 2 && name == QLatin1String("usage") && m == "GET")
            return aiUsage(call);
        if (s.size() == 2 && name == QLatin1String("models") && m == "GET")
            return aiForward(call, QStringLiteral("/models"));
        if (s.size() == 3 && name == QLatin1String("chat") && s.at(2) == QLatin1String("completions") && m == "POST")
            return aiForward(call, QStringLiteral("/chat/completions"));
        return call.fail(404, "not_found");
    }
    if (head != QLatin1String("account"))
        return call.fail(404, "not_found");
    if (s.size() == 1) {
        if (m == "GET")
            return readAccount(call);
        if (m == "DELETE")
            return deleteAccount(call);
        return call.fail(405, "method_not_allowed");
    }
    if (s.size() == 2 && m == "POST") {
        static const QHash<QString, void (CloudServer::*)(Call &)> posts = {
            {QStringLiteral("code"), &CloudServer::sendCode},
            {QStringLiteral("lookup"), &CloudServer::lookup},
            {QStringLiteral("prelogin"), &CloudServer::prelogin},
            {QStringLiteral("login"), &CloudServer::login},
            {QStringLiteral("login-code"), &CloudServer::loginWithCode},
            {QStringLiteral("password"), &CloudServer::changePassword},
            {QStringLiteral("logout"), &CloudServer::logout},
            {QStringLiteral("links"), &CloudServer::createLink},
            {QStringLiteral("oauth"), &CloudServer::oauth},
        };
        if (name == QLatin1String("register") || name == QLatin1String("reset"))
            return registerOrReset(call, name == QLatin1String("reset"));
        if (const auto handler = posts.value(name))
            return (this->*handler)(call);
    }
    if (s.size() == 2 && name == QLatin1String("bundle") && m == "PUT")
        return putBundle(call);
    if (s.size() == 2 && name == QLatin1String("links") && m == "GET")
        return listLinks(call);
    if (s.size() == 3 && name == QLatin1String("devices") && s.at(2) == QLatin1String("revoke") && m == "POST")
        return revokeDevice(call);
    if (s.size() == 3 && name == QLatin1String("links"))
        return linkById(call, s.at(2));
    call.fail(404, "not_found");
}

void CloudServer::storageFailed(Call &call)
{
    qWarning("cloud storage failed: %s", qPrintable(m_store->errorString()));
    if (m_store->isFull())
        return call.fail(507, "storage_full");
    call.fail(500, "server_error");
}

bool CloudServer::succeeded(Call &call, R result, R refusal, int status, const char *error)
{
    if (result == R::ok)
        return true;
    if (result == refusal)
        call.fail(status, error);
    else
        storageFailed(call);
    return false;
}

bool CloudServer::authenticate(Call &call)
{
    const QByteArray authorization = call.request->value("Authorization");
    if (!authorization.startsWith("Bearer ") || authorization.size() <= 7) {
        call.fail(401, "bad_token");
        return false;
    }
    return succeeded(call, m_store->session(CloudStore::sha256Hex(authorization.mid(7)), &call.session), R::notFound,
                     401, "bad_token");
}

bool CloudServer::sessionAccount(Call &call, CloudStore::Account *account)
{
    return succeeded(call, m_store->accountById(call.session.account, account), R::notFound, 401, "bad_token");
}

bool CloudServer::usedCode(Call &call, const QString &address, const QString &purpose, const QString &code)
{
    if (!isCode(code)) {
        call.fail(401, "bad_code");
        return false;
    }
    switch (m_store->useCode(address, purpose, code, codeTries)) {
    case R::ok:
        return true;
    case R::denied:
        call.fail(401, "bad_code");
        return false;
    case R::limited:
        call.fail(429, "rate_limited");
        return false;
    default:
        storageFailed(call);
        return false;
    }
}

bool CloudServer::countLoginTry(Call &call, const QString &limitKey)
{
    return succeeded(call, m_store->countEvent({{limitKey, loginWindowMs, loginTries}}), R::limited, 429,
                     "rate_limited");
}

json CloudServer::userJson(const CloudStore::Account &account) const
{
    json user{{"email", account.email.toStdString()}, {"bundleRev", account.bundleRev}};
    if (account.bundle)
        user["bundle"] = account.bundle->toStdString();
    json methods = json::array();
    if (account.hasPassword())
        methods.push_back("password");
    for (const auto &provider : account.providers)
        methods.push_back(provider.toStdString());
    user["methods"] = methods;
    return user;
}

void CloudServer::answerSession(Call &call, const QString &account, const QString &device, bool created)
{
    CloudStore::Account stored;
    QString token;
    if (m_store->createSession(account, device, &token) != R::ok || m_store->accountById(account, &stored) != R::ok)
        return storageFailed(call);
    call.reply(200, json{{"token", token.toStdString()}, {"account", userJson(stored)}, {"created", created}});
}

void CloudServer::sendCode(Call &call)
{
    const auto purpose = textField(call.body, "purpose", 20);
    const std::optional<QString> email = requestEmail(call, purpose.has_value());
    if (!email)
        return;
    const QString address = *email;
    if (*purpose != QLatin1String("login") && *purpose != QLatin1String("register") && *purpose != QLatin1String("reset"))
        return call.fail(400, "bad_request");
    CloudStore::Account account;
    const R found = m_store->accountByEmail(address, &account);
    if (found == R::failed)
        return storageFailed(call);
    if (*purpose == QLatin1String("register") && found == R::ok)
        return call.fail(409, "email_in_use");
    if (*purpose != QLatin1String("register") && found != R::ok)
        return call.fail(404, "bad_email");

    const QString code = freshCode();
    // Every bound is checked before any is counted, so a refused request uses up no other's.
    constexpr qint64 hour = 60 * 60 * 1000;
    const QList<CloudStore::Limit> limits = {
        {CloudStore::eventKey("send", address), codeGapMs, 1},
        {CloudStore::eventKey("sends", address), hour, m_options.codesPerRecipient, 0, true},
        {CloudStore::eventKey("from", call.request->client), hour, m_options.codesPerClient},
        {CloudStore::eventKey("network", networkOf(call.request->client)), hour, m_options.codesPerNetwork, 0, true},
        {CloudStore::eventKey("codes", QStringLiteral("all")), hour, m_options.codesPerHour, m_options.codesPerHour / 5},
    };
    if (!succeeded(call, m_store->storeCode(address, *purpose, code, codeLifetimeMs, limits), R::limited, 429,
                   "rate_limited"))
        return;
    const QString subject = QStringLiteral("岚朵验证码 %1").arg(code);
    const QString text = QStringLiteral("你的验证码是 %1，10 分钟内有效。如果不是你本人操作，请忽略这封邮件。\n\n"
                                        "Your Ondrava code is %1. It is valid for 10 minutes.\n")
                             .arg(code);
    auto responder = call.responder;
    const QByteArray method = call.method;
    const QStringList segments = call.segments;
    const bool log = call.log;
    const QString kind = *purpose;
    QPointer<CloudServer> self(this);
    m_mail->send(address, subject, text, [=](bool sent) {
        // The request object is gone by now: answer through a fresh call record.
        Call later{nullptr, responder, method, segments, {}, {}, log};
        if (sent)
            return later.ok();
        qWarning("cloud mail could not be handed over");
        if (self) {
            // Not the sender's fault: the next try may come at once.
            self->m_store->dropCode(address, kind);
            self->m_store->clearEvents(CloudStore::eventKey("send", address));
        }
        later.fail(503, "mail_unavailable");
    });
}

QString CloudServer::networkOf(const QString &client)
{
    const qsizetype slash = client.indexOf(u'/');
    const QHostAddress address(slash < 0 ? client : client.left(slash));
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return QHostAddress(address.toIPv4Address() & 0xffffff00u).toString() + QStringLiteral("/24");
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return client;
    const int prefix = std::min(48, slash < 0 ? 128 : client.mid(slash + 1).toInt());
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int bit = prefix; bit < 128; ++bit)
        bytes[bit / 8] &= static_cast<quint8>(~(0x80u >> (bit % 8)));
    return QHostAddress(bytes).toString() + u'/' + QString::number(prefix);
}

std::optional<QString> CloudServer::requestEmail(Call &call, bool fieldsPresent)
{
    const auto email = textField(call.body, "email", 1000);
    if (!email || !fieldsPresent) {
        call.fail(400, "bad_request");
        return std::nullopt;
    }
    const QString address = normalEmail(*email);
    if (address.isEmpty()) {
        call.fail(400, "bad_email");
        return std::nullopt;
    }
    return address;
}

std::optional<bool> CloudServer::namedAccount(Call &call, CloudStore::Account *account)
{
    const std::optional<QString> address = requestEmail(call);
    if (!address)
        return std::nullopt;
    const R found = m_store->accountByEmail(*address, account);
    if (found == R::failed) {
        storageFailed(call);
        return std::nullopt;
    }
    return found == R::ok;
}

void CloudServer::lookup(Call &call)
{
    CloudStore::Account account;
    const std::optional<bool> exists = namedAccount(call, &account);
    if (exists)
        call.reply(200, json{{"exists", *exists}, {"password", *exists && account.hasPassword()}});
}

void CloudServer::prelogin(Call &call)
{
    CloudStore::Account account;
    const std::optional<bool> exists = namedAccount(call, &account);
    if (!exists)
        return;
    if (!*exists || !account.hasPassword())
        return call.fail(401, "bad_credentials");
    call.reply(200, json{{"salt", account.salt.toStdString()}, {"ops", account.ops}, {"mem", account.mem}});
}

void CloudServer::login(Call &call)
{
    const auto authKey = textField(call.body, "authKey", 100);
    const auto device = textOrNull(call.body, "device", 200);
    const std::optional<QString> email = requestEmail(call, authKey && device);
    if (!email)
        return;
    const QString address = *email;
    const QString limitKey = CloudStore::eventKey("login", address);
    // Anyone may use up an account's tries; a fresh e-mail code shows the owner, whose
    // sign-in then passes that limit (the client's own still holds).
    bool proven = false;
    if (call.body.contains("code")) {
        const auto code = textField(call.body, "code", 100);
        if (!code)
            return call.fail(400, "bad_request");
        if (!usedCode(call, address, QStringLiteral("login"), *code))
            return;
        proven = true;
    }
    QList<CloudStore::Limit> limits = {
        {CloudStore::eventKey("login-from", call.request->client), loginWindowMs, loginTriesFromOneAddress}};
    if (!proven)
        limits.append({limitKey, loginWindowMs, loginTries});
    if (!succeeded(call, m_store->countEvent(limits), R::limited, 429, "rate_limited"))
        return;
    CloudStore::Account account;
    const R found = m_store->accountByEmail(address, &account);
    if (found == R::failed)
        return storageFailed(call);
    if (found != R::ok || !account.hasPassword()
        || !CloudStore::equalDigests(account.authHash, CloudStore::sha256Hex(authKey->toUtf8())))
        return call.fail(401, "bad_credentials");
    m_store->clearEvents(limitKey);
    answerSession(call, account.id, *device, false);
}

void CloudServer::loginWithCode(Call &call)
{
    const auto code = textField(call.body, "code", 100);
    const auto device = textOrNull(call.body, "device", 200);
    const std::optional<QString> email = requestEmail(call, code && device);
    if (!email)
        return;
    const QString address = *email;
    if (!usedCode(call, address, QStringLiteral("login"), *code))
        return;
    CloudStore::Account account;
    const R found = m_store->accountByEmail(address, &account);
    if (found == R::notFound)
        return call.fail(401, "bad_code");
    if (found != R::ok)
        return storageFailed(call);
    // The owner showed the address: the password tries others used up are forgotten.
    m_store->clearEvents(CloudStore::eventKey("login", address));
    answerSession(call, account.id, *device, false);
}

namespace {

// The password key's parameters as a device derives them: the same bounds the devices accept.
bool isPasswordKey(const std::optional<QString> &salt, const std::optional<qint64> &ops,
                   const std::optional<qint64> &mem, const std::optional<QString> &authKey)
{
    return isKey(salt, 16) && ops && *ops >= 3 && *ops <= 16 && mem && *mem >= 64ll * 1024 * 1024
        && *mem <= 1024ll * 1024 * 1024 && isKey(authKey, 32);
}

} // namespace

void CloudServer::registerOrReset(Call &call, bool reset)
{
    const auto code = textField(call.body, "code", 100);
    const auto salt = textField(call.body, "salt", 100);
    const auto ops = integerField(call.body, "ops");
    const auto mem = integerField(call.body, "mem");
    const auto authKey = textField(call.body, "authKey", 100);
    const auto device = textOrNull(call.body, "device", 200);
    const std::optional<QString> email =
        requestEmail(call, code && device && isPasswordKey(salt, ops, mem, authKey));
    if (!email)
        return;
    const QString address = *email;
    CloudStore::Account account;
    const R found = m_store->accountByEmail(address, &account);
    if (found == R::failed)
        return storageFailed(call);
    if (!reset && found == R::ok)
        return call.fail(409, "email_in_use");
    if (reset && found != R::ok)
        return call.fail(401, "bad_code");
    if (!usedCode(call, address, reset ? QStringLiteral("reset") : QStringLiteral("register"), *code))
        return;
    const QByteArray authHash = CloudStore::sha256Hex(authKey->toUtf8());
    if (reset) {
        // The old sealed bundle cannot be opened under the new password: it goes, and so does
        // every session, so all devices sign in again and the resetting one publishes anew.
        if (m_store->setPassword(account.id, *salt, *ops, *mem, authHash, std::nullopt) != R::ok
            || m_store->endSessions(account.id, {}) != R::ok)
            return storageFailed(call);
        m_store->clearEvents(CloudStore::eventKey("login", address));
        return answerSession(call, account.id, *device, false);
    }
    account = {};
    account.email = address;
    account.salt = *salt;
    account.ops = *ops;
    account.mem = *mem;
    account.authHash = authHash;
    if (succeeded(call, m_store->createAccount(&account), R::conflict, 409, "email_in_use"))
        answerSession(call, account.id, *device, true);
}

void CloudServer::readAccount(Call &call)
{
    if (!authenticate(call))
        return;
    CloudStore::Account account;
    if (sessionAccount(call, &account))
        call.reply(200, userJson(account));
}

void CloudServer::changePassword(Call &call)
{
    if (!authenticate(call))
        return;
    const auto oldAuthKey = textField(call.body, "oldAuthKey", 100);
    const auto salt = textField(call.body, "salt", 100);
    const auto ops = integerField(call.body, "ops");
    const auto mem = integerField(call.body, "mem");
    const auto authKey = textField(call.body, "authKey", 100);
    const auto bundle = textOrNull(call.body, "bundle", maxBundleBytes);
    if (!oldAuthKey || !bundle || !isPasswordKey(salt, ops, mem, authKey))
        return call.fail(400, "bad_request");
    CloudStore::Account account;
    if (!sessionAccount(call, &account))
        return;
    const QString limitKey = CloudStore::eventKey("login", account.email);
    if (!countLoginTry(call, limitKey))
        return;
    if (!account.hasPassword()
        || !CloudStore::equalDigests(account.authHash, CloudStore::sha256Hex(oldAuthKey->toUtf8())))
        return call.fail(401, "bad_credentials");
    // No bundle sent: whatever was sealed under the old password cannot be opened any more.
    const std::optional<QString> newBundle = bundle->isNull() ? std::nullopt : std::optional<QString>(*bundle);
    if (m_store->setPassword(account.id, *salt, *ops, *mem, CloudStore::sha256Hex(authKey->toUtf8()), newBundle) != R::ok
        || m_store->endSessions(account.id, {}) != R::ok)
        return storageFailed(call);
    m_store->clearEvents(limitKey);
    QString token;
    if (m_store->createSession(account.id, call.session.device, &token) != R::ok)
        return storageFailed(call);
    call.reply(200, json{{"token", token.toStdString()}});
}

void CloudServer::logout(Call &call)
{
    if (!authenticate(call))
        return;
    if (m_store->endSession(call.session.tokenHash) != R::ok)
        return storageFailed(call);
    call.ok();
}

void CloudServer::deleteAccount(Call &call)
{
    if (!authenticate(call))
        return;
    CloudStore::Account account;
    if (!sessionAccount(call, &account))
        return;
    if (account.hasPassword()) {
        const auto authKey = textField(call.body, "authKey", 100);
        if (!authKey)
            return call.fail(401, "bad_credentials");
        const QString limitKey = CloudStore::eventKey("login", account.email);
        if (!countLoginTry(call, limitKey))
            return;
        if (!CloudStore::equalDigests(account.authHash, CloudStore::sha256Hex(authKey->toUtf8())))
            return call.fail(401, "bad_credentials");
    }
    if (m_store->deleteAccount(account.id) != R::ok)
        return storageFailed(call);
    call.ok();
}

void CloudServer::revokeDevice(Call &call)
{
    if (!authenticate(call))
        return;
    const auto device = textField(call.body, "device", 200);
    const auto before = integerField(call.body, "before");
    if (!device || device->isEmpty() || !before)
        return call.fail(400, "bad_request");
    if (m_store->endDeviceSessions(call.session.account, *device, *before) != R::ok)
        return storageFailed(call);
    call.ok();
}

void CloudServer::putBundle(Call &call)
{
    if (!authenticate(call))
        return;
    const auto it = call.body.find("bundle");
    const auto expectedRev = integerField(call.body, "expectedRev");
    if (it == call.body.end() || !it->is_string() || !expectedRev)
        return call.fail(400, "bad_request");
    const QString bundle = QString::fromStdString(it->get<std::string>());
    if (bundle.isEmpty())
        return call.fail(400, "bad_request");
    if (bundle.toUtf8().size() > maxBundleBytes)
        return call.fail(413, "too_large");
    qint64 rev = 0;
    CloudStore::Account current;
    switch (m_store->putBundle(call.session.account, bundle, *expectedRev, &rev, &current)) {
    case R::ok:
        return call.reply(200, json{{"bundleRev", rev}});
    case R::conflict:
        return call.reply(409, json{{"error", "conflict"}, {"account", userJson(current)}});
    case R::notFound:
        return call.fail(401, "bad_token");
    default:
        return storageFailed(call);
    }
}

void CloudServer::createLink(Call &call)
{
    if (!authenticate(call))
        return;
    const auto epk = textField(call.body, "epk", 100);
    const auto name = textField(call.body, "name", 200);
    const auto platform = textField(call.body, "platform", 32);
    if (!isKey(epk, 32) || !name || !platform)
        return call.fail(400, "bad_request");
    CloudStore::Link link;
    link.id = QString::fromLatin1(linkRandomBytes(16).toHex());
    link.account = call.session.account;
    link.epk = *epk;
    link.name = *name;
    link.platform = *platform;
    link.expiresMs = now() + linkLifetimeMs;
    if (succeeded(call, m_store->createLink(link, openLinksPerAccount), R::limited, 429, "rate_limited"))
        call.reply(200, json{{"id", link.id.toStdString()}, {"expiresAt", link.expiresMs}});
}

void CloudServer::listLinks(Call &call)
{
    if (!authenticate(call))
        return;
    QList<CloudStore::Link> links;
    if (m_store->openLinks(call.session.account, &links) != R::ok)
        return storageFailed(call);
    json requests = json::array();
    for (const auto &link : links)
        requests.push_back({{"id", link.id.toStdString()},
                            {"epk", link.epk.toStdString()},
                            {"name", link.name.toStdString()},
                            {"platform", link.platform.toStdString()}});
    call.reply(200, json{{"requests", requests}});
}

void CloudServer::linkById(Call &call, const QString &id)
{
    if (!authenticate(call))
        return;
    if (!linkIdPattern.match(id).hasMatch())
        return call.fail(404, "not_found");
    if (call.method == "GET") {
        CloudStore::Link link;
        if (succeeded(call, m_store->link(call.session.account, id, &link), R::notFound, 404, "not_found"))
            call.reply(200, link.sealed ? json{{"sealed", link.sealed->toStdString()}} : json::object());
        return;
    }
    if (call.method == "PUT") {
        const auto sealed = textField(call.body, "sealed", 1024);
        if (!sealed || !fromBase64Url(*sealed))
            return call.fail(400, "bad_request");
        switch (m_store->answerLink(call.session.account, id, *sealed)) {
        case R::ok:
            return call.ok();
        case R::conflict:
            return call.fail(409, "conflict");
        case R::notFound:
            return call.fail(404, "not_found");
        default:
            return storageFailed(call);
        }
    }
    if (call.method == "DELETE") {
        if (succeeded(call, m_store->deleteLink(call.session.account, id), R::notFound, 404, "not_found"))
            call.ok();
        return;
    }
    call.fail(405, "method_not_allowed");
}

void CloudServer::oauth(Call &call)
{
    const auto provider = textField(call.body, "provider", 20);
    const auto idToken = textOrNull(call.body, "idToken", IdTokenVerifier::maxTokenBytes);
    const auto state = textOrNull(call.body, "state", 512);
    const auto nonce = textField(call.body, "nonce", 512);
    const auto authCode = textOrNull(call.body, "authCode", 4096);
    const auto device = textOrNull(call.body, "device", 200);
    if (!provider || !idToken || !state || !nonce || !authCode || !device || !m_verifier->knows(*provider))
        return call.fail(400, "bad_request");
    QString token = *idToken;
    if (token.isEmpty()) {
        // Apple posted its token to the callback under this state.
        if (*provider != QLatin1String("apple") || state->isEmpty())
            return call.fail(400, "bad_request");
        QString error;
        if (!succeeded(call, m_store->takeOAuthState(*state, &token, &error), R::notFound, 401, "bad_token"))
            return;
        if (error == QLatin1String("user_cancelled_authorize"))
            return call.fail(400, "oauth_cancelled");
        if (!error.isEmpty() || token.isEmpty())
            return call.fail(401, "bad_token");
    }
    auto responder = call.responder;
    const QByteArray method = call.method;
    const QStringList segments = call.segments;
    const bool log = call.log;
    const QString name = *provider;
    const QString deviceId = *device;
    QPointer<CloudServer> self(this);
    m_verifier->verify(name, token, *nonce, [=](std::optional<IdTokenVerifier::Claims> claims) {
        Call later{nullptr, responder, method, segments, {}, {}, log};
        if (!self)
            return;
        if (!claims)
            return later.fail(401, "bad_token");
        self->signInWith(later, name, *claims, deviceId);
    });
}

void CloudServer::signInWith(Call &call, const QString &provider, const IdTokenVerifier::Claims &claims,
                             const QString &device)
{
    CloudStore::Account account;
    switch (m_store->identityAccount(provider, claims.subject, &account)) {
    case R::ok:
        return answerSession(call, account.id, device, false);
    case R::notFound:
        break;
    default:
        return storageFailed(call);
    }
    const QString email = normalEmail(claims.email);
    if (!email.isEmpty()) {
        switch (m_store->accountByEmail(email, &account)) {
        case R::ok:
            // A password account is signed in to with its password, never taken over.
            if (account.hasPassword())
                return call.fail(409, "email_in_use");
            if (m_store->addIdentity(provider, claims.subject, account.id) == R::failed)
                return storageFailed(call);
            return answerSession(call, account.id, device, false);
        case R::notFound:
            break;
        default:
            return storageFailed(call);
        }
    }
    account = {};
    // No address the provider vouches for: one of the reserved domain, stable per identity.
    account.email = !email.isEmpty()
        ? email
        : provider + u'.'
            + QString::fromLatin1(CloudStore::sha256Hex((provider + u'\n' + claims.subject).toUtf8()).left(24)) + u'@'
            + QLatin1String(syntheticDomain);
    if (!succeeded(call, m_store->createAccount(&account), R::conflict, 409, "email_in_use"))
        return;
    if (m_store->addIdentity(provider, claims.subject, account.id) != R::ok)
        return storageFailed(call);
    answerSession(call, account.id, device, true);
}

// Apple's form post: the token is kept under its state for the app's exchange, and the
// browser is sent on to the app.
void CloudServer::appleCallback(Call &call)
{
    // Nothing is kept for a provider this server does not offer.
    if (!m_verifier->knows(QStringLiteral("apple")))
        return call.fail(404, "not_found");
    if (call.method != "POST")
        return call.fail(405, "method_not_allowed");
    if (!m_callbacks.take(call.request->client, now()))
        return call.fail(429, "rate_limited");
    QByteArray form = call.request->body;
    form.replace('+', ' ');
    const QUrlQuery fields(QString::fromUtf8(form));
    const auto field = [&](const char *name) {
        return fields.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    static const QRegularExpression statePattern(QStringLiteral("^[A-Za-z0-9._~-]{1,512}$"));
    const QString state = field("state");
    const QString idToken = field("id_token");
    const QString error = field("error");
    if (!statePattern.match(state).hasMatch() || idToken.size() > IdTokenVerifier::maxTokenBytes || error.size() > 100
        || (idToken.isEmpty() && error.isEmpty()))
        return call.fail(400, "bad_request");
    switch (m_store->putOAuthState(state, idToken, error, oauthStateLifetimeMs)) {
    case R::ok:
    case R::conflict: // the first post stands
        break;
    default:
        return storageFailed(call);
    }
    const QByteArray location = "ondrava://oauth?state=" + QUrl::toPercentEncoding(state);
    if (call.log)
        qInfo("POST /v1/oauth/apple/callback -> 303");
    call.responder->send({303, QByteArrayLiteral("Signed in. You can return to Ondrava.\n"), "text/plain; charset=utf-8",
                          {{"Location", location}, {"Cache-Control", "no-store"}}});
}

QString CloudServer::today() const
{
    return QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
}

void CloudServer::aiUsage(Call &call)
{
    if (!authenticate(call))
        return;
    CloudStore::Usage usage;
    if (m_store->usage(call.session.account, today(), &usage) != R::ok)
        return storageFailed(call);
    call.reply(200, json{{"requests", usage.requests}, {"tokens", usage.tokens},
                         {"requestLimit", m_options.ai.dailyRequests}, {"tokenLimit", m_options.ai.dailyTokens}});
}

// Nothing of the request or the answer is kept or logged: only its count and its tokens.
void CloudServer::aiForward(Call &call, const QString &path)
{
    if (!authenticate(call))
        return;
    if (!m_ai->isAvailable())
        return call.fail(503, "ai_unavailable");
    const QString account = call.session.account;
    const QString day = today();
    if (call.method == "POST") {
        if (!succeeded(call, m_store->startRequest(account, day, m_options.ai.dailyRequests, m_options.ai.dailyTokens),
                       R::limited, 429, "rate_limited"))
            return;
    }
    if (call.log)
        qInfo("%s /v1/ai%s -> forwarded", call.method.constData(), qPrintable(path));
    QPointer<CloudServer> self(this);
    const bool counted = call.method == "POST";
    m_ai->forward(call.method, path, call.request->body, call.responder,
                  [self, account, day, counted](qint64 tokens) {
                      if (self && counted && tokens > 0 && self->m_store->addTokens(account, day, tokens) != R::ok)
                          qWarning("cloud storage failed: %s", qPrintable(self->m_store->errorString()));
                  });
}
