#pragma once

#include "HttpBody.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What a hostile client may cost the server: how long it may take, how many connections it
// may hold, how large its head may be, and whose forwarded address is believed.
struct HttpLimits
{
    int headerTimeoutMs = 10'000;       // from the first byte of a request to the end of its head
    int idleTimeoutMs = 30'000;         // a kept-alive connection waiting for its next request
    // A body must keep this rate from its start: it may fall behind it by the grace, and never
    // buys more than the grace by coming faster, so a stall longer than the grace ends it.
    int bodyTimeoutMs = 20'000;
    qint64 minBodyBytesPerSecond = 16 * 1024;
    // What all connections together may hold in memory beyond the few KiB each keeps: heads,
    // bodies (until the writer is done with them) and answers. Past it new ones get 503.
    qint64 maxRequestMemory = 256ll * 1024 * 1024;
    // A body larger than this that its route lets go to disk is written to a nameless file in
    // `spoolFolder` (empty: the temporary folder) as it arrives; such files together may hold
    // `maxSpooledBytes`, past which new ones get 503.
    qint64 spoolBodyBytes = 256 * 1024;
    qint64 maxSpooledBytes = 4ll * 1024 * 1024 * 1024;
    QString spoolFolder;
    // An idle connection costs a socket and a few hundred bytes, so the total is large; near it
    // the connections that have waited longest on their client make room for new ones.
    int maxConnections = 50'000;
    int maxConnectionsPerClient = 64;   // not for trusted proxies, which carry many clients
    int maxHeaderBytes = 64 * 1024;
    QList<QHostAddress> trustedProxies; // whose last X-Forwarded-For entry names the client
    // An IPv6 client is its network of this many bits, which one host may hold whole; an IPv4
    // client is its address.
    int ipv6ClientPrefix = 64;
};

// One request as a handler on another thread sees it. Names and paths are as sent
// (percent-encoded).
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray query;
    HttpHeaders headers;
    QHostAddress peer;
    QString client; // the peer, or the address a trusted proxy forwarded, as `HttpServer::clientName` names it
    qint64 contentLength = 0;
    QByteArray body;

    QByteArray value(const QByteArray &name) const;
    QUrlQuery urlQuery() const { return QUrlQuery(QString::fromLatin1(query)); }
};

// The head of the request a connection is reading: views into the connection's own storage,
// which the next request reuses.
class HttpHead
{
public:
    std::string_view method() const { return view(m_method); }
    std::string_view path() const { return view(m_path); }
    std::string_view query() const { return view(m_query); }
    // The first field of that name in any case; empty when there is none.
    std::string_view value(std::string_view name) const;
    qint64 contentLength() const { return m_contentLength; }
    const QHostAddress &peer() const { return *m_peer; }
    const QString &client() const { return *m_client; }
    // An owned copy, for a handler on another thread.
    HttpRequest request() const;

    // Empty again, for the next request from `peer` (the named client until a trusted proxy
    // names another); with `release`, its storage is given back too.
    void startOver(const QHostAddress *peer, const QString *client, bool release = false);
    // The memory its storage holds.
    std::size_t heldBytes() const { return m_storage.capacity() + m_fields.capacity() * sizeof(m_fields.front()); }

private:
    friend class HttpHeadReader;
    struct Span
    {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    std::string_view view(Span span) const { return std::string_view(m_storage).substr(span.at, span.size); }
    Span keep(std::string_view text);

    std::string m_storage;
    Span m_method, m_path, m_query;
    std::vector<std::pair<Span, Span>> m_fields;
    qint64 m_contentLength = 0;
    const QHostAddress *m_peer = nullptr;
    const QString *m_client = nullptr;
    QString m_forwarded; // the client a trusted proxy named
};

struct HttpAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray type = "text/plain";
    HttpHeaders headers;
};

// The answer side of one exchange, usable from any thread. A connection gone meanwhile
// swallows what is sent.
class HttpReply
{
public:
    virtual ~HttpReply() = default;
    virtual void send(HttpAnswer answer) = 0;
    // A streamed (chunked) answer: a head, any pieces, then an end or an abort (the client
    // sees a broken transfer, never a clean end).
    virtual void startStream(int status, const HttpHeaders &headers) = 0;
    virtual void streamData(const QByteArray &data) = 0;
    virtual void endStream() = 0;
    virtual void abort() = 0;

    bool isOpen() const { return m_open; }
    // Called on `context`'s thread once the client goes away before the answer ends.
    void onClosed(QObject *context, std::function<void()> closed);

protected:
    void closed();
    std::atomic<bool> m_open{true};
    std::mutex m_mutex;
    QPointer<QObject> m_closedContext;
    std::function<void()> m_closed;
};

// Before a body is read: the largest body the request may carry, or an answer that refuses
// it at once.
struct HttpAdmission
{
    qint64 maxBody = 0;
    std::optional<HttpAnswer> refusal;
    // The handler takes the body as a file too (HttpBody::read), so a large one is spooled.
    bool spool = false;
    // What the handler wants to know of its admission when the body is in.
    int tag = 0;
};

// The request a connection has read, on the connection's own thread. Each call of the
// handler answers it at once (into `out()`, then `answer`), or takes `answerLater()` and
// answers from any thread; one that does neither gets 500.
class HttpExchange
{
public:
    virtual const HttpHead &head() const = 0;
    // The body, once it is read: its memory or its file counts against the listener's bounds
    // for as long as any copy of it is held.
    virtual HttpBody &body() = 0;
    // The answer's body is written here before `answer`.
    virtual std::string &out() = 0;
    virtual void answer(int status, std::string_view type) = 0;
    void answer(int status, std::string_view type, std::string_view body);
    virtual std::shared_ptr<HttpReply> answerLater() = 0;

    // Admission (before a body): one of these, once.
    virtual void admit(HttpAdmission admission) = 0;
    virtual std::function<void(HttpAdmission)> admitLater() = 0;
    // The tag the request's admission gave (0 without one).
    virtual int admissionTag() const = 0;

protected:
    ~HttpExchange() = default;
};

// What answers the requests; called on the listener's threads, any number at once.
class HttpHandler
{
public:
    virtual ~HttpHandler() = default;
    // A head that announces a body: the route, the token and the size decide before a byte of
    // it is held.
    virtual void admit(HttpExchange &exchange) = 0;
    virtual void handle(HttpExchange &exchange) = 0;
};

// The HTTP/1.1 listener: Boost.Beast's strict parser over Boost.Asio on a pool of threads,
// each with its own connections, which it hands to the handler where they are read. It
// enforces the limits itself: timeouts for heads, bodies, idle connections and slow readers,
// caps on connections (near the total, the connections that have waited longest on their
// client are closed first), a strict head (CRLF only, one framing, no transfer coding), and
// every body refused or bounded before a byte of it is held.
class HttpServer
{
public:
    // `threads`: 0 for one per core.
    HttpServer(HttpLimits limits, int threads, HttpHandler *handler);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // One request read from bytes at hand with the steps a connection takes: the head under
    // the limits, the target split, the framing checked, the client named; then the body under
    // `maxBody` (as an admission would allow). Either a request, a refusal, or neither when
    // the bytes end first.
    struct Reading
    {
        std::optional<HttpRequest> request;
        std::optional<HttpAnswer> refusal;
        bool keepAlive = false;
        bool expectsContinue = false;
    };
    static Reading read(const QByteArray &bytes, const HttpLimits &limits, const QHostAddress &peer, qint64 maxBody);
    // What the limits per client count `address` as: an IPv4 address ("192.0.2.7"), or the
    // IPv6 network of `ipv6Prefix` bits ("2001:db8:1:2::/64"; the address itself at 128).
    static QString clientName(const QHostAddress &address, int ipv6Prefix);

    // TLS from PEM files when both are given.
    bool listen(const QHostAddress &address, quint16 port, const QString &tlsCertificate, const QString &tlsKey,
                QString *error);
    quint16 port() const { return m_port; }
    int threadCount() const;
    // The listener thread the caller runs on (0 …), or -1 on any other thread.
    static int currentThread();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    quint16 m_port = 0;
};
