/*
 * Serves the relay's HTTP interface: circles with their batches and blobs, link answers, pair
 * messages and a holidays table, with account paths passed on to the cloud service. A request
 * meets admit() before its body is read, which settles how much may come, and handle() once the
 * body is there. Most reads are answered at once from a store that belongs to the HTTP thread;
 * writes and pair reads become jobs for the writer, whose outcome submit() turns into the answer.
 * start() builds the writer, the upkeep and then the listener, and the destructor takes them down
 * in the opposite order.
 */
#include "RelayServer.h"

#include "CloudServer.h"
#include "RelayMaintenance.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <openssl/sha.h>

#include <array>
#include <charconv>

namespace {

// Used twice: admit() sets it as the limit for the body, and handleLink() compares the size again.
constexpr qint64 maxLinkBytes = 1024;
// A sealed join request (a short JSON text) or a 93-byte answer.
constexpr qint64 maxPairBytes = 4096;
// Bodies waiting for the writer, beyond which uploads are asked to come again.
constexpr qint64 maxQueuedBytes = 512ll * 1024 * 1024;

using RelayResult = RelayStore::Result;

// One to 128 letters, digits, "_" or "-". The id arrives decoded, so an escaped slash or space is
// caught here too.
bool isCircleId(std::string_view text)
{
    if (text.empty() || text.size() > 128)
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Fifteen digits, a dash and eight lowercase hex digits, such as "000001700000000-0a1b2c3d". With
// the number padded to a fixed width, ids sort as text in the order of their numbers, which suits
// an id that also serves as the list cursor.
bool isBatchId(std::string_view text)
{
    if (text.size() != 24 || text[15] != '-')
        return false;
    for (std::size_t i = 0; i < 15; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    for (std::size_t i = 16; i < 24; ++i) {
        if (!isLowerHex(text[i]))
            return false;
    }
    return true;
}

// Uppercase is refused, so a channel has one spelling and both devices meet under the same key.
bool isChannel(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!isLowerHex(c))
            return false;
    }
    return true;
}

// One to 200 characters, with no leading dot and no ".." anywhere: "a.b" passes, ".a" and "a..b"
// do not. A slash is not in the set, so a name sent with "%2F" in it, which is a slash by the time
// it gets here, is refused.
bool isBlobName(std::string_view text)
{
    if (text.empty() || text.size() > 200 || text.find("..") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '=' || c == '+' || c == '~' || c == '-' || (c == '.' && i > 0);
        if (!ok)
            return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoded; an escape that is none stays as it is.
std::string_view decoded(std::string_view text, std::string &storage)
{
    // The result points into text when there is nothing to decode and into storage otherwise, so
    // both have to outlive it.
    if (text.find('%') == std::string_view::npos)
        return text;
    storage.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: "%41" becomes "A", while "%4" at the end and "%zz" stay as
        // written. A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            storage += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            storage += text[i];
        }
    }
    return storage;
}

// The first value of `key` in a query; none when the key is missing.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view key, std::string &storage)
{
    // Takes one item at a time. For "after" in "limit=5&after=x", the item "limit=5" does not
    // match, eight characters are dropped and "after=x" gives "x". Keys are compared as sent,
    // without decoding.
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view item = query.substr(0, end);
        const std::size_t equals = item.find('=');
        // Without an equals sign the whole item is the key, so a bare "close" yields an empty
        // value, which differs from a key that is missing.
        if (item.substr(0, equals) == key)
            return decoded(equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1), storage);
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Hex SHA-256 of the bearer token: all the relay keeps of it.
std::string tokenHash(std::string_view token)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(token.data()), token.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out(SHA256_DIGEST_LENGTH * 2, '0');
    // Two characters for a byte, high half first: 0xAF is written as "af". The result is 64
    // lowercase characters, and stored hashes are found by this exact form.
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        out[std::size_t(2 * i)] = hex[digest[i] >> 4];
        out[std::size_t(2 * i + 1)] = hex[digest[i] & 15];
    }
    return out;
}

// The scheme has to be written exactly "Bearer " with one space; a header with nothing after it
// counts as no token. The view points into the head and lives no longer than it.
std::optional<std::string_view> bearerToken(const HttpHead &head)
{
    const std::string_view authorization = head.value("Authorization");
    if (authorization.size() <= 7 || authorization.substr(0, 7) != "Bearer ")
        return std::nullopt;
    return authorization.substr(7);
}

// Builds an answer that stands on its own, for a refusal in admit() or a reply sent after the
// exchange has been left. replyText() below writes into the exchange itself and replaces what a
// failed read may have put in its buffer.
HttpAnswer textAnswer(int status, const char *text)
{
    return {status, QByteArray(text) + '\n', "text/plain", {}};
}

void replyText(HttpExchange &exchange, int status, const char *text)
{
    std::string &out = exchange.out();
    out = text;
    out += '\n';
    exchange.answer(status, "text/plain");
}

// The one place where storage results become statuses. okStatus is the caller's, as success is 200
// for a read, 201 for a write and 204 for a deletion. A full server and a spent quota share 507
// and are told apart by refusalText().
int statusOf(RelayResult result, int okStatus)
{
    switch (result) {
    case RelayResult::ok:
        return okStatus;
    case RelayResult::notFound:
        return 404;
    case RelayResult::forbidden:
        return 403;
    case RelayResult::conflict:
        return 409;
    case RelayResult::tooMany:
        return 429;
    case RelayResult::full:
    case RelayResult::quota:
        return 507;
    case RelayResult::failed:
        return 500;
    }
    // Reached if the result holds none of the named values.
    return 500;
}

// The text of a refusal by storage, else `otherwise`.
const char *refusalText(RelayResult result, const char *otherwise)
{
    return result == RelayResult::quota ? "quota_exceeded"
        : result == RelayResult::full   ? "server storage is full"
        : result == RelayResult::tooMany ? "too many new circles"
                               : otherwise;
}

void appendNumber(std::string &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

QByteArray latin1(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// A request's path, split and decoded without a copy where it holds no escapes:
// "", "v1", kind, key, [part, [name]].
struct RelayServer::Route
{
    // One more than the longest valid path has. "/v1/c/abc/batches/id" splits into "", "v1", "c",
    // "abc", "batches" and "id", six in all; anything longer stops at seven and so fails the count
    // checks in handle().
    static constexpr int most = 7;
    // The views may point into storage below or into the path given to the constructor. A copied
    // Route would still refer to the first one's strings, so it is handed on by reference.
    std::array<std::string_view, most> segments;
    std::array<std::string, most> storage;
    int count = 0; // more than `most - 1` reads as `most`

    explicit Route(std::string_view path)
    {
        // Split before decoding, so "%2F" stays inside its segment. A slash at the end adds an
        // empty segment: "/v1/c/abc/" counts five, not four.
        while (count < most) {
            const std::size_t slash = path.find('/');
            segments[std::size_t(count)] = decoded(path.substr(0, slash), storage[std::size_t(count)]);
            ++count;
            if (slash == std::string_view::npos)
                return;
            path.remove_prefix(slash + 1);
        }
    }
    // Empty past the end, so callers may ask for a part or a name before they check the count.
    std::string_view at(int i) const { return i < count ? segments[std::size_t(i)] : std::string_view(); }
    bool under(std::string_view kind) const { return count >= 3 && at(0).empty() && at(1) == "v1" && at(2) == kind; }
};

RelayServer::RelayServer(Options options)
    : m_options(std::move(options))
    , m_linkWrites(m_options.linkWritesPerClient, RelayStore::linkLifetimeMs)
    , m_newCircles(m_options.newCirclesPerClient, newCircleWindowMs)
{
    // Both budgets and the stores run on this clock in milliseconds; a caller may set its own, and
    // the wall clock stands in when none is given. The budgets above read m_options because the
    // parameter has been moved from by then.
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

RelayServer::~RelayServer()
{
    // First of all, so that a cloud service destroyed later does not call back into a server that
    // is gone.
    QObject::disconnect(m_cloudGone);
    // The listener first: no request reaches a store that is going. The writer then stores
    // what was handed to it.
    m_http.reset();
    // Before the writer, because the upkeep thread holds a reference to it and reads its counters.
    m_maintenance.reset();
    m_writer.reset();
}

// Builds the parts in the order they depend on each other and opens the port last. When it returns
// false, the reason is in *error and the parts made so far stay until the server is destroyed.
bool RelayServer::start(QString *error)
{
    const auto clock = m_options.clock;
    std::unique_ptr<RelayStore> writes = RelayStore::open(m_options.database, clock, error);
    // The tables are brought up to date through the first connection, before the upkeep and the
    // readers open theirs.
    if (!writes || !writes->migrate(error))
        return false;
    // A negative setting means a tenth of the cap: with 10,000,000 bytes allowed, 1,000,000 are
    // reserved. A setting of 0 is kept and reserves nothing. The store's quota and the writer's
    // limits below get the same figure.
    if (m_options.reservedStorageBytes < 0)
        m_options.reservedStorageBytes = m_options.maxStorageBytes / 10;
    m_options.quota.reservedStorageBytes = m_options.reservedStorageBytes;
    writes->setQuota(m_options.quota);
    // A connection of its own, since the upkeep runs on another thread than the writer.
    std::unique_ptr<RelayStore> upkeep = RelayStore::open(m_options.database, clock, error);
    if (!upkeep)
        return false;
    RelayWriter::Limits limits;
    limits.maxStorageBytes = m_options.maxStorageBytes;
    limits.reservedStorageBytes = m_options.reservedStorageBytes;
    limits.maxQueuedBytes = maxQueuedBytes;
    m_writer = std::make_unique<RelayWriter>(std::move(writes), limits);
    RelayMaintenance::Options upkeepOptions;
    if (!SqlConnection::isPostgresUrl(m_options.database))
        upkeepOptions.sqliteFile = m_options.database;
    upkeepOptions.truncateAfterIdleMs = m_options.truncateLogAfterIdleMs;
    upkeepOptions.reserveBytes = m_options.diskReserveBytes;
    m_maintenance = std::make_unique<RelayMaintenance>(std::move(upkeep), *m_writer, upkeepOptions);
    // Large bodies wait beside the database, on the disk they are stored on.
    if (m_options.http.spoolFolder.isEmpty() && !SqlConnection::isPostgresUrl(m_options.database))
        m_options.http.spoolFolder = QFileInfo(m_options.database).absolutePath();
    m_http = std::make_unique<HttpServer>(m_options.http, m_options.threads, static_cast<HttpHandler *>(this));
    // One slot for each HTTP thread, sized before the listener opens: reader() fills the slots
    // without a lock, which would not hold if the vector could still move.
    m_readers.resize(std::size_t(m_http->threadCount()));
    // One reader now, so a database that cannot be read is reported at the start.
    m_readers.front() = RelayStore::open(m_options.database, clock, error);
    if (!m_readers.front())
        return false;
    // Last, so a request finds the writer and the slots for the readers in place.
    return m_http->listen(m_options.address, m_options.port, m_options.tlsCertificate, m_options.tlsKey, error);
}

// 0 until start() has made the listener.
quint16 RelayServer::port() const
{
    return m_http ? m_http->port() : 0;
}

// Gives the calling HTTP thread its own store, opened at its first use. A slot is touched by its
// own thread, so no lock is needed. The result is null on another thread or when opening fails,
// and callers treat that as RelayResult::failed; the next request tries to open it again.
RelayStore *RelayServer::reader()
{
    const int thread = HttpServer::currentThread();
    if (thread < 0 || std::size_t(thread) >= m_readers.size())
        return nullptr;
    std::unique_ptr<RelayStore> &store = m_readers[std::size_t(thread)];
    if (!store) {
        QString error;
        store = RelayStore::open(m_options.database, m_options.clock, &error);
        if (!store)
            qWarning("relay storage failed: %s", qPrintable(error));
    }
    return store.get();
}

void RelayServer::setCloud(CloudServer *cloud)
{
    // The former service must no longer clear m_cloud once another has taken its place.
    QObject::disconnect(m_cloudGone);
    std::lock_guard lock(m_cloudMutex);
    m_cloud = cloud;
    // Stays true when the service is destroyed, so its paths answer 503 and do not fall through to
    // the relay's own 404.
    m_routesCloud = cloud != nullptr;
    if (cloud) {
        m_cloudGone = QObject::connect(cloud, &QObject::destroyed, [this] {
            std::lock_guard gone(m_cloudMutex);
            m_cloud = nullptr;
        });
    }
}

void RelayServer::toCloud(HttpExchange &exchange)
{
    // From here on the answer belongs to the reply, which the posted job keeps alive. The request
    // gets its own copy of head and body, as the job runs after this call has left the exchange.
    std::shared_ptr<HttpReply> reply = exchange.answerLater();
    HttpRequest request = exchange.head().request();
    request.body = exchange.body().bytes();
    // A request let in ahead keeps its place for its body.
    const auto turn = exchange.admissionTag() == firstTurn ? CloudServer::Turn::first : CloudServer::Turn::queued;
    // Held across the test and the post, so m_cloud does not turn null between them.
    std::lock_guard lock(m_cloudMutex);
    if (!m_cloud)
        return reply->send(textAnswer(503, "account service unavailable"));
    m_cloud->post([cloud = m_cloud, request = std::move(request), reply] { cloud->handle(request, reply); }, turn);
}

// Before a body is read: the route, the token, the client's budget and the room left decide.
void RelayServer::admit(HttpExchange &exchange)
{
    // A path takes one of two ways: account paths are judged by the cloud service, the rest by the
    // rules further down. Each way gives exactly one decision, now or through admitLater().
    const HttpHead &head = exchange.head();
    const std::string_view path = head.path();
    if (m_routesCloud && CloudServer::owns(QByteArrayView(path.data(), qsizetype(path.size())))) {
        std::unique_lock lock(m_cloudMutex);
        if (!m_cloud)
            return exchange.admit(HttpAdmission{0, textAnswer(503, "account service unavailable")});
        const CloudServer::Turn turn = m_cloud->triage(head);
        // Refused here, on the HTTP thread, so a client over its limit costs the service's thread
        // no turn.
        if (turn == CloudServer::Turn::refused)
            return exchange.admit(HttpAdmission{0, HttpAnswer{429, "{\"error\":\"rate_limited\"}", "application/json", {}}});
        if (turn == CloudServer::Turn::first) {
            // A newcomer's code request needs nothing of the service's thread to be let in: its
            // body is read at once, not after a turn of that thread and one more of this.
            const HttpRequest request = head.request();
            HttpAdmission admission;
            admission.maxBody = m_cloud->bodyLimit(request.method, request.path);
            admission.tag = firstTurn;
            return exchange.admit(std::move(admission));
        }
        // The decision comes from the service's thread later on; the head is copied for it, since
        // the exchange's own is not to be read from there.
        const auto decide = exchange.admitLater();
        m_cloud->post(
            [cloud = m_cloud, head = head.request(), decide, turn] {
                HttpAdmission admission = cloud->admit(head);
                admission.tag = turn == CloudServer::Turn::first ? firstTurn : 0;
                decide(std::move(admission));
            },
            turn);
        return;
    }
    HttpAdmission admission;
    // Sends the refusal and moves admission away, so its callers return at once and do not touch
    // admission again.
    const auto refuse = [&](int status, const char *text) {
        admission.refusal = textAnswer(status, text);
        exchange.admit(std::move(admission));
    };
    // Other methods keep the default admission; their token and path are checked in handle().
    if (head.method() != "PUT")
        return exchange.admit(admission);
    const Route route(path);
    if (route.under("link")) {
        // Merely asked here, to turn a client away before its body is read. The attempt is counted
        // by take() in handleLink(), when the body has passed its checks.
        if (route.count == 4 && m_linkWrites.exhausted(head.client(), now()))
            return refuse(429, "too many link answers");
        admission.maxBody = maxLinkBytes;
        return exchange.admit(admission);
    }
    if (route.under("pair")) {
        admission.maxBody = maxPairBytes;
        return exchange.admit(admission);
    }
    if (!route.under("c"))
        return exchange.admit(admission);
    // Blobs have a limit of their own; other circle paths are held to the one for batches.
    admission.maxBody = route.at(4) == "blobs" ? m_options.maxBlobBytes : m_options.maxBatchBytes;
    // Read back by the writer when it stores it, so a large one waits on disk, not in memory.
    admission.spool = true;
    // Too short to be an upload. It is let through so that handle() gives the 404 or 405.
    if (route.count < 5)
        return exchange.admit(admission);
    if (!isCircleId(route.at(3)))
        return refuse(400, "bad circle id");
    const std::optional<std::string_view> token = bearerToken(head);
    if (!token)
        return refuse(401, "missing bearer token");
    RelayStore *store = reader();
    bool established = false;
    // A failed lookup does not refuse the upload at this point; the token hash goes along with the
    // job for the writer.
    const RelayResult known = store ? store->checkToken(route.at(3), tokenHash(*token), &established) : RelayResult::failed;
    if (known == RelayResult::forbidden)
        return refuse(403, "upload refused");
    // True is passed for a known and established circle; a new one, or a lookup that failed,
    // passes false. This comes before the new-circle budget, so an upload turned away for lack of
    // room uses none of it.
    if (m_writer->storageFull(known == RelayResult::ok && established))
        return refuse(507, "server storage is full");
    // A new circle counts against its client once its first write is admitted, so bodies in
    // flight cannot open more circles than the client may.
    if (known == RelayResult::notFound && !m_newCircles.take(head.client(), now()))
        return refuse(429, "too many new circles");
    exchange.admit(admission);
}

void RelayServer::serveHolidays(HttpExchange &exchange)
{
    // Opened at each request, so a replaced table is served without a restart.
    QFile file(m_options.holidaysFile);
    // The application refuses a larger table anyway.
    constexpr qint64 maxBytes = 1 << 20;
    if (m_options.holidaysFile.isEmpty() || file.size() > maxBytes || !file.open(QIODevice::ReadOnly)) {
        if (m_options.log)
            qInfo("GET /holidays.json -> 404");
        return replyText(exchange, 404, "not found");
    }
    if (m_options.log)
        qInfo("GET /holidays.json -> 200");
    // Bounded again, in case the file has grown since its size was checked.
    exchange.out() = file.read(maxBytes).toStdString();
    exchange.answer(200, "application/json");
}

// Picks the handler by path, account paths first. Method and token are left to the handlers, so a
// wrong path gives 404 before a missing token can give 401.
void RelayServer::handle(HttpExchange &exchange)
{
    const HttpHead &head = exchange.head();
    if (m_routesCloud && CloudServer::owns(QByteArrayView(head.path().data(), qsizetype(head.path().size()))))
        return toCloud(exchange);
    if (head.path() == "/holidays.json" && head.method() == "GET")
        return serveHolidays(exchange);
    const Route route(head.path());
    if (route.under("link") && route.count == 4)
        return handleLink(exchange, route);
    if (route.under("pair") && route.count == 5)
        return handlePair(exchange, route);
    // Four segments name the circle, five its batches and six one batch or blob.
    if (!route.under("c") || route.count < 4 || route.count > 6)
        return replyText(exchange, 404, "not found");
    handleCircle(exchange, route);
}

// Hands a job to the writer and answers when it is done. The callback runs after the handler has
// returned, so it holds the reply, the answer function and the log line by value; answer functions
// given here must not capture references to the handler's locals.
void RelayServer::submit(HttpExchange &exchange, RelayWriter::Job job, Answer answer, QByteArray logLine)
{
    std::shared_ptr<HttpReply> reply = exchange.answerLater();
    job.done = [reply, answer, logLine = std::move(logLine)](const RelayWriter::Outcome &outcome) {
        HttpAnswer answered = answer(outcome);
        if (!logLine.isEmpty())
            qInfo("%s -> %d", logLine.constData(), answered.status);
        reply->send(std::move(answered));
    };
    // The callback of a job that was not taken is not relied on: the reply kept here sends the
    // 503.
    if (!m_writer->submit(std::move(job)))
        reply->send(textAnswer(503, "server busy"));
}

// Checks that hold for the whole circle come first, then one block for each method and kind. GETs
// read through reader() and answer here; PUT and DELETE return through submit(), which logs when
// the outcome is known.
void RelayServer::handleCircle(HttpExchange &exchange, const Route &route)
{
    const HttpHead &head = exchange.head();
    const std::string_view circle = route.at(3);
    if (!isCircleId(circle))
        return replyText(exchange, 400, "bad circle id");
    const std::optional<std::string_view> token = bearerToken(head);
    if (!token)
        return replyText(exchange, 401, "missing bearer token");
    const std::string hash = tokenHash(*token);
    const std::string_view method = head.method();
    const std::string_view kind = route.at(4);
    const std::string_view name = route.at(5);
    const bool log = m_options.log;
    // Left empty when logging is off, which submit() takes as a sign to log nothing.
    const QByteArray logLine = log ? latin1(method) + " /v1/c/" + latin1(circle) + '/' + latin1(kind) : QByteArray();
    int status = 0;
    // Keeps the status as well as logging it, so the reply further down sends the number that was
    // logged.
    const auto logged = [&](int done) {
        status = done;
        if (log)
            qInfo("%s -> %d", logLine.constData(), done);
    };
    // Copies what it needs out of the head and the route, whose views do not last until the writer
    // gets to the job.
    const auto job = [&](RelayWriter::Job::Kind kindOfJob) {
        RelayWriter::Job out;
        out.kind = kindOfJob;
        out.key = std::string(circle);
        out.tokenHash = hash;
        out.client = head.client().toStdString();
        return out;
    };

    if (route.count == 4 && method == "DELETE") {
        return submit(exchange, job(RelayWriter::Job::Kind::deleteCircle), [](const RelayWriter::Outcome &outcome) {
            // A 204 carries no body, hence the empty answer; a conflict here means the circle is
            // still draining.
            const int done = statusOf(outcome.result, 204);
            return done == 204 ? HttpAnswer{204, {}, {}, {}}
                               : textAnswer(done, done == 409 ? "circle is draining" : "circle not deleted");
        }, logLine);
    }
    if (kind == "batches" && route.count == 5 && method == "GET") {
        std::string storage;
        int limit = 100;
        if (const auto asked = queryValue(head.query(), "limit", storage)) {
            std::string_view digits = *asked;
            // from_chars knows no plus sign, so one is dropped: "+20" reads as 20.
            if (!digits.empty() && digits.front() == '+')
                digits.remove_prefix(1);
            qint64 value = 0;
            const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The whole value must be a number of at least 1: "", "0", "20x" and a number beyond
            // 64 bits are refused.
            if (digits.empty() || problem != std::errc() || end != digits.data() + digits.size() || value < 1) {
                logged(400);
                return replyText(exchange, 400, "bad limit");
            }
            // Compared in 64 bits before it is narrowed: with a maxListLimit of 500, a limit of
            // 5000000000 becomes 500 and does not wrap.
            limit = int(std::min<qint64>(value, m_options.maxListLimit));
        }
        std::string afterStorage;
        const auto after = queryValue(head.query(), "after", afterStorage);
        // No cursor lists from the start, while an empty "after=" is refused like any other
        // malformed one.
        if (after && !isBatchId(*after)) {
            logged(400);
            return replyText(exchange, 400, "bad cursor");
        }
        RelayStore *store = reader();
        std::string &out = exchange.out();
        // The JSON is written straight into the answer's buffer as rows arrive. When the listing
        // fails midway, replyText() replaces the part written so far.
        out.assign("{\"items\":[");
        bool more = false;
        bool first = true;
        const RelayResult listed = store ? store->list(circle, hash, after.value_or(std::string_view()), limit,
                                             [&](std::string_view id, qint64 size) {
                                                 if (!first)
                                                     out += ',';
                                                 first = false;
                                                 out += "{\"id\":\"";
                                                 out += id;
                                                 out += "\",\"size\":";
                                                 appendNumber(out, size);
                                                 out += '}';
                                             },
                                             &more)
                               : RelayResult::failed;
        logged(statusOf(listed, 200));
        if (listed != RelayResult::ok) {
            if (listed == RelayResult::failed)
                qWarning("relay storage failed: %s", store ? qPrintable(store->errorString()) : "no connection");
            return replyText(exchange, status, status == 404 ? "unknown circle" : "listing failed");
        }
        // One item gives {"items":[{"id":"...","size":12}],"more":false}. When more is true, the
        // client asks again with the last id as "after".
        out += more ? "],\"more\":true}" : "],\"more\":false}";
        return exchange.answer(200, "application/json");
    }
    if (kind == "batches" && route.count == 5 && method == "PUT") {
        if (exchange.body().isEmpty()) {
            logged(400);
            return replyText(exchange, 400, "empty batch");
        }
        RelayWriter::Job upload = job(RelayWriter::Job::Kind::upload);
        // Moved, not copied, so exchange.body() is not used after this.
        upload.body = std::move(exchange.body());
        std::string closeStorage;
        // Just the value "1" closes the circle. A missing key compares unequal, and so do "close="
        // and "close=true".
        upload.close = queryValue(head.query(), "close", closeStorage) == std::optional<std::string_view>("1");
        return submit(exchange, std::move(upload), [](const RelayWriter::Outcome &outcome) {
            const int done = statusOf(outcome.result, 201);
            // A conflict means the circle is closed; other refusals get their text from
            // refusalText(), which names the quota, the full server or the limit on new circles.
            if (done != 201)
                return textAnswer(done, done == 409 ? "circle closed" : refusalText(outcome.result, "upload refused"));
            return HttpAnswer{201, QByteArray::fromStdString("{\"id\":\"" + outcome.id + "\"}"), "application/json", {}};
        }, logLine);
    }
    if (kind == "batches" && route.count == 6 && method == "GET") {
        if (!isBatchId(name)) {
            logged(400);
            return replyText(exchange, 400, "bad batch id");
        }
        RelayStore *store = reader();
        // Read on this thread into the answer's own buffer, without a turn of the writer.
        const RelayResult found = store ? store->download(circle, hash, name, &exchange.out()) : RelayResult::failed;
        logged(statusOf(found, 200));
        if (found == RelayResult::ok)
            return exchange.answer(200, "application/octet-stream");
        return replyText(exchange, status, "no such batch");
    }
    // Other methods on a blob fall through to the 405 at the end.
    if (kind == "blobs" && route.count == 6 && (method == "GET" || method == "PUT")) {
        if (!isBlobName(name)) {
            logged(400);
            return replyText(exchange, 400, "bad blob name");
        }
        if (method == "PUT") {
            if (exchange.body().isEmpty()) {
                logged(400);
                return replyText(exchange, 400, "empty blob");
            }
            RelayWriter::Job blob = job(RelayWriter::Job::Kind::putBlob);
            blob.name = std::string(name);
            blob.body = std::move(exchange.body());
            return submit(exchange, std::move(blob), [](const RelayWriter::Outcome &outcome) {
                const int done = statusOf(outcome.result, 201);
                return done == 201 ? HttpAnswer{201, "{}", "application/json", {}}
                                   : textAnswer(done, done == 409 ? "circle closed"
                                                                  : refusalText(outcome.result, "blob refused"));
            }, logLine);
        }
        RelayStore *store = reader();
        const RelayResult found = store ? store->getBlob(circle, hash, name, &exchange.out()) : RelayResult::failed;
        logged(statusOf(found, 200));
        if (found == RelayResult::ok)
            return exchange.answer(200, "application/octet-stream");
        return replyText(exchange, status, "no such blob");
    }
    // Reached by known circle paths whose method and number of segments fit no block above, such
    // as a GET of the circle itself.
    logged(405);
    replyText(exchange, 405, "method not allowed");
}

// No authorisation: the channel name is 16 random bytes only the two devices know, and the
// answer is sealed for the waiting device's key.
void RelayServer::handleLink(HttpExchange &exchange, const Route &route)
{
    const HttpHead &head = exchange.head();
    const std::string_view channel = route.at(3);
    if (!isChannel(channel))
        return replyText(exchange, 400, "bad link channel");
    if (head.method() == "PUT") {
        const HttpBody &body = exchange.body();
        if (body.isEmpty())
            return replyText(exchange, 400, "empty link answer");
        if (body.size() > maxLinkBytes)
            return replyText(exchange, 413, "link answer too large");
        // Counted after the checks on channel and size, so a malformed request costs the client
        // nothing.
        if (!m_linkWrites.take(head.client(), now()))
            return replyText(exchange, 429, "too many link answers");
        RelayWriter::Job job;
        job.kind = RelayWriter::Job::Kind::putLink;
        job.key = std::string(channel);
        job.client = head.client().toStdString();
        job.body = std::move(exchange.body());
        // The empty log line keeps the channel out of the log, since knowing it is enough to read
        // the answer.
        return submit(exchange, std::move(job), [](const RelayWriter::Outcome &outcome) {
            switch (outcome.result) {
            case RelayResult::ok:
                return HttpAnswer{201, "{}", "application/json", {}};
            case RelayResult::conflict:
                return textAnswer(409, "link already answered");
            case RelayResult::full:
                return textAnswer(507, "server storage is full");
            default:
                return textAnswer(500, "link not stored");
            }
        }, {});
    }
    if (head.method() == "GET") {
        RelayStore *store = reader();
        // A device may ask many times before the answer is there, so this reads on its own thread
        // and keeps out of the writer's queue. Not found is the ordinary reply while it waits.
        switch (store ? store->getLink(channel, &exchange.out()) : RelayResult::failed) {
        case RelayResult::ok:
            return exchange.answer(200, "application/octet-stream");
        case RelayResult::notFound:
            return replyText(exchange, 404, "no answer yet");
        default:
            qWarning("relay storage failed: %s", store ? qPrintable(store->errorString()) : "no connection");
            return replyText(exchange, 500, "link not read");
        }
    }
    replyText(exchange, 405, "method not allowed");
}

// Like the link channel, without authorisation: the channel comes from a pair code both
// devices know. Codes are short, so attempts per client and channel are bounded, and even a
// read of a new channel counts one (on the writer).
void RelayServer::handlePair(HttpExchange &exchange, const Route &route)
{
    const HttpHead &head = exchange.head();
    const std::string_view channel = route.at(3);
    if (!isChannel(channel))
        return replyText(exchange, 400, "bad pair channel");
    // Filled before the method is known, because here GET and PUT alike go to the writer with
    // slot, channel and client.
    RelayWriter::Job job;
    if (route.at(4) == "req")
        job.slot = RelayStore::PairSlot::request;
    else if (route.at(4) == "ans")
        job.slot = RelayStore::PairSlot::answer;
    else
        return replyText(exchange, 404, "not found");
    job.key = std::string(channel);
    // The same client the code limits count: the forwarded one only from a trusted proxy.
    job.client = head.client().toStdString();
    if (head.method() == "PUT") {
        const HttpBody &body = exchange.body();
        if (body.isEmpty())
            return replyText(exchange, 400, "empty pair message");
        if (body.size() > maxPairBytes)
            return replyText(exchange, 413, "pair message too large");
        // A slot takes one message: a second write comes back as a conflict and is answered with
        // 409.
        job.kind = RelayWriter::Job::Kind::putPair;
        job.body = std::move(exchange.body());
        return submit(exchange, std::move(job), [](const RelayWriter::Outcome &outcome) {
            switch (outcome.result) {
            case RelayResult::ok:
                return HttpAnswer{201, "{}", "application/json", {}};
            case RelayResult::conflict:
                return textAnswer(409, "pair slot already written");
            case RelayResult::tooMany:
                return textAnswer(429, "too many attempts");
            case RelayResult::full:
                return textAnswer(507, "server storage is full");
            default:
                return textAnswer(500, "pair message not stored");
            }
        }, {});
    }
    if (head.method() == "GET") {
        job.kind = RelayWriter::Job::Kind::getPair;
        // The message comes back in outcome.data, as the writer cannot use this exchange's buffer.
        // A client that has used up its attempts gets 429 even for a read.
        return submit(exchange, std::move(job), [](const RelayWriter::Outcome &outcome) {
            switch (outcome.result) {
            case RelayResult::ok:
                return HttpAnswer{200, QByteArray::fromStdString(outcome.data), "application/octet-stream", {}};
            case RelayResult::notFound:
                return textAnswer(404, "nothing yet");
            case RelayResult::tooMany:
                return textAnswer(429, "too many attempts");
            default:
                return textAnswer(500, "pair message not read");
            }
        }, {});
    }
    replyText(exchange, 405, "method not allowed");
}
