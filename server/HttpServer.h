#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What a hostile client may cost the server: how long it may take, how many connections it
// may hold, how large its head may be, and whose forwarded address is believed.
struct HttpLimits
{
    int headerTimeoutMs = 10'000;       // from the first byte of a request to the end of its head
    int idleTimeoutMs = 30'000;         // a kept-alive connection waiting for its next request
    int bodyTimeoutMs = 20'000;         // a body's grace before the minimum rate applies
    qint64 minBodyBytesPerSecond = 16 * 1024;
    int maxConnections = 512;
    int maxConnectionsPerClient = 64;   // not for trusted proxies, which carry many clients
    int maxHeaderBytes = 64 * 1024;
    QList<QHostAddress> trustedProxies; // whose last X-Forwarded-For entry names the client
};

// One request as the handler sees it. Names and paths are as sent (percent-encoded).
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray query;
    HttpHeaders headers;
    QHostAddress peer;
    QString client; // the peer, or the address a trusted proxy forwarded
    qint64 contentLength = 0;
    QByteArray body;

    QByteArray value(const QByteArray &name) const;
    QUrlQuery urlQuery() const { return QUrlQuery(QString::fromLatin1(query)); }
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
    // Called on the server's thread once the client goes away before the answer ends.
    void onClosed(std::function<void()> closed);

protected:
    void closed();
    std::atomic<bool> m_open{true};
    std::mutex m_mutex;
    std::function<void()> m_closed;
    std::function<void(std::function<void()>)> m_toHandlerThread;
};

// The HTTP/1.1 listener (Boost.Beast on a thread of its own). It enforces the limits itself:
// timeouts for heads, bodies and idle connections, caps on connections, a strict head parser
// (CRLF only, one framing, no transfer coding), and every body refused or bounded before a
// byte of it is held. Requests are handed to the object's own (Qt) thread.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    // Called before a body is read: the largest body the request may carry, or an answer
    // that refuses it at once.
    struct Admission
    {
        qint64 maxBody = 0;
        std::optional<HttpAnswer> refusal;
    };
    using Admit = std::function<Admission(const HttpRequest &head)>;
    using Handle = std::function<void(HttpRequest &&request, std::shared_ptr<HttpReply> reply)>;

    HttpServer(HttpLimits limits, Admit admit, Handle handle, QObject *parent = nullptr);
    ~HttpServer() override;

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

    // TLS from PEM files when both are given.
    bool listen(const QHostAddress &address, quint16 port, const QString &tlsCertificate, const QString &tlsKey,
                QString *error);
    quint16 port() const { return m_port; }

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    quint16 m_port = 0;
};
