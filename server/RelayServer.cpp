#include "RelayServer.h"

#include "BodyLimitServer.h"
#include "CloudServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <QUrlQuery>
#include <QScopeGuard>

#include <nlohmann/json.hpp>

namespace {

using Status = QHttpServerResponder::StatusCode;

const QRegularExpression circlePattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
const QRegularExpression batchPattern(QStringLiteral("^[0-9]{15}-[0-9a-f]{8}$"));
const QRegularExpression linkPattern(QStringLiteral("^[0-9a-f]{32}$"));
constexpr qint64 maxLinkBytes = 1024;
// A sealed join request (a short JSON text) or a 93-byte answer.
constexpr qint64 maxPairBytes = 4096;
const QRegularExpression blobPattern(QStringLiteral("^[A-Za-z0-9_=+~-][A-Za-z0-9_.=+~-]{0,199}$"));

void reply(QHttpServerResponder &responder, int status, const QByteArray &body = {},
           const QByteArray &type = "text/plain")
{
    if (body.isEmpty() && status == 204)
        responder.write(Status(status));
    else
        responder.write(body, type, Status(status));
}

void replyText(QHttpServerResponder &responder, int status, const char *text)
{
    reply(responder, status, QByteArray(text) + '\n');
}

} // namespace

RelayServer::RelayServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

RelayServer::~RelayServer() = default;

qint64 RelayServer::bodyLimit(const QByteArray &method, const QByteArray &path) const
{
    if (m_cloud && CloudServer::owns(path))
        return m_cloud->bodyLimit(method, path);
    if (method != "PUT")
        return 0;
    if (path.startsWith("/v1/link/"))
        return maxLinkBytes;
    if (path.startsWith("/v1/pair/"))
        return maxPairBytes;
    return path.contains("/blobs/") ? m_options.maxBlobBytes : m_options.maxBatchBytes;
}

bool RelayServer::start(QString *error)
{
    m_store = std::make_unique<RelayStore>(m_options.database);
    if (!m_store->open(error))
        return false;
    m_http = std::make_unique<QHttpServer>();
    m_http->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, responder);
    });
    m_listener = new BodyLimitServer([this](const QByteArray &method, const QByteArray &path) {
        return bodyLimit(method, path);
    }, m_http.get());
    if (!m_options.tlsCertificate.isEmpty() || !m_options.tlsKey.isEmpty()) {
        QFile certFile(m_options.tlsCertificate), keyFile(m_options.tlsKey);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the TLS certificate or key");
            return false;
        }
        const auto chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
        const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        QSslKey ecKey;
        if (key.isNull()) {
            keyFile.seek(0);
            ecKey = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        }
        if (chain.isEmpty() || (key.isNull() && ecKey.isNull())) {
            *error = QStringLiteral("the TLS certificate or key is not valid PEM");
            return false;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(chain);
        tls.setPrivateKey(key.isNull() ? ecKey : key);
        m_listener->setTls(tls);
    }
    if (!m_listener->listen(m_options.address, m_options.port)) {
        *error = m_listener->errorString();
        return false;
    }
    m_http->bind(m_listener);
    return true;
}

quint16 RelayServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void RelayServer::serveHolidays(QHttpServerResponder &responder)
{
    QFile file(m_options.holidaysFile);
    // The application refuses a larger table anyway.
    constexpr qint64 maxBytes = 1 << 20;
    if (m_options.holidaysFile.isEmpty() || file.size() > maxBytes || !file.open(QIODevice::ReadOnly)) {
        if (m_options.log)
            qInfo("GET /holidays.json -> 404");
        return replyText(responder, 404, "not found");
    }
    if (m_options.log)
        qInfo("GET /holidays.json -> 200");
    reply(responder, 200, file.read(maxBytes), "application/json");
}

void RelayServer::handle(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QString rawPath = request.url().path(QUrl::FullyEncoded);
    if (m_cloud && CloudServer::owns(rawPath.toLatin1()))
        return m_cloud->handle(request, std::move(responder));
    if (rawPath == QLatin1String("/holidays.json") && request.method() == QHttpServerRequest::Method::Get)
        return serveHolidays(responder);
    QStringList segments = rawPath.split(u'/');
    for (auto &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    if (segments.size() == 4 && segments.at(0).isEmpty() && segments.at(1) == QLatin1String("v1")
        && segments.at(2) == QLatin1String("link"))
        return handleLink(request, responder, segments.at(3));
    if (segments.size() == 5 && segments.at(0).isEmpty() && segments.at(1) == QLatin1String("v1")
        && segments.at(2) == QLatin1String("pair"))
        return handlePair(request, responder, segments.at(3), segments.at(4));
    // "", "v1", "c", circle, [kind, [name]]
    if (segments.size() < 4 || segments.size() > 6 || !segments.at(0).isEmpty() || segments.at(1) != QLatin1String("v1")
        || segments.at(2) != QLatin1String("c"))
        return replyText(responder, 404, "not found");
    const QString circle = segments.at(3);
    if (!circlePattern.match(circle).hasMatch())
        return replyText(responder, 400, "bad circle id");

    const QByteArray authorization = request.value("Authorization");
    if (!authorization.startsWith("Bearer ") || authorization.size() <= 7)
        return replyText(responder, 401, "missing bearer token");
    const QByteArray tokenHash =
        QCryptographicHash::hash(authorization.mid(7), QCryptographicHash::Sha256).toHex();

    const auto method = request.method();
    const QString kind = segments.value(4);
    const QString name = segments.value(5);
    using M = QHttpServerRequest::Method;
    using R = RelayStore::Result;
    int status = 500;
    const auto finish = [&](R result, int okStatus) {
        switch (result) {
        case R::ok:
            return okStatus;
        case R::notFound:
            return 404;
        case R::forbidden:
            return 403;
        case R::conflict:
            return 409;
        case R::tooMany:
            return 429;
        case R::failed:
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
            return 500;
        }
        return 500;
    };
    const auto logged = qScopeGuard([&] {
        if (m_options.log)
            qInfo("%s /v1/c/%s/%s -> %d", request.method() == M::Get ? "GET" : request.method() == M::Put ? "PUT" : "DELETE",
                  qPrintable(circle), qPrintable(kind), status);
    });

    if (segments.size() == 4 && method == M::Delete) {
        status = finish(m_store->deleteCircle(circle, tokenHash), 204);
        return status == 204 ? reply(responder, 204) : replyText(responder, status, "circle not deleted");
    }
    if (kind == QLatin1String("batches") && segments.size() == 5 && method == M::Get) {
        const QUrlQuery query = request.query();
        int limit = 100;
        if (query.hasQueryItem(QStringLiteral("limit"))) {
            bool ok = false;
            const qlonglong asked = query.queryItemValue(QStringLiteral("limit")).toLongLong(&ok);
            if (!ok || asked < 1)
                return (void)(status = 400), replyText(responder, 400, "bad limit");
            limit = int(qMin<qlonglong>(asked, m_options.maxListLimit));
        }
        const QString after = query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded);
        if (query.hasQueryItem(QStringLiteral("after")) && !batchPattern.match(after).hasMatch())
            return (void)(status = 400), replyText(responder, 400, "bad cursor");
        RelayStore::Listing listing;
        status = finish(m_store->list(circle, tokenHash, after, limit, &listing), 200);
        if (status != 200)
            return replyText(responder, status, status == 404 ? "unknown circle" : "listing failed");
        nlohmann::json items = nlohmann::json::array();
        for (const auto &[id, size] : listing.items)
            items.push_back({{"id", id.toStdString()}, {"size", size}});
        const std::string body = nlohmann::json{{"items", items}, {"more", listing.more}}.dump();
        return reply(responder, 200, QByteArray::fromStdString(body), "application/json");
    }
    if (kind == QLatin1String("batches") && segments.size() == 5 && method == M::Put) {
        QString id;
        status = finish(m_store->upload(circle, tokenHash, request.body(), &id), 201);
        if (status != 201)
            return replyText(responder, status, "upload refused");
        const std::string body = nlohmann::json{{"id", id.toStdString()}}.dump();
        return reply(responder, 201, QByteArray::fromStdString(body), "application/json");
    }
    if (kind == QLatin1String("batches") && segments.size() == 6 && method == M::Get) {
        if (!batchPattern.match(name).hasMatch())
            return (void)(status = 400), replyText(responder, 400, "bad batch id");
        QByteArray data;
        status = finish(m_store->download(circle, tokenHash, name, &data), 200);
        return status == 200 ? reply(responder, 200, data, "application/octet-stream")
                             : replyText(responder, status, "no such batch");
    }
    if (kind == QLatin1String("blobs") && segments.size() == 6 && (method == M::Get || method == M::Put)) {
        if (!blobPattern.match(name).hasMatch() || name.contains(QLatin1String("..")))
            return (void)(status = 400), replyText(responder, 400, "bad blob name");
        if (method == M::Put) {
            status = finish(m_store->putBlob(circle, tokenHash, name, request.body()), 201);
            return status == 201 ? reply(responder, 201, "{}", "application/json")
                                 : replyText(responder, status, "blob refused");
        }
        QByteArray data;
        status = finish(m_store->getBlob(circle, tokenHash, name, &data), 200);
        return status == 200 ? reply(responder, 200, data, "application/octet-stream")
                             : replyText(responder, status, "no such blob");
    }
    status = 405;
    replyText(responder, 405, "method not allowed");
}

// No authorisation: the channel name is 16 random bytes only the two devices know, and the
// answer is sealed for the waiting device's key.
void RelayServer::handleLink(const QHttpServerRequest &request, QHttpServerResponder &responder, const QString &channel)
{
    using M = QHttpServerRequest::Method;
    using R = RelayStore::Result;
    if (!linkPattern.match(channel).hasMatch())
        return replyText(responder, 400, "bad link channel");
    if (request.method() == M::Put) {
        if (request.body().isEmpty())
            return replyText(responder, 400, "empty link answer");
        if (request.body().size() > maxLinkBytes)
            return replyText(responder, 413, "link answer too large");
        switch (m_store->putLink(channel, request.body())) {
        case R::ok:
            return reply(responder, 201, "{}", "application/json");
        case R::conflict:
            return replyText(responder, 409, "link already answered");
        default:
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
            return replyText(responder, 500, "link not stored");
        }
    }
    if (request.method() == M::Get) {
        QByteArray data;
        switch (m_store->getLink(channel, &data)) {
        case R::ok:
            return reply(responder, 200, data, "application/octet-stream");
        case R::notFound:
            return replyText(responder, 404, "no answer yet");
        default:
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
            return replyText(responder, 500, "link not read");
        }
    }
    replyText(responder, 405, "method not allowed");
}

// Like the link channel, without authorisation: the channel comes from a pair code both
// devices know. Codes are short, so attempts per client and channel are bounded.
void RelayServer::handlePair(const QHttpServerRequest &request, QHttpServerResponder &responder,
                             const QString &channel, const QString &slotName)
{
    using M = QHttpServerRequest::Method;
    using R = RelayStore::Result;
    if (!linkPattern.match(channel).hasMatch())
        return replyText(responder, 400, "bad pair channel");
    RelayStore::PairSlot slot;
    if (slotName == QLatin1String("req"))
        slot = RelayStore::PairSlot::request;
    else if (slotName == QLatin1String("ans"))
        slot = RelayStore::PairSlot::answer;
    else
        return replyText(responder, 404, "not found");
    const QString client = request.remoteAddress().toString();
    if (request.method() == M::Put) {
        if (request.body().isEmpty())
            return replyText(responder, 400, "empty pair message");
        if (request.body().size() > maxPairBytes)
            return replyText(responder, 413, "pair message too large");
        switch (m_store->putPair(channel, slot, client, request.body())) {
        case R::ok:
            return reply(responder, 201, "{}", "application/json");
        case R::conflict:
            return replyText(responder, 409, "pair slot already written");
        case R::tooMany:
            return replyText(responder, 429, "too many attempts");
        default:
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
            return replyText(responder, 500, "pair message not stored");
        }
    }
    if (request.method() == M::Get) {
        QByteArray data;
        switch (m_store->getPair(channel, slot, client, &data)) {
        case R::ok:
            return reply(responder, 200, data, "application/octet-stream");
        case R::notFound:
            return replyText(responder, 404, "nothing yet");
        case R::tooMany:
            return replyText(responder, 429, "too many attempts");
        default:
            qWarning("relay storage failed: %s", qPrintable(m_store->errorString()));
            return replyText(responder, 500, "pair message not read");
        }
    }
    replyText(responder, 405, "method not allowed");
}
