#include "HttpServer.h"

#include <QMetaObject>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <deque>
#include <limits>
#include <thread>
#include <unordered_map>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 507: return "Insufficient Storage";
    default: return "Status";
    }
}

QByteArray headBytes(int status, const HttpHeaders &headers, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    return out + "\r\n";
}

QByteArray answerBytes(const HttpAnswer &answer, bool close)
{
    HttpHeaders headers;
    const bool bodyless = answer.status == 204 || answer.status == 304;
    if (!bodyless) {
        if (!answer.type.isEmpty())
            headers.append(qMakePair(QByteArray("Content-Type"), answer.type));
        headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(answer.body.size())));
    }
    headers += answer.headers;
    return headBytes(answer.status, headers, close) + (bodyless ? QByteArray() : answer.body);
}

HttpAnswer plain(int status, const char *text)
{
    return {status, QByteArray(text) + '\n', "text/plain", {}};
}

bool isParseError(const beast::error_code &ec)
{
    return &ec.category() == &http::make_error_code(http::error::bad_line_ending).category()
        && ec != http::error::end_of_stream && ec != http::error::partial_message;
}

using HeadParser = http::request_parser<http::empty_body>;
using BodyParser = http::request_parser<http::string_body>;

void limitHead(HeadParser &parser, const HttpLimits &limits)
{
    parser.header_limit(std::uint32_t(limits.maxHeaderBytes));
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

// What a failed head read answers; nothing when the client just went.
std::optional<HttpAnswer> headRefusal(const beast::error_code &ec)
{
    if (ec == http::error::header_limit)
        return plain(431, "request header fields too large");
    if (isParseError(ec))
        return plain(400, "bad request");
    return std::nullopt;
}

std::optional<HttpAnswer> bodyRefusal(const beast::error_code &ec)
{
    if (ec == http::error::body_limit)
        return plain(413, "payload too large");
    if (isParseError(ec))
        return plain(400, "bad request");
    return std::nullopt;
}

struct CheckedHead
{
    HttpRequest request;
    std::optional<HttpAnswer> refusal;
    bool keepAlive = false;
    bool expectsContinue = false;
};

// The request a complete head stands for, or why it is refused.
CheckedHead checkedHead(const HeadParser &parser, const HttpLimits &limits, const QHostAddress &peer)
{
    CheckedHead out;
    const auto &head = parser.get();
    HttpRequest &request = out.request;
    request.method = QByteArray::fromStdString(std::string(head.method_string()));
    const QByteArray target = QByteArray::fromStdString(std::string(head.target()));
    if (!target.startsWith('/')) {
        out.refusal = plain(400, "bad request");
        return out;
    }
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const auto &field : head)
        request.headers.append({QByteArray::fromStdString(std::string(field.name_string())),
                                QByteArray::fromStdString(std::string(field.value()))});
    // Bodies come with a length only; a transfer coding would be framing of a second kind.
    if (head.find(http::field::transfer_encoding) != head.end()) {
        out.refusal = plain(411, "length required");
        return out;
    }
    request.peer = peer;
    request.client = peer.toString();
    if (limits.trustedProxies.contains(peer)) {
        const QByteArray forwarded = request.value("X-Forwarded-For");
        const QHostAddress client(QString::fromLatin1(forwarded.split(',').last().trimmed()));
        if (!forwarded.isEmpty() && !client.isNull())
            request.client = client.toString();
    }
    request.contentLength = qint64(qMin<std::uint64_t>(parser.content_length().value_or(0),
                                                       std::uint64_t(std::numeric_limits<qint64>::max())));
    out.keepAlive = head.keep_alive();
    out.expectsContinue = beast::iequals(std::string(head[http::field::expect]), "100-continue");
    return out;
}

// Whether the admission lets the body come at all.
std::optional<HttpAnswer> admissionRefusal(const HttpRequest &request, const HttpServer::Admission &admission)
{
    if (admission.refusal)
        return admission.refusal;
    if (request.contentLength > admission.maxBody)
        return plain(413, "payload too large");
    return std::nullopt;
}

QHostAddress toQt(const asio::ip::address &address)
{
    QHostAddress out(QString::fromStdString(address.to_string()));
    bool mapped = false;
    const quint32 v4 = out.toIPv4Address(&mapped);
    return mapped && out.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(v4) : out;
}

class SessionBase : public std::enable_shared_from_this<SessionBase>
{
public:
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void closeNow() = 0;
    virtual void write(QByteArray bytes, bool ends, bool close) = 0;
};

} // namespace

struct HttpServer::Shared
{
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
    tcp::acceptor acceptor{ioc};
    asio::steady_timer acceptPause{ioc};
    std::optional<asio::ssl::context> tls;
    std::thread thread;
    HttpLimits limits;
    Admit admit;
    Handle handle;
    HttpServer *owner = nullptr;
    std::atomic<bool> stopping{false};
    // Only on the listener's thread:
    int connections = 0;
    std::unordered_map<std::string, int> perClient;
    std::unordered_map<SessionBase *, std::weak_ptr<SessionBase>> sessions;

    // Runs `call` on the handlers' thread.
    void toHandlers(std::function<void()> call)
    {
        if (!stopping)
            QMetaObject::invokeMethod(owner, std::move(call), Qt::QueuedConnection);
    }

    void accept(const std::shared_ptr<Shared> &self);
    void admitConnection(const std::shared_ptr<Shared> &self, tcp::socket socket);
};

void HttpReply::onClosed(std::function<void()> closed)
{
    std::lock_guard lock(m_mutex);
    if (!m_open) {
        if (closed && m_toHandlerThread)
            m_toHandlerThread(std::move(closed));
        return;
    }
    m_closed = std::move(closed);
}

void HttpReply::closed()
{
    std::lock_guard lock(m_mutex);
    if (!m_open.exchange(false))
        return;
    if (m_closed && m_toHandlerThread)
        m_toHandlerThread(std::exchange(m_closed, {}));
}

QByteArray HttpRequest::value(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

class Reply final : public HttpReply
{
public:
    Reply(std::shared_ptr<SessionBase> session, std::shared_ptr<HttpServer::Shared> shared, bool keepAlive)
        : m_session(std::move(session))
        , m_shared(std::move(shared))
        , m_keepAlive(keepAlive)
    {
        std::weak_ptr<HttpServer::Shared> weak = m_shared;
        m_toHandlerThread = [weak](std::function<void()> call) {
            if (auto shared = weak.lock())
                shared->toHandlers(std::move(call));
        };
    }

    ~Reply() override
    {
        // A handler that never answered: the client must not wait for ever.
        if (m_streaming && !m_done)
            abort();
        else if (!m_done)
            send(plain(500, "no answer"));
    }

    void send(HttpAnswer answer) override
    {
        if (m_done.exchange(true) || m_streaming)
            return;
        post(answerBytes(answer, !m_keepAlive), true, !m_keepAlive);
    }

    void startStream(int status, const HttpHeaders &headers) override
    {
        if (m_done || m_streaming.exchange(true))
            return;
        HttpHeaders all = headers;
        all.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
        post(headBytes(status, all, !m_keepAlive), false, false);
    }

    void streamData(const QByteArray &data) override
    {
        if (m_done || !m_streaming || data.isEmpty())
            return;
        post(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n", false, false);
    }

    void endStream() override
    {
        if (!m_streaming || m_done.exchange(true))
            return;
        post(QByteArrayLiteral("0\r\n\r\n"), true, !m_keepAlive);
    }

    void abort() override
    {
        if (m_done.exchange(true) && !m_streaming)
            return;
        asio::post(m_shared->ioc, [session = m_session] { session->closeNow(); });
    }

    void peerGone() { closed(); }
    void finished() { m_open = false; }

private:
    void post(QByteArray bytes, bool ends, bool close)
    {
        asio::post(m_shared->ioc, [session = m_session, bytes = std::move(bytes), ends, close]() mutable {
            session->write(std::move(bytes), ends, close);
        });
    }

    std::shared_ptr<SessionBase> m_session;
    std::shared_ptr<HttpServer::Shared> m_shared;
    bool m_keepAlive;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_streaming{false};
};

template <class Stream>
class Session final : public SessionBase
{
    static constexpr bool tls = !std::is_same_v<Stream, beast::tcp_stream>;

public:
    template <class... Args>
    Session(std::shared_ptr<HttpServer::Shared> shared, QHostAddress peer, std::string clientKey, Args &&...args)
        : m_stream(std::forward<Args>(args)...)
        , m_shared(std::move(shared))
        , m_peer(std::move(peer))
        , m_clientKey(std::move(clientKey))
    {
    }

    void start() override
    {
        if constexpr (tls) {
            lowest().expires_after(milliseconds(limits().headerTimeoutMs));
            m_stream.async_handshake(asio::ssl::stream_base::server, [self = self()](beast::error_code ec) {
                if (ec)
                    return self->closeNow();
                self->readHead();
            });
        } else {
            readHead();
        }
    }

    void closeNow() override
    {
        if (m_closed)
            return;
        m_closed = true;
        beast::error_code ec;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
        lowest().close();
        --m_shared->connections;
        if (!m_clientKey.empty()) {
            auto it = m_shared->perClient.find(m_clientKey);
            if (it != m_shared->perClient.end() && --it->second <= 0)
                m_shared->perClient.erase(it);
        }
        m_shared->sessions.erase(this);
        m_out.clear();
        if (auto reply = std::exchange(m_reply, {}).lock())
            reply->peerGone();
    }

    void write(QByteArray bytes, bool ends, bool close) override
    {
        if (m_closed || m_lingering)
            return;
        m_out.push_back({std::move(bytes), ends, close});
        if (!m_writing)
            writeNext();
    }

private:
    enum class AfterWatch { nothing, resume, linger };

    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    const HttpLimits &limits() const { return m_shared->limits; }
    beast::tcp_stream &lowest() { return beast::get_lowest_layer(m_stream); }

    void readHead()
    {
        if (m_closed)
            return;
        if (m_buffer.size() > 0)
            return parseHead();
        // A new connection gets the head's time for its first byte; a kept-alive one the idle time.
        lowest().expires_after(milliseconds(m_first ? limits().headerTimeoutMs : limits().idleTimeoutMs));
        m_stream.async_read_some(m_buffer.prepare(8192), [self = self()](beast::error_code ec, std::size_t n) {
            if (ec || self->m_closed)
                return self->closeNow();
            self->m_buffer.commit(n);
            self->parseHead();
        });
    }

    void parseHead()
    {
        m_head.emplace();
        limitHead(*m_head, limits());
        lowest().expires_after(milliseconds(limits().headerTimeoutMs));
        http::async_read_header(m_stream, m_buffer, *m_head, [self = self()](beast::error_code ec, std::size_t) {
            self->onHead(ec);
        });
    }

    void onHead(beast::error_code ec)
    {
        if (m_closed)
            return;
        if (auto refusal = headRefusal(ec))
            return refuse(*refusal);
        if (ec)
            return closeNow();
        CheckedHead checked = checkedHead(*m_head, limits(), m_peer);
        if (checked.refusal)
            return refuse(*checked.refusal);
        m_keepAlive = checked.keepAlive;
        m_expectsContinue = checked.expectsContinue;
        m_request = std::move(checked.request);
        if (m_request.contentLength == 0)
            return dispatch();
        // The route and the token decide before a byte of the body is held.
        m_shared->toHandlers([self = self(), shared = m_shared, head = m_request] {
            HttpServer::Admission admission = shared->admit(head);
            asio::post(shared->ioc, [self, admission = std::move(admission)] { self->admitted(admission); });
        });
    }

    void admitted(const HttpServer::Admission &admission)
    {
        if (m_closed)
            return;
        if (auto refusal = admissionRefusal(m_request, admission))
            return refuse(*refusal);
        m_body.emplace(std::move(*m_head));
        m_head.reset();
        m_body->body_limit(std::uint64_t(admission.maxBody));
        m_bodyStart = Clock::now();
        if (!m_expectsContinue)
            return readBody();
        lowest().expires_after(milliseconds(limits().idleTimeoutMs));
        static const char interim[] = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(m_stream, asio::buffer(interim, sizeof interim - 1),
                          [self = self()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->closeNow();
                              self->readBody();
                          });
    }

    void readBody()
    {
        if (m_closed)
            return;
        if (m_body->is_done()) {
            std::string &body = m_body->get().body();
            m_request.body = QByteArray(body.data(), qsizetype(body.size()));
            m_body.reset();
            return dispatch();
        }
        // The grace, then at least the minimum rate on average.
        const auto received = qint64(m_body->get().body().size());
        const auto deadline = m_bodyStart + milliseconds(limits().bodyTimeoutMs)
            + milliseconds(received * 1000 / qMax<qint64>(1, limits().minBodyBytesPerSecond));
        lowest().expires_at(deadline);
        http::async_read_some(m_stream, m_buffer, *m_body, [self = self()](beast::error_code ec, std::size_t) {
            if (auto refusal = bodyRefusal(ec))
                return self->refuse(*refusal);
            if (ec)
                return self->closeNow();
            self->readBody();
        });
    }

    void dispatch()
    {
        auto reply = std::make_shared<Reply>(shared_from_this(), m_shared, m_keepAlive);
        m_reply = reply;
        m_answering = true;
        watch();
        m_shared->toHandlers([shared = m_shared, request = std::move(m_request), reply]() mutable {
            shared->handle(std::move(request), std::move(reply));
        });
        m_request = {};
    }

    // While the handler works, a read notices the client going away (and keeps what a
    // pipelining client sends next).
    void watch()
    {
        if constexpr (tls) {
            return;
        } else {
            if (m_peerDone || m_buffer.size() >= std::size_t(limits().maxHeaderBytes))
                return;
            m_watching = true;
            lowest().expires_never();
            m_stream.async_read_some(m_buffer.prepare(4096), [self = self()](beast::error_code ec, std::size_t n) {
                self->m_watching = false;
                self->m_buffer.commit(n);
                switch (std::exchange(self->m_afterWatch, AfterWatch::nothing)) {
                case AfterWatch::resume:
                    return ec && ec != asio::error::operation_aborted ? self->closeNow() : self->readHead();
                case AfterWatch::linger:
                    return self->linger();
                case AfterWatch::nothing:
                    break;
                }
                if (ec == asio::error::eof || ec == beast::error::timeout) {
                    // Half closed: the answer may still be written, then the connection ends.
                    self->m_peerDone = true;
                    if (auto reply = self->m_reply.lock())
                        reply->peerGone();
                    return;
                }
                if (ec)
                    return self->closeNow();
                if (self->m_answering)
                    self->watch();
            });
        }
    }

    struct Out
    {
        QByteArray bytes;
        bool ends;
        bool close;
    };

    void writeNext()
    {
        if (m_closed || m_out.empty()) {
            m_writing = false;
            return;
        }
        m_writing = true;
        // A client that does not read its answer is not waited for.
        lowest().expires_after(milliseconds(limits().idleTimeoutMs));
        const Out &out = m_out.front();
        asio::async_write(m_stream, asio::buffer(out.bytes.constData(), std::size_t(out.bytes.size())),
                          [self = self()](beast::error_code ec, std::size_t) {
                              // Closed meanwhile: the queue is gone with the connection.
                              if (ec || self->m_closed || self->m_out.empty())
                                  return self->closeNow();
                              const Out done = std::move(self->m_out.front());
                              self->m_out.pop_front();
                              if (done.ends)
                                  self->answered(done.close);
                              self->writeNext();
                          });
    }

    void answered(bool close)
    {
        m_answering = false;
        if (auto reply = std::exchange(m_reply, {}).lock())
            reply->finished();
        const bool ending = close || !m_keepAlive || m_peerDone;
        m_first = false;
        if (m_watching) {
            m_afterWatch = ending ? AfterWatch::linger : AfterWatch::resume;
            beast::error_code ec;
            lowest().socket().cancel(ec);
            return;
        }
        ending ? linger() : readHead();
    }

    void refuse(const HttpAnswer &answer)
    {
        m_keepAlive = false;
        m_answering = true;
        write(answerBytes(answer, true), true, true);
    }

    // Closes after the answer without resetting it: what the client still sends is read and
    // dropped for a short while, so its unread bytes never turn the close into a reset.
    void linger()
    {
        if (m_closed || m_lingering)
            return;
        if constexpr (tls) {
            return closeNow();
        } else {
            m_lingering = true;
            beast::error_code ec;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
            lowest().expires_after(std::chrono::seconds(2));
            drain();
        }
    }

    void drain()
    {
        m_buffer.clear();
        m_stream.async_read_some(m_buffer.prepare(16384), [self = self()](beast::error_code ec, std::size_t n) {
            self->m_drained += n;
            if (ec || self->m_drained > 4 * 1024 * 1024)
                return self->closeNow();
            self->drain();
        });
    }

    Stream m_stream;
    std::shared_ptr<HttpServer::Shared> m_shared;
    QHostAddress m_peer;
    std::string m_clientKey;
    beast::flat_buffer m_buffer;
    std::optional<HeadParser> m_head;
    std::optional<BodyParser> m_body;
    HttpRequest m_request;
    Clock::time_point m_bodyStart;
    std::weak_ptr<Reply> m_reply;
    std::deque<Out> m_out;
    AfterWatch m_afterWatch = AfterWatch::nothing;
    std::size_t m_drained = 0;
    bool m_first = true;
    bool m_closed = false;
    bool m_keepAlive = true;
    bool m_expectsContinue = false;
    bool m_answering = false;
    bool m_watching = false;
    bool m_writing = false;
    bool m_peerDone = false;
    bool m_lingering = false;
};

} // namespace

void HttpServer::Shared::accept(const std::shared_ptr<Shared> &self)
{
    acceptor.async_accept([self](beast::error_code ec, tcp::socket socket) {
        if (!self->acceptor.is_open())
            return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
            // Out of descriptors: wait for some to close instead of spinning on the listener.
            self->acceptPause.expires_after(milliseconds(100));
            self->acceptPause.async_wait([self](beast::error_code waited) {
                if (!waited)
                    self->accept(self);
            });
            return;
        }
        if (!ec)
            self->admitConnection(self, std::move(socket));
        self->accept(self);
    });
}

void HttpServer::Shared::admitConnection(const std::shared_ptr<Shared> &self, tcp::socket socket)
{
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec)
        return;
    socket.set_option(tcp::no_delay(true), ec);
    const QHostAddress peer = toQt(endpoint.address());
    const bool proxy = limits.trustedProxies.contains(peer);
    const std::string key = proxy ? std::string() : endpoint.address().to_string();
    if (connections >= limits.maxConnections || (!proxy && perClient[key] >= limits.maxConnectionsPerClient)) {
        if (!proxy && perClient[key] == 0)
            perClient.erase(key);
        // Told, not just dropped, so a client can tell a full server from a dead one.
        auto refused = std::make_shared<tcp::socket>(std::move(socket));
        static const QByteArray busy = answerBytes(plain(503, "too many connections"), true);
        asio::async_write(*refused, asio::buffer(busy.constData(), std::size_t(busy.size())),
                          [refused](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              refused->shutdown(tcp::socket::shutdown_both, ignored);
                              refused->close(ignored);
                          });
        return;
    }
    ++connections;
    if (!proxy)
        ++perClient[key];
    std::shared_ptr<SessionBase> session;
    if (tls)
        session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(self, peer, key, std::move(socket),
                                                                                 *tls);
    else
        session = std::make_shared<Session<beast::tcp_stream>>(self, peer, key, std::move(socket));
    sessions.emplace(session.get(), session);
    session->start();
}

HttpServer::HttpServer(HttpLimits limits, Admit admit, Handle handle, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->limits = std::move(limits);
    m_shared->admit = std::move(admit);
    m_shared->handle = std::move(handle);
    m_shared->owner = this;
}

HttpServer::~HttpServer()
{
    auto shared = m_shared;
    shared->stopping = true;
    if (!shared->thread.joinable())
        return;
    asio::post(shared->ioc, [shared] {
        beast::error_code ec;
        shared->acceptor.close(ec);
        shared->acceptPause.cancel();
        const auto sessions = shared->sessions;
        for (const auto &[raw, weak] : sessions) {
            if (auto session = weak.lock())
                session->closeNow();
        }
        shared->work.reset();
    });
    shared->thread.join();
}

HttpServer::Reading HttpServer::read(const QByteArray &bytes, const HttpLimits &limits, const QHostAddress &peer,
                                     qint64 maxBody)
{
    Reading out;
    const char *data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    // Fed as a connection's reads would feed it: whatever the parser takes, until it needs more.
    const auto feed = [&](auto &parser, const auto &done) -> beast::error_code {
        for (;;) {
            if (done())
                return {};
            if (left == 0)
                return http::error::need_more;
            beast::error_code ec;
            const std::size_t used = parser.put(asio::buffer(data, left), ec);
            data += used;
            left -= used;
            if (ec == http::error::need_more && used > 0)
                continue;
            if (ec)
                return ec;
            if (used == 0)
                return http::error::need_more;
        }
    };
    HeadParser head;
    limitHead(head, limits);
    beast::error_code ec = feed(head, [&] { return head.is_header_done(); });
    if (!head.is_header_done()) {
        // Bytes that end inside the head: a connection would wait for more.
        if (ec != http::error::need_more)
            out.refusal = headRefusal(ec);
        return out;
    }
    CheckedHead checked = checkedHead(head, limits, peer);
    out.keepAlive = checked.keepAlive;
    out.expectsContinue = checked.expectsContinue;
    if (checked.refusal) {
        out.refusal = checked.refusal;
        return out;
    }
    if (checked.request.contentLength == 0) {
        out.request = std::move(checked.request);
        return out;
    }
    if (auto refusal = admissionRefusal(checked.request, Admission{maxBody, std::nullopt})) {
        out.refusal = refusal;
        return out;
    }
    BodyParser body(std::move(head));
    body.body_limit(std::uint64_t(maxBody));
    ec = feed(body, [&] { return body.is_done(); });
    if (!body.is_done()) {
        if (ec != http::error::need_more)
            out.refusal = bodyRefusal(ec);
        return out;
    }
    const std::string &text = body.get().body();
    checked.request.body = QByteArray(text.data(), qsizetype(text.size()));
    out.request = std::move(checked.request);
    return out;
}

bool HttpServer::listen(const QHostAddress &address, quint16 port, const QString &tlsCertificate,
                        const QString &tlsKey, QString *error)
{
    try {
        if (!tlsCertificate.isEmpty() || !tlsKey.isEmpty()) {
            asio::ssl::context context(asio::ssl::context::tls_server);
            context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                                | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                                | asio::ssl::context::no_tlsv1_1);
            context.use_certificate_chain_file(tlsCertificate.toStdString());
            context.use_private_key_file(tlsKey.toStdString(), asio::ssl::context::pem);
            m_shared->tls.emplace(std::move(context));
        }
    } catch (const std::exception &) {
        *error = QStringLiteral("cannot read the TLS certificate or key");
        return false;
    }
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address.toString().toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("not an address: %1").arg(address.toString());
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    auto &acceptor = m_shared->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = QString::fromStdString(ec.message());
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    m_port = acceptor.local_endpoint().port();
    m_shared->accept(m_shared);
    m_shared->thread = std::thread([shared = m_shared.get()] {
        for (;;) {
            try {
                shared->ioc.run();
                return;
            } catch (const std::exception &e) {
                qWarning("http listener: %s", e.what());
            }
        }
    });
    return true;
}
