#include "RelayServer.h"

#include "CloudServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

const QRegularExpression circlePattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
const QRegularExpression batchPattern(QStringLiteral("^[0-9]{15}-[0-9a-f]{8}$"));
const QRegularExpression linkPattern(QStringLiteral("^[0-9a-f]{32}$"));
constexpr qint64 maxLinkBytes = 1024;
// A sealed join request (a short JSON text) or a 93-byte answer.
constexpr qint64 maxPairBytes = 4096;
const QRegularExpression blobPattern(QStringLiteral("^[A-Za-z0-9_=+~-][A-Za-z0-9_.=+~-]{0,199}$"));

void reply(const std::shared_ptr<HttpReply> &to, int status, const QByteArray &body = {},
           const QByteArray &type = "text/plain")
{
    to->send({status, body, type, {}});
}

void replyText(const std::shared_ptr<HttpReply> &to, int status, const char *text)
{
    reply(to, status, QByteArray(text) + '\n');
}

HttpAnswer textAnswer(int status, const char *text)
{
    return {status, QByteArray(text) + '\n', "text/plain", {}};
}

// The path's segments, each percent-decoded on its own, so an encoded "/" never splits one.
QStringList segmentsOf(const QByteArray &rawPath)
{
    QStringList segments = QString::fromLatin1(rawPath).split(u'/');
    for (auto &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    return segments;
}

} // namespace

RelayServer::RelayServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_linkWrites(m_options.linkWritesPerClient, RelayStore::linkLifetimeMs)
{
}

RelayServer::~RelayServer()
{
    // The listener first: no request reaches a store that is going.
    m_http.reset();
    if (m_writer) {
        QMetaObject::invokeMethod(m_writerContext, [this] { m_writerStore.reset(); }, Qt::BlockingQueuedConnection);
        m_writer->quit();
        m_writer->wait();
        delete m_writerContext;
        delete m_writer;
    }
}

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
    if (!path.startsWith("/v1/c/"))
        return 0;
    return path.contains("/blobs/") ? m_options.maxBlobBytes : m_options.maxBatchBytes;
}

bool RelayServer::start(QString *error)
{
    m_store = std::make_unique<RelayStore>(m_options.database);
    m_store->setQuota(m_options.quota);
    if (!m_store->open(error))
        return false;
    m_writer = new QThread;
    m_writer->setObjectName(QStringLiteral("relay-writer"));
    m_writerContext = new QObject;
    m_writerContext->moveToThread(m_writer);
    m_writer->start();
    bool opened = false;
    // Opened on its thread: a connection is used only where it was made.
    QMetaObject::invokeMethod(m_writerContext, [this, &opened, error] {
        m_writerStore = std::make_unique<RelayStore>(m_options.database);
        m_writerStore->setQuota(m_options.quota);
        RelayStore *reads = m_store.get();
        m_writerStore->now = [reads] { return reads->now ? reads->now() : QDateTime::currentMSecsSinceEpoch(); };
        opened = m_writerStore->open(error);
    }, Qt::BlockingQueuedConnection);
    if (!opened)
        return false;
    m_http = std::make_unique<HttpServer>(
        m_options.http, [this](const HttpRequest &head) { return admit(head); },
        [this](HttpRequest &&request, std::shared_ptr<HttpReply> to) { handle(request, to); });
    return m_http->listen(m_options.address, m_options.port, m_options.tlsCertificate, m_options.tlsKey, error);
}

quint16 RelayServer::port() const
{
    return m_http ? m_http->port() : 0;
}

void RelayServer::write(std::function<void(RelayStore &store)> work)
{
    QMetaObject::invokeMethod(m_writerContext, [this, work = std::move(work)] {
        work(*m_writerStore);
        // Only this thread writes in this process: it restarts the log now and then.
        if (++m_writesSinceCheckpoint >= 1000) {
            m_writesSinceCheckpoint = 0;
            m_writerStore->checkpoint();
        }
    }, Qt::QueuedConnection);
}

// Before a body is read: the route, the token and the client's budget decide.
HttpServer::Admission RelayServer::admit(const HttpRequest &head)
{
    HttpServer::Admission admission;
    if (m_cloud && CloudServer::owns(head.path))
        return m_cloud->admit(head);
    admission.maxBody = bodyLimit(head.method, head.path);
    const QStringList segments = segmentsOf(head.path);
    if (head.method != "PUT")
        return admission;
    if (segments.size() == 4 && segments.at(1) == QLatin1String("v1") && segments.at(2) == QLatin1String("link")
        && m_linkWrites.exhausted(head.client, QDateTime::currentMSecsSinceEpoch())) {
        admission.refusal = textAnswer(429, "too many link answers");
        return admission;
    }
    if (segments.size() < 5 || segments.at(1) != QLatin1String("v1") || segments.at(2) != QLatin1String("c"))
        return admission;
    if (!circlePattern.match(segments.at(3)).hasMatch()) {
        admission.refusal = textAnswer(400, "bad circle id");
        return admission;
    }
    const QByteArray authorization = head.value("Authorization");
    if (!authorization.startsWith("Bearer ") || authorization.size() <= 7) {
        admission.refusal = textAnswer(401, "missing bearer token");
        return admission;
    }
    const QByteArray tokenHash = QCryptographicHash::hash(authorization.mid(7), QCryptographicHash::Sha256).toHex();
    if (m_store->checkToken(segments.at(3), tokenHash) == RelayStore::Result::forbidden)
        admission.refusal = textAnswer(403, "upload refused");
    return admission;
}

void RelayServer::serveHolidays(const Reply &responder)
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

void RelayServer::handle(const HttpRequest &request, const Reply &responder)
{
    if (m_cloud && CloudServer::owns(request.path))
        return m_cloud->handle(request, responder);
    if (request.path == "/holidays.json" && request.method == "GET")
        return serveHolidays(responder);
    const QStringList segments = segmentsOf(request.path);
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

    const QByteArray method = request.method;
    const QString kind = segments.value(4);
    const QString name = segments.value(5);
    using R = RelayStore::Result;
    const bool log = m_options.log;
    const auto logLine = [method, circle, kind](int status) {
        qInfo("%s /v1/c/%s/%s -> %d", method.constData(), qPrintable(circle), qPrintable(kind), status);
    };
    int status = 500;
    // Run on the writer thread too: it touches nothing but its arguments.
    const auto finish = [](R result, int okStatus, RelayStore &store) {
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
        case R::full:
        case R::quota:
            return 507;
        case R::failed:
            qWarning("relay storage failed: %s", qPrintable(store.errorString()));
            return 500;
        }
        return 500;
    };
    // The text of a refusal by storage, else `otherwise`.
    const auto refusal = [](R result, const char *otherwise) {
        return result == R::quota ? "quota_exceeded" : result == R::full ? "server storage is full" : otherwise;
    };
    const auto logged = qScopeGuard([&] {
        if (log && status != 0)
            logLine(status);
    });

    if (segments.size() == 4 && method == "DELETE") {
        status = 0;
        return write([=](RelayStore &store) {
            const int done = finish(store.deleteCircle(circle, tokenHash), 204, store);
            if (log)
                logLine(done);
            done == 204 ? reply(responder, 204) : replyText(responder, done, "circle not deleted");
        });
    }
    if (kind == QLatin1String("batches") && segments.size() == 5 && method == "GET") {
        const QUrlQuery query = request.urlQuery();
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
        status = finish(m_store->list(circle, tokenHash, after, limit, &listing), 200, *m_store);
        if (status != 200)
            return replyText(responder, status, status == 404 ? "unknown circle" : "listing failed");
        nlohmann::json items = nlohmann::json::array();
        for (const auto &[id, size] : listing.items)
            items.push_back({{"id", id.toStdString()}, {"size", size}});
        const std::string body = nlohmann::json{{"items", items}, {"more", listing.more}}.dump();
        return reply(responder, 200, QByteArray::fromStdString(body), "application/json");
    }
    if (kind == QLatin1String("batches") && segments.size() == 5 && method == "PUT") {
        if (request.body.isEmpty())
            return (void)(status = 400), replyText(responder, 400, "empty batch");
        status = 0;
        return write([=, data = request.body](RelayStore &store) {
            QString id;
            const R result = store.upload(circle, tokenHash, data, &id);
            const int done = finish(result, 201, store);
            if (log)
                logLine(done);
            if (done != 201)
                return replyText(responder, done, refusal(result, "upload refused"));
            const std::string body = nlohmann::json{{"id", id.toStdString()}}.dump();
            reply(responder, 201, QByteArray::fromStdString(body), "application/json");
        });
    }
    if (kind == QLatin1String("batches") && segments.size() == 6 && method == "GET") {
        if (!batchPattern.match(name).hasMatch())
            return (void)(status = 400), replyText(responder, 400, "bad batch id");
        QByteArray data;
        status = finish(m_store->download(circle, tokenHash, name, &data), 200, *m_store);
        return status == 200 ? reply(responder, 200, data, "application/octet-stream")
                             : replyText(responder, status, "no such batch");
    }
    if (kind == QLatin1String("blobs") && segments.size() == 6 && (method == "GET" || method == "PUT")) {
        if (!blobPattern.match(name).hasMatch() || name.contains(QLatin1String("..")))
            return (void)(status = 400), replyText(responder, 400, "bad blob name");
        if (method == "PUT") {
            if (request.body.isEmpty())
                return (void)(status = 400), replyText(responder, 400, "empty blob");
            status = 0;
            return write([=, data = request.body](RelayStore &store) {
                const R result = store.putBlob(circle, tokenHash, name, data);
                const int done = finish(result, 201, store);
                if (log)
                    logLine(done);
                done == 201 ? reply(responder, 201, "{}", "application/json")
                            : replyText(responder, done, refusal(result, "blob refused"));
            });
        }
        QByteArray data;
        status = finish(m_store->getBlob(circle, tokenHash, name, &data), 200, *m_store);
        return status == 200 ? reply(responder, 200, data, "application/octet-stream")
                             : replyText(responder, status, "no such blob");
    }
    status = 405;
    replyText(responder, 405, "method not allowed");
}

// No authorisation: the channel name is 16 random bytes only the two devices know, and the
// answer is sealed for the waiting device's key.
void RelayServer::handleLink(const HttpRequest &request, const Reply &responder, const QString &channel)
{
    using R = RelayStore::Result;
    if (!linkPattern.match(channel).hasMatch())
        return replyText(responder, 400, "bad link channel");
    if (request.method == "PUT") {
        if (request.body.isEmpty())
            return replyText(responder, 400, "empty link answer");
        if (request.body.size() > maxLinkBytes)
            return replyText(responder, 413, "link answer too large");
        if (!m_linkWrites.take(request.client, QDateTime::currentMSecsSinceEpoch()))
            return replyText(responder, 429, "too many link answers");
        return write([channel, data = request.body, responder](RelayStore &store) {
            switch (store.putLink(channel, data)) {
            case R::ok:
                return reply(responder, 201, "{}", "application/json");
            case R::conflict:
                return replyText(responder, 409, "link already answered");
            case R::full:
                return replyText(responder, 507, "server storage is full");
            default:
                qWarning("relay storage failed: %s", qPrintable(store.errorString()));
                return replyText(responder, 500, "link not stored");
            }
        });
    }
    if (request.method == "GET") {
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
void RelayServer::handlePair(const HttpRequest &request, const Reply &responder, const QString &channel,
                             const QString &slotName)
{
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
    // The same client the code limits count: the forwarded one only from a trusted proxy.
    const QString client = request.client;
    if (request.method == "PUT") {
        if (request.body.isEmpty())
            return replyText(responder, 400, "empty pair message");
        if (request.body.size() > maxPairBytes)
            return replyText(responder, 413, "pair message too large");
        return write([channel, slot, client, data = request.body, responder](RelayStore &store) {
            switch (store.putPair(channel, slot, client, data)) {
            case R::ok:
                return reply(responder, 201, "{}", "application/json");
            case R::conflict:
                return replyText(responder, 409, "pair slot already written");
            case R::tooMany:
                return replyText(responder, 429, "too many attempts");
            case R::full:
                return replyText(responder, 507, "server storage is full");
            default:
                qWarning("relay storage failed: %s", qPrintable(store.errorString()));
                return replyText(responder, 500, "pair message not stored");
            }
        });
    }
    if (request.method == "GET") {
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
