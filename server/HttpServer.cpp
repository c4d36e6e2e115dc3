#include "HttpServer.h"

#include <QMetaObject>

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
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

const char *reasonPhrase(int status)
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

void appendDecimal(std::string &out, std::uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

void appendStatusLine(std::string &out, int status)
{
    out += "HTTP/1.1 ";
    appendDecimal(out, std::uint64_t(status));
    out += ' ';
    out += reasonPhrase(status);
    out += "\r\n";
}

bool bodyless(int status)
{
    return status == 204 || status == 304;
}

// The head of an answer whose body is `length` bytes.
void appendHead(std::string &out, int status, std::string_view type, std::size_t length, const HttpHeaders &extra,
                bool close)
{
    appendStatusLine(out, status);
    if (!bodyless(status)) {
        if (!type.empty()) {
            out += "Content-Type: ";
            out += type;
            out += "\r\n";
        }
        out += "Content-Length: ";
        appendDecimal(out, length);
        out += "\r\n";
    }
    for (const auto &[name, value] : extra) {
        out.append(name.constData(), std::size_t(name.size()));
        out += ": ";
        out.append(value.constData(), std::size_t(value.size()));
        out += "\r\n";
    }
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
}

QByteArray answerBytes(const HttpAnswer &answer, bool close)
{
    std::string head;
    appendHead(head, answer.status, std::string_view(answer.type.constData(), std::size_t(answer.type.size())),
               std::size_t(answer.body.size()), answer.headers, close);
    QByteArray out = QByteArray::fromStdString(head);
    if (!bodyless(answer.status))
        out += answer.body;
    return out;
}

HttpAnswer plain(int status, const char *text)
{
    return {status, QByteArray(text) + '\n', "text/plain", {}};
}

bool isParseError(const beast::error_code &ec)
{
    return &ec.category() == &http::make_error_code(http::error::bad_line_ending).category()
        && ec != http::error::end_of_stream && ec != http::error::partial_message && ec != http::error::need_more;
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

// Whether the admission lets the body come at all.
std::optional<HttpAnswer> admissionRefusal(qint64 contentLength, const HttpAdmission &admission)
{
    if (admission.refusal)
        return admission.refusal;
    if (contentLength > admission.maxBody)
        return plain(413, "payload too large");
    return std::nullopt;
}

QHostAddress toQt(const asio::ip::address &address)
{
    if (address.is_v4())
        return QHostAddress(address.to_v4().to_uint());
    const auto v6 = address.to_v6();
    if (v6.is_v4_mapped())
        return QHostAddress(asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_uint());
    const auto bytes = v6.to_bytes();
    return QHostAddress(bytes.data());
}

std::string_view standard(beast::string_view text)
{
    return std::string_view(text.data(), text.size());
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && beast::iequals(beast::string_view(a.data(), a.size()), beast::string_view(b.data(), b.size()));
}

thread_local int listenerThread = -1;

// A connection's address as a key of the per-address count.
struct AddressKey
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const AddressKey &) const = default;
};

struct AddressKeyHash
{
    std::size_t operator()(const AddressKey &key) const { return std::hash<std::uint64_t>()(key.high * 0x9e3779b97f4a7c15ull ^ key.low); }
};

// The client an address counts as: an IPv4 address, or the IPv6 network of `ipv6Prefix` bits
// around it (a single host may hold a whole /64).
AddressKey keyOf(const asio::ip::address &address, int ipv6Prefix)
{
    const bool v4 = address.is_v4() || address.to_v6().is_v4_mapped();
    auto bytes = address.is_v4() ? asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4()).to_bytes()
                                 : address.to_v6().to_bytes();
    if (!v4) {
        for (int bit = std::clamp(ipv6Prefix, 0, 128); bit < 128; ++bit)
            bytes[std::size_t(bit / 8)] &= static_cast<unsigned char>(~(0x80u >> (bit % 8)));
    }
    AddressKey key;
    for (int i = 0; i < 8; ++i) {
        key.high = key.high << 8 | bytes[std::size_t(i)];
        key.low = key.low << 8 | bytes[std::size_t(i + 8)];
    }
    return key;
}

constexpr std::size_t readChunk = 8192;

// The kernel grows a process's table of descriptors by doubling it as they are opened, and
// while other threads share the table each step waits for a grace period of its own (tens of
// milliseconds): the first thousands of connections would hold up accepting for a tenth of a
// second. Grown once to the cap instead, before any come.
void reserveDescriptors(int open, int connections)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return;
    // Beside the connections: the databases, spooled bodies and the mail.
    const rlim_t wanted = std::min<rlim_t>(rlim_t(std::max(0, connections)) + 256, files.rlim_cur - 1);
    const int high = ::fcntl(open, F_DUPFD_CLOEXEC, int(std::min<rlim_t>(wanted, rlim_t(std::numeric_limits<int>::max()))));
    if (high >= 0)
        ::close(high);
}

} // namespace

// The head and body of one request from bytes as they come, into a head and body owned by
// the connection: Beast's strict framing without a container of its own.
class HttpHeadReader final : public http::basic_parser<true>
{
public:
    HttpHeadReader(HttpHead &head, QByteArray &body, const HttpLimits &limits)
        : m_head(head)
        , m_body(body)
    {
        header_limit(std::uint32_t(limits.maxHeaderBytes));
        // Bounded once the admission decides (Boost 1.74 compares a limit of none as exceeded).
        body_limit(std::numeric_limits<std::uint64_t>::max());
    }

    bool transferCoding = false;
    bool expectsContinue = false;
    bool absoluteTarget = false;
    // Set when the body goes to a file instead; why it could not all be written there.
    SpoolFile *spool = nullptr;
    bool spoolFailed = false;
    bool spoolFull = false;

    // After the head: the client named by a trusted proxy, the length, and why it is refused.
    std::optional<HttpAnswer> finishHead(const HttpLimits &limits, const QHostAddress &peer)
    {
        if (absoluteTarget)
            return plain(400, "bad request");
        // Bodies come with a length only; a transfer coding would be framing of a second kind.
        if (transferCoding)
            return plain(411, "length required");
        if (limits.trustedProxies.contains(peer)) {
            const std::string_view forwarded = m_head.value("X-Forwarded-For");
            const std::size_t comma = forwarded.rfind(',');
            std::string_view last = comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
            while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
                last.remove_prefix(1);
            while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
                last.remove_suffix(1);
            const QHostAddress client(QString::fromLatin1(last.data(), qsizetype(last.size())));
            if (!forwarded.empty() && !client.isNull()) {
                m_head.m_forwarded = HttpServer::clientName(client, limits.ipv6ClientPrefix);
                m_head.m_client = &m_head.m_forwarded;
            }
        }
        m_head.m_contentLength = qint64(std::min<std::uint64_t>(content_length().value_or(0),
                                                                std::uint64_t(std::numeric_limits<qint64>::max())));
        return std::nullopt;
    }

private:
    void on_request_impl(http::verb, beast::string_view method, beast::string_view target, int,
                         beast::error_code &) override
    {
        m_head.m_method = m_head.keep(standard(method));
        if (target.empty() || target.front() != '/') {
            absoluteTarget = true;
            return;
        }
        const std::size_t question = target.find('?');
        m_head.m_path = m_head.keep(standard(target.substr(0, question)));
        if (question != beast::string_view::npos)
            m_head.m_query = m_head.keep(standard(target.substr(question + 1)));
    }

    void on_response_impl(int, beast::string_view, int, beast::error_code &ec) override
    {
        ec = http::error::bad_method;
    }

    void on_field_impl(http::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code &) override
    {
        m_head.m_fields.push_back({m_head.keep(standard(nameText)), m_head.keep(standard(value))});
        if (name == http::field::transfer_encoding)
            transferCoding = true;
        else if (name == http::field::expect && !expectsContinue)
            expectsContinue = beast::iequals(value, "100-continue");
    }

    void on_header_impl(beast::error_code &) override {}

    void on_body_init_impl(const boost::optional<std::uint64_t> &length, beast::error_code &) override
    {
        // Grown as bytes come, so an announced length alone holds no memory.
        if (length && !spool)
            m_body.reserve(qsizetype(std::min<std::uint64_t>(*length, 64 * 1024)));
    }

    std::size_t on_body_impl(beast::string_view data, beast::error_code &ec) override
    {
        if (!spool) {
            m_body.append(data.data(), qsizetype(data.size()));
            return data.size();
        }
        if (!spool->append(data.data(), qint64(data.size()), &spoolFull)) {
            spoolFailed = true;
            ec = http::error::body_limit;
            return 0;
        }
        return data.size();
    }

    // Transfer codings are refused at the head, before any of their body is read.
    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code &ec) override
    {
        ec = http::error::bad_transfer_encoding;
    }

    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view, beast::error_code &ec) override
    {
        ec = http::error::bad_transfer_encoding;
        return 0;
    }

    void on_finish_impl(beast::error_code &) override {}

    HttpHead &m_head;
    QByteArray &m_body;
};

HttpHead::Span HttpHead::keep(std::string_view text)
{
    const Span span{std::uint32_t(m_storage.size()), std::uint32_t(text.size())};
    m_storage.append(text);
    return span;
}

void HttpHead::startOver(const QHostAddress *peer, const QString *client, bool release)
{
    m_peer = peer;
    m_client = client;
    // A connection that waits for its next request keeps no buffer while it does.
    if (release) {
        std::string().swap(m_storage);
        std::vector<std::pair<Span, Span>>().swap(m_fields);
    }
    m_storage.clear();
    m_method = m_path = m_query = {};
    m_fields.clear();
    m_contentLength = 0;
    m_forwarded.clear();
}

std::string_view HttpHead::value(std::string_view name) const
{
    for (const auto &[key, value] : m_fields) {
        if (equalsIgnoringCase(view(key), name))
            return view(value);
    }
    return {};
}

HttpRequest HttpHead::request() const
{
    const auto bytes = [](std::string_view text) { return QByteArray(text.data(), qsizetype(text.size())); };
    HttpRequest out;
    out.method = bytes(method());
    out.path = bytes(path());
    out.query = bytes(query());
    out.headers.reserve(qsizetype(m_fields.size()));
    for (const auto &[key, value] : m_fields)
        out.headers.append({bytes(view(key)), bytes(view(value))});
    out.peer = *m_peer;
    out.client = *m_client;
    out.contentLength = m_contentLength;
    return out;
}

QByteArray HttpRequest::value(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpExchange::answer(int status, std::string_view type, std::string_view body)
{
    out().assign(body);
    answer(status, type);
}

void HttpReply::onClosed(QObject *context, std::function<void()> closed)
{
    std::lock_guard lock(m_mutex);
    if (!m_open) {
        if (closed && context)
            QMetaObject::invokeMethod(context, std::move(closed), Qt::QueuedConnection);
        return;
    }
    m_closedContext = context;
    m_closed = std::move(closed);
}

void HttpReply::closed()
{
    std::lock_guard lock(m_mutex);
    if (!m_open.exchange(false))
        return;
    if (m_closed && m_closedContext)
        QMetaObject::invokeMethod(m_closedContext.data(), std::exchange(m_closed, {}), Qt::QueuedConnection);
}

namespace {

struct IoThread;

// What the listener knows of every connection, from any thread: when it last waited on its
// client, whether the server is working on it, and its place in the registry's order.
class SessionBase : public std::enable_shared_from_this<SessionBase>
{
public:
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void closeNow() = 0;
    // An answer's bytes from a reply on another thread, on this connection's thread.
    virtual void write(QByteArray bytes, bool ends, bool close) = 0;

    IoThread *thread = nullptr;
    AddressKey key;
    bool counted = false; // in the per-address count (not for trusted proxies)
    // Its neighbours in the registry's order (under the registry's lock), the longest waiting
    // first; `listedSince` is the progress it was placed by, which trails `waitingSince` by at
    // most a second.
    SessionBase *previous = nullptr;
    SessionBase *next = nullptr;
    bool listed = false;
    std::atomic<qint64> listedSince{0};
    // Milliseconds (steady clock) since the connection last made progress: opened, sent a
    // head or body bytes, or had an answer written.
    std::atomic<qint64> waitingSince{0};
    // False while the server works on its request: such a connection is never made room from.
    std::atomic<bool> evictable{true};
    // Set once, by whoever takes it out of the counts first: its own close or an eviction.
    std::atomic<bool> released{false};
};

qint64 httpNowMs()
{
    return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

struct IoThread
{
    explicit IoThread(int index)
        : index(index)
    {
    }
    asio::io_context ioc{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(ioc);
    std::thread thread;
    int index;
};

} // namespace

struct HttpServer::Shared
{
    HttpLimits limits;
    HttpHandler *handler = nullptr;
    std::vector<std::unique_ptr<IoThread>> threads;
    // Connections are accepted on a thread of their own, so a busy request thread never
    // keeps new clients waiting in the backlog.
    std::unique_ptr<IoThread> accepting = std::make_unique<IoThread>(-1);
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    std::optional<asio::ssl::context> tls;
    std::size_t nextThread = 0;

    // Posts from other threads stop once the listener goes.
    std::mutex postMutex;
    bool stopped = false;

    // The registry: every open connection in the order it last made progress (to within a
    // second), the total and the count per address.
    mutable std::mutex registryMutex;
    SessionBase *oldest = nullptr;
    SessionBase *newest = nullptr;
    std::size_t registered = 0;
    std::unordered_map<AddressKey, int, AddressKeyHash> perClient;

    // Under the registry lock.
    void append(SessionBase *session, qint64 since)
    {
        session->previous = newest;
        session->next = nullptr;
        (newest ? newest->next : oldest) = session;
        newest = session;
        session->listed = true;
        session->listedSince.store(since, std::memory_order_relaxed);
        ++registered;
    }
    void remove(SessionBase *session)
    {
        if (!session->listed)
            return;
        (session->previous ? session->previous->next : oldest) = session->next;
        (session->next ? session->next->previous : newest) = session->previous;
        session->previous = session->next = nullptr;
        session->listed = false;
        --registered;
    }
    // A connection that made progress goes to the end of the order, at most once a second.
    void progressed(SessionBase *session, qint64 now)
    {
        session->waitingSince.store(now, std::memory_order_relaxed);
        if (now - session->listedSince.load(std::memory_order_relaxed) < 1000)
            return;
        std::lock_guard lock(registryMutex);
        if (!session->listed)
            return;
        remove(session);
        append(session, now);
    }

    int reserve() const { return std::max(1, limits.maxConnections / 64); }

    // What the connections' buffers and in-memory bodies hold beyond what each keeps, and what
    // spooled bodies hold on disk. Heads still coming have a quarter of the memory bound of
    // their own, so heads that never end cannot take the room of bodies and answers.
    std::shared_ptr<ByteBudget> memory;
    std::shared_ptr<ByteBudget> heads;
    std::shared_ptr<ByteBudget> spooled;
    // After a burst (many connections or much memory let go since the last time), freed memory
    // is given back to the system: the allocator keeps it otherwise.
    std::optional<asio::steady_timer> trimTimer;
    std::size_t peakConnections = 0; // under the registry lock
    void watchMemory(const std::shared_ptr<Shared> &self);

    // Runs `call` on `thread` unless the listener is stopping.
    template <class Call>
    void post(IoThread *thread, Call &&call)
    {
        std::lock_guard lock(postMutex);
        if (!stopped)
            asio::post(thread->ioc, std::forward<Call>(call));
    }

    void accept(const std::shared_ptr<Shared> &self);
    void admitConnection(const std::shared_ptr<Shared> &self, tcp::socket socket, IoThread *thread);
    // Under the registry lock: takes the `count` connections that have waited longest on their
    // client out of the counts and closes them on their threads. How many it found.
    int evictLongestWaiting(int count);
    void unregister(SessionBase *session);
};

void HttpServer::Shared::unregister(SessionBase *session)
{
    std::lock_guard lock(registryMutex);
    remove(session);
    if (session->released.exchange(true))
        return;
    if (session->counted) {
        auto it = perClient.find(session->key);
        if (it != perClient.end() && --it->second <= 0)
            perClient.erase(it);
    }
}

void HttpServer::Shared::watchMemory(const std::shared_ptr<Shared> &self)
{
    trimTimer->expires_after(std::chrono::seconds(1));
    trimTimer->async_wait([self](beast::error_code ec) {
        // A check already due when the listener closed is not cancelled: armed again, it would
        // keep the accepting thread, and the server's stop that waits for it, going for ever.
        // Both run on that thread, so the closed acceptor is seen here.
        if (ec || !self->acceptor->is_open())
            return;
        std::size_t open = 0;
        std::size_t mostOpen = 0;
        {
            std::lock_guard lock(self->registryMutex);
            open = self->registered;
            mostOpen = std::exchange(self->peakConnections, open);
        }
        const qint64 most = self->memory->takePeak() + self->heads->takePeak();
        if (most - self->memory->used() - self->heads->used() >= 4ll * 1024 * 1024 || mostOpen - open >= 256)
            malloc_trim(0);
        self->watchMemory(self);
    });
}

int HttpServer::Shared::evictLongestWaiting(int count)
{
    // From the front of the order: one that made progress since it was placed, or that the
    // server works on, goes to the end, so each costs O(1) however many are open; a bounded
    // number of those are passed over in one call.
    int evicted = 0;
    int passed = 0;
    const int mostPassed = 2 * count + 64;
    while (evicted < count && oldest && passed < mostPassed) {
        SessionBase *session = oldest;
        const qint64 waiting = session->waitingSince.load(std::memory_order_relaxed);
        if (!session->evictable.load(std::memory_order_relaxed)
            || waiting > session->listedSince.load(std::memory_order_relaxed)) {
            remove(session);
            append(session, std::max(waiting, session->listedSince.load(std::memory_order_relaxed)));
            ++passed;
            continue;
        }
        remove(session);
        std::shared_ptr<SessionBase> alive = session->weak_from_this().lock();
        if (!alive || session->released.exchange(true))
            continue;
        // Out of the counts now, so the connection that asked for room gets it at once.
        if (session->counted) {
            auto it = perClient.find(session->key);
            if (it != perClient.end() && --it->second <= 0)
                perClient.erase(it);
        }
        ++evicted;
        post(session->thread, [alive] { alive->closeNow(); });
    }
    return evicted;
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
        std::string head;
        appendStatusLine(head, status);
        for (const auto &[name, value] : headers)
            head += name.toStdString() + ": " + value.toStdString() + "\r\n";
        head += "Transfer-Encoding: chunked\r\n";
        if (!m_keepAlive)
            head += "Connection: close\r\n";
        head += "\r\n";
        post(QByteArray::fromStdString(head), false, false);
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
        m_shared->post(m_session->thread, [session = m_session] { session->closeNow(); });
    }

    void peerGone() { closed(); }
    void finished() { m_open = false; }

private:
    void post(QByteArray bytes, bool ends, bool close)
    {
        m_shared->post(m_session->thread, [session = m_session, bytes = std::move(bytes), ends, close]() mutable {
            session->write(std::move(bytes), ends, close);
        });
    }

    std::shared_ptr<SessionBase> m_session;
    std::shared_ptr<HttpServer::Shared> m_shared;
    bool m_keepAlive;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_streaming{false};
};

// What a thread's connections pass on to each other as they go to wait for their clients: read
// buffers and the storage of answers. Given back to the allocator after every request, a freed
// top of its heap went back to the system and cost page faults to take again. A few dozen a
// thread, so what they hold stays small beside the connections' own.
struct Spares
{
    static constexpr std::size_t most = 32;
    static constexpr std::size_t largestAnswer = 16 * 1024;
    std::vector<beast::flat_buffer> reads;
    std::vector<std::string> answers;
};
thread_local Spares spares;

template <class Stream>
class Session final : public SessionBase, public HttpExchange
{
    static constexpr bool tls = !std::is_same_v<Stream, tcp::socket>;

public:
    template <class... Args>
    Session(std::shared_ptr<HttpServer::Shared> shared, QHostAddress peer, Args &&...args)
        : m_stream(std::forward<Args>(args)...)
        , m_timer(socket().get_executor())
        , m_shared(std::move(shared))
        , m_peer(std::move(peer))
        , m_client(HttpServer::clientName(m_peer, m_shared->limits.ipv6ClientPrefix))
    {
    }

    // Out of the registry (under its lock, where the place is kept) if it never closed.
    ~Session() override
    {
        m_shared->unregister(this);
        if (m_chargedTo)
            m_chargedTo->give(m_charged);
    }

    void start() override
    {
        if constexpr (tls) {
            setDeadline(Clock::now() + milliseconds(limits().headerTimeoutMs));
            m_stream.async_handshake(asio::ssl::stream_base::server, [self = self()](beast::error_code ec) {
                if (ec)
                    return self->closeNow();
                self->beginRequest();
            });
        } else {
            beast::error_code ec;
            socket().non_blocking(true, ec);
            beginRequest();
        }
    }

    void closeNow() override
    {
        if (m_phase == Phase::closed)
            return;
        m_phase = Phase::closed;
        beast::error_code ec;
        m_timer.cancel();
        socket().shutdown(tcp::socket::shutdown_both, ec);
        socket().close(ec);
        m_shared->unregister(this);
        m_out.clear();
        dropBody();
        if (auto reply = std::exchange(m_reply, {}).lock())
            reply->peerGone();
    }

    void write(QByteArray bytes, bool ends, bool close) override
    {
        if (m_phase == Phase::closed || m_phase == Phase::lingering)
            return;
        if (m_phase == Phase::handling) {
            // The server's work is done: the connection waits on its client again.
            m_phase = Phase::writing;
            evictable = true;
            m_shared->progressed(this, httpNowMs());
        }
        m_out.push_back({std::move(bytes), ends, close});
        if (!m_writing)
            writeNext();
    }

    // HttpExchange
    const HttpHead &head() const override { return m_head; }
    HttpBody &body() override { return m_takenBody; }
    std::string &out() override { return m_answerBody; }

    void answer(int status, std::string_view type) override
    {
        if (m_phase != Phase::handling || m_answered || m_reply.lock())
            return;
        // The answer is held until the client has read it: past the memory bound, it is none.
        if (!charge()) {
            std::string("server busy\n").swap(m_answerBody);
            status = 503;
            type = "text/plain";
            charge();
        }
        m_answered = true;
        m_phase = Phase::writing;
        m_answerHead.clear();
        appendHead(m_answerHead, status, type, bodyless(status) ? 0 : m_answerBody.size(), {}, !m_keepAlive);
        if (bodyless(status))
            m_answerBody.clear();
        setDeadline(Clock::now() + milliseconds(limits().idleTimeoutMs));
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(m_answerHead), asio::buffer(m_answerBody)};
        asio::async_write(m_stream, buffers, [self = self()](beast::error_code ec, std::size_t) {
            if (ec || self->m_phase == Phase::closed)
                return self->closeNow();
            self->answered(false);
        });
    }

    std::shared_ptr<HttpReply> answerLater() override
    {
        if (auto reply = m_reply.lock())
            return reply;
        if (m_phase != Phase::handling || m_answered)
            return nullptr;
        auto reply = std::make_shared<Reply>(shared_from_this(), m_shared, m_keepAlive);
        m_reply = reply;
        m_deferred = true;
        evictable = false;
        return reply;
    }

    int admissionTag() const override { return m_admissionTag; }

    void admit(HttpAdmission admission) override
    {
        if (m_phase != Phase::admitting || m_admission)
            return;
        m_admission = std::move(admission);
    }

    std::function<void(HttpAdmission)> admitLater() override
    {
        if (m_phase != Phase::admitting || m_admission)
            return {};
        m_admittingLater = true;
        evictable = false;
        return [self = self(), shared = m_shared, request = m_requestNumber](HttpAdmission admission) {
            shared->post(self->thread, [self, request, admission = std::move(admission)]() mutable {
                if (self->m_requestNumber != request || self->m_phase != Phase::admitting)
                    return;
                self->evictable = true;
                self->m_shared->progressed(self.get(), httpNowMs());
                self->admitted(std::move(admission));
            });
        };
    }

private:
    enum class Phase { head, admitting, body, handling, writing, lingering, closed };
    enum class AfterWatch { nothing, resume, linger };

    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    const HttpLimits &limits() const { return m_shared->limits; }
    tcp::socket &socket()
    {
        if constexpr (tls)
            return m_stream.next_layer();
        else
            return m_stream;
    }

    // What a connection holds without counting: one read's buffer and a little more while its
    // head comes, and a small head and a small answer beside it while it is answered.
    qint64 keptBytes() const { return qint64(readChunk) + (m_phase == Phase::head ? 1024 : 8 * 1024); }
    static constexpr std::size_t keptAnswerBytes = 4 * 1024;

    // Brings the connection's share of the memory bound in line with what its buffers hold
    // beyond `keptBytes()`; false, with the share as it was, when it would have to grow past it.
    bool charge(std::size_t bufferCapacity)
    {
        const qint64 held = qint64(bufferCapacity + m_head.heldBytes() + m_answerBody.capacity()
                                   + m_answerHead.capacity());
        const qint64 wanted = std::max<qint64>(0, held - keptBytes());
        ByteBudget *budget = m_phase == Phase::head ? m_shared->heads.get() : m_shared->memory.get();
        if (budget != m_chargedTo) {
            if (m_chargedTo)
                m_chargedTo->give(m_charged);
            m_charged = 0;
            m_chargedTo = budget;
        }
        if (wanted > m_charged && !budget->take(wanted - m_charged))
            return false;
        if (wanted < m_charged)
            budget->give(m_charged - wanted);
        m_charged = wanted;
        return true;
    }
    bool charge() { return charge(m_buffer.capacity()); }

    // The buffer the next read takes is charged before it is: a head that goes on beyond one
    // read grows it only within the bound of all.
    bool roomToRead()
    {
        takeSpareReadBuffer();
        const std::size_t size = m_buffer.size();
        const std::size_t capacity = m_buffer.capacity();
        return charge(capacity - size >= readChunk ? capacity : std::max(2 * size, size + readChunk));
    }

    // A closed connection's body goes at once, its share of a bound with it; its buffers go
    // with the connection.
    void dropBody()
    {
        if (m_parser)
            m_parser->spool = nullptr;
        m_spoolFile.reset();
        m_bodyShare.reset();
        m_takenBody = HttpBody();
        m_body = QByteArray();
    }

    // The connection closes when the time is up; a later deadline only moves the mark.
    void setDeadline(Clock::time_point at)
    {
        m_deadline = at;
        if (m_timerArmed && m_timerAt <= at)
            return;
        armTimer(at);
    }

    void clearDeadline() { m_deadline = Clock::time_point::max(); }

    void armTimer(Clock::time_point at)
    {
        m_timerArmed = true;
        m_timerAt = at;
        const unsigned generation = ++m_timerGeneration;
        m_timer.expires_at(at);
        m_timer.async_wait([self = self(), generation](beast::error_code ec) {
            if (ec || generation != self->m_timerGeneration || self->m_phase == Phase::closed)
                return;
            self->m_timerArmed = false;
            if (self->m_deadline == Clock::time_point::max())
                return;
            if (Clock::now() >= self->m_deadline)
                return self->closeNow();
            self->armTimer(self->m_deadline);
        });
    }

    void beginRequest()
    {
        if (m_phase == Phase::closed)
            return;
        m_phase = Phase::head;
        // What the last request held goes with it; waiting for the next, the connection holds
        // no buffer at all.
        m_takenBody = HttpBody();
        m_bodyShare.reset();
        m_spoolFile.reset();
        const bool waiting = m_buffer.size() == 0;
        m_head.startOver(&m_peer, &m_client, waiting);
        m_body = QByteArray();
        if (waiting) {
            spareReadBuffer();
            spareAnswer();
            std::string().swap(m_answerHead);
            charge();
        }
        m_admission.reset();
        m_admissionTag = 0;
        m_admittingLater = false;
        m_answered = false;
        m_deferred = false;
        m_headStarted = false;
        ++m_requestNumber;
        m_parser.emplace(m_head, m_body, limits());
        if (m_buffer.size() > 0)
            return parse();
        // A new connection gets the head's time for its first byte; a kept-alive one the idle time.
        setDeadline(Clock::now() + milliseconds(m_first ? limits().headerTimeoutMs : limits().idleTimeoutMs));
        receive();
    }

    // Reads what the client sent; while a new connection sends nothing, it holds no buffer.
    void receive()
    {
        if constexpr (tls) {
            if (!roomToRead())
                return refuse(plain(503, "server busy"));
            m_stream.async_read_some(m_buffer.prepare(readChunk), [self = self()](beast::error_code ec, std::size_t n) {
                if (ec || self->m_phase == Phase::closed)
                    return self->closeNow();
                self->m_buffer.commit(n);
                self->parse();
            });
        } else {
            // The next request comes after the answer was read: the wait costs no failed read.
            waitReadable();
        }
    }

    void readNow()
    {
        if (!roomToRead())
            return refuse(plain(503, "server busy"));
        beast::error_code ec;
        const std::size_t n = socket().read_some(m_buffer.prepare(readChunk), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again)
            return waitReadable();
        if (ec || n == 0)
            return closeNow();
        m_buffer.commit(n);
        parse();
    }

    void waitReadable()
    {
        socket().async_wait(tcp::socket::wait_read, [self = self()](beast::error_code ec) {
            if (ec || self->m_phase == Phase::closed)
                return self->closeNow();
            self->readNow();
        });
    }

    // A read buffer from the thread's spares, or one given back to them while the connection
    // waits; either way what it holds is counted by the next charge.
    void takeSpareReadBuffer()
    {
        if (m_buffer.capacity() > 0 || spares.reads.empty())
            return;
        m_buffer = std::move(spares.reads.back());
        spares.reads.pop_back();
    }
    void spareReadBuffer()
    {
        if (m_buffer.size() > 0 || m_buffer.capacity() == 0)
            return;
        if (m_buffer.capacity() <= 2 * readChunk && spares.reads.size() < Spares::most) {
            spares.reads.push_back(std::move(m_buffer));
            m_buffer = beast::flat_buffer();
        } else {
            m_buffer.shrink_to_fit();
        }
    }
    void takeSpareAnswer()
    {
        if (m_answerBody.capacity() >= keptAnswerBytes || spares.answers.empty())
            return;
        m_answerBody.swap(spares.answers.back());
        spares.answers.pop_back();
        m_answerBody.clear();
    }
    void spareAnswer()
    {
        if (m_answerBody.capacity() >= keptAnswerBytes && m_answerBody.capacity() <= Spares::largestAnswer
            && spares.answers.size() < Spares::most) {
            spares.answers.push_back(std::move(m_answerBody));
        }
        std::string().swap(m_answerBody);
    }

    void parse()
    {
        if (m_phase == Phase::head)
            return parseHead();
        if (m_phase == Phase::body)
            return parseBody();
    }

    void parseHead()
    {
        if (!m_headStarted) {
            // The head's time runs from its first byte.
            m_headStarted = true;
            setDeadline(Clock::now() + milliseconds(limits().headerTimeoutMs));
        }
        // A head that needs more than one read's buffer takes the rest from the bound of all.
        if (!charge())
            return refuse(plain(503, "server busy"));
        beast::error_code ec;
        const std::size_t used = m_parser->put(m_buffer.data(), ec);
        m_buffer.consume(used);
        if (ec == http::error::need_more) {
            if (m_buffer.size() >= std::size_t(limits().maxHeaderBytes) + 4)
                return refuse(plain(431, "request header fields too large"));
            return receive();
        }
        if (auto refusal = headRefusal(ec))
            return refuse(*refusal);
        if (ec)
            return closeNow();
        if (!m_parser->is_header_done())
            return receive();
        onHead();
    }

    void onHead()
    {
        if (auto refusal = m_parser->finishHead(limits(), m_peer))
            return refuse(*refusal);
        m_keepAlive = m_parser->keep_alive();
        m_shared->progressed(this, httpNowMs());
        if (m_head.contentLength() == 0)
            return dispatch();
        // The route and the token decide before a byte of the body is held.
        m_phase = Phase::admitting;
        m_shared->handler->admit(*this);
        if (m_phase != Phase::admitting)
            return;
        if (m_admission) {
            HttpAdmission admission = std::move(*m_admission);
            m_admission.reset();
            return admitted(std::move(admission));
        }
        if (!m_admittingLater)
            refuse(plain(500, "no answer"));
    }

    void admitted(HttpAdmission admission)
    {
        if (m_phase != Phase::admitting)
            return;
        if (auto refusal = admissionRefusal(m_head.contentLength(), admission))
            return refuse(*refusal);
        m_admissionTag = admission.tag;
        // Its room is taken before a byte of it is held: on disk for a large body its route
        // lets go there, else in memory.
        const qint64 length = m_head.contentLength();
        if (admission.spool && length > limits().spoolBodyBytes) {
            if (!m_shared->spooled->take(length))
                return refuse(plain(503, "server busy"));
            m_bodyShare = std::make_shared<ByteShare>(m_shared->spooled, length);
            QString error;
            bool full = false;
            std::unique_ptr<SpoolFile> file = SpoolFile::create(limits().spoolFolder, &error, &full);
            if (!file) {
                qWarning("http listener: %s", qPrintable(error));
                return refuse(full ? plain(507, "server storage is full") : plain(500, "body not stored"));
            }
            m_spoolFile = std::move(file);
            m_parser->spool = m_spoolFile.get();
        } else {
            if (!m_shared->memory->take(length))
                return refuse(plain(503, "server busy"));
            m_bodyShare = std::make_shared<ByteShare>(m_shared->memory, length);
        }
        m_parser->body_limit(std::uint64_t(admission.maxBody));
        m_phase = Phase::body;
        startBodyClock();
        if (!m_parser->expectsContinue)
            return parseBody();
        setDeadline(Clock::now() + milliseconds(limits().idleTimeoutMs));
        static const char interim[] = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(m_stream, asio::buffer(interim, sizeof interim - 1),
                          [self = self()](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->closeNow();
                              self->startBodyClock();
                              self->parseBody();
                          });
    }

    qint64 bodyReceived() const { return m_spoolFile ? m_spoolFile->size() : qint64(m_body.size()); }

    // A body has the grace to begin with; each byte buys the time it takes at the minimum
    // rate, but never more than the grace ahead, so what came fast buys no long stall.
    void startBodyClock() { m_bodyDeadline = Clock::now() + milliseconds(limits().bodyTimeoutMs); }

    void parseBody()
    {
        if (m_phase != Phase::body)
            return;
        const qint64 before = bodyReceived();
        while (m_buffer.size() > 0 && !m_parser->is_done()) {
            beast::error_code ec;
            const std::size_t used = m_parser->put(m_buffer.data(), ec);
            m_buffer.consume(used);
            if (m_parser->spoolFailed)
                return refuse(m_parser->spoolFull ? plain(507, "server storage is full") : plain(500, "body not stored"));
            if (auto refusal = bodyRefusal(ec))
                return refuse(*refusal);
            if (ec && ec != http::error::need_more)
                return closeNow();
            if (used == 0)
                break;
        }
        const qint64 got = bodyReceived() - before;
        if (got > 0) {
            m_shared->progressed(this, httpNowMs());
            const auto bought = std::chrono::microseconds(got * 1'000'000 / std::max<qint64>(1, limits().minBodyBytesPerSecond));
            m_bodyDeadline = std::min(Clock::now() + milliseconds(limits().bodyTimeoutMs),
                                      m_bodyDeadline + std::chrono::duration_cast<Clock::duration>(bought));
        }
        if (m_parser->is_done())
            return dispatch();
        setDeadline(m_bodyDeadline);
        receive();
    }

    void dispatch()
    {
        m_phase = Phase::handling;
        m_first = false;
        clearDeadline();
        m_answerBody.clear();
        takeSpareAnswer();
        if (m_spoolFile) {
            m_parser->spool = nullptr;
            m_takenBody = HttpBody(std::shared_ptr<SpoolFile>(std::move(m_spoolFile)), std::move(m_bodyShare));
        } else {
            m_takenBody = HttpBody(std::move(m_body), std::move(m_bodyShare));
        }
        m_shared->handler->handle(*this);
        if (m_phase == Phase::closed)
            return;
        if (m_deferred) {
            if (m_phase == Phase::handling)
                watch();
            return;
        }
        if (!m_answered) {
            m_answerBody = "no answer\n";
            answer(500, "text/plain");
        }
    }

    // While the handler works on another thread, a wait notices the client going away (and
    // keeps what a pipelining client sends next).
    void watch()
    {
        if constexpr (tls) {
            return;
        } else {
            // What a pipelining client sends meanwhile is kept within one read's buffer.
            if (m_peerDone || m_buffer.size() >= readChunk)
                return;
            m_watching = true;
            socket().async_wait(tcp::socket::wait_read, [self = self()](beast::error_code ec) {
                self->m_watching = false;
                std::size_t n = 0;
                if (!ec && self->m_phase != Phase::closed) {
                    n = self->socket().read_some(self->m_buffer.prepare(readChunk - self->m_buffer.size()), ec);
                    if (ec == asio::error::would_block || ec == asio::error::try_again) {
                        ec = {};
                        n = 1; // not a close: nothing yet
                    } else if (!ec) {
                        self->m_buffer.commit(n);
                    }
                }
                switch (std::exchange(self->m_afterWatch, AfterWatch::nothing)) {
                case AfterWatch::resume:
                    return ec && ec != asio::error::operation_aborted ? self->closeNow() : self->beginRequest();
                case AfterWatch::linger:
                    return self->linger();
                case AfterWatch::nothing:
                    break;
                }
                if (self->m_phase == Phase::closed)
                    return;
                if (ec == asio::error::eof || (!ec && n == 0)) {
                    // Half closed: the answer may still be written, then the connection ends.
                    self->m_peerDone = true;
                    if (auto reply = self->m_reply.lock())
                        reply->peerGone();
                    return;
                }
                if (ec)
                    return self->closeNow();
                if (self->m_phase == Phase::handling || (self->m_phase == Phase::writing && self->m_writing))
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
        if (m_phase == Phase::closed || m_out.empty()) {
            m_writing = false;
            return;
        }
        m_writing = true;
        // A client that does not read its answer is not waited for.
        setDeadline(Clock::now() + milliseconds(limits().idleTimeoutMs));
        const Out &out = m_out.front();
        asio::async_write(m_stream, asio::buffer(out.bytes.constData(), std::size_t(out.bytes.size())),
                          [self = self()](beast::error_code ec, std::size_t) {
                              // Closed meanwhile: the queue is gone with the connection.
                              if (ec || self->m_phase == Phase::closed || self->m_out.empty())
                                  return self->closeNow();
                              const Out done = std::move(self->m_out.front());
                              self->m_out.erase(self->m_out.begin());
                              if (done.ends) {
                                  self->m_writing = false;
                                  return self->answered(done.close);
                              }
                              self->writeNext();
                          });
    }

    void answered(bool close)
    {
        if (auto reply = std::exchange(m_reply, {}).lock())
            reply->finished();
        m_shared->progressed(this, httpNowMs());
        evictable = true;
        if (m_answerBody.capacity() > keptAnswerBytes)
            spareAnswer();
        if (m_buffer.size() == 0 && m_buffer.capacity() > readChunk)
            m_buffer.shrink_to_fit();
        charge();
        const bool ending = close || !m_keepAlive || m_peerDone;
        if (m_watching) {
            m_afterWatch = ending ? AfterWatch::linger : AfterWatch::resume;
            beast::error_code ec;
            socket().cancel(ec);
            return;
        }
        ending ? linger() : beginRequest();
    }

    void refuse(const HttpAnswer &answer)
    {
        m_keepAlive = false;
        m_phase = Phase::writing;
        evictable = true;
        // Nothing more of the request is read: what it held goes now, so that strangers turned
        // away for their heads do not hold them against the bound of bodies and answers.
        if (!m_writing)
            dropHeldBuffers();
        dropBody();
        charge();
        m_out.push_back({answerBytes(answer, true), true, true});
        if (!m_writing)
            writeNext();
    }

    // The read buffer, the head read so far and the answer's storage, given back whole.
    void dropHeldBuffers()
    {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        m_head.startOver(&m_peer, &m_client, true);
        std::string().swap(m_answerBody);
        std::string().swap(m_answerHead);
    }

    // Closes after the answer without resetting it: what the client still sends is read and
    // dropped for a short while, so its unread bytes never turn the close into a reset.
    void linger()
    {
        if (m_phase == Phase::closed || m_phase == Phase::lingering)
            return;
        if constexpr (tls) {
            return closeNow();
        } else {
            m_phase = Phase::lingering;
            beast::error_code ec;
            socket().shutdown(tcp::socket::shutdown_send, ec);
            setDeadline(Clock::now() + std::chrono::seconds(2));
            // What is drained is dropped: the connection holds nothing more meanwhile.
            dropHeldBuffers();
            dropBody();
            charge();
            drain();
        }
    }

    void drain()
    {
        socket().async_wait(tcp::socket::wait_read, [self = self()](beast::error_code ec) {
            if (ec || self->m_phase == Phase::closed)
                return self->closeNow();
            char sink[16384];
            const std::size_t n = self->socket().read_some(asio::buffer(sink), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again)
                return self->drain();
            self->m_drained += n;
            if (ec || n == 0 || self->m_drained > 4 * 1024 * 1024)
                return self->closeNow();
            self->drain();
        });
    }

    Stream m_stream;
    asio::steady_timer m_timer;
    std::shared_ptr<HttpServer::Shared> m_shared;
    QHostAddress m_peer;
    QString m_client;
    beast::flat_buffer m_buffer;
    std::optional<HttpHeadReader> m_parser;
    HttpHead m_head;
    QByteArray m_body;
    std::shared_ptr<SpoolFile> m_spoolFile;
    std::shared_ptr<ByteShare> m_bodyShare;
    HttpBody m_takenBody;
    std::string m_answerHead;
    std::string m_answerBody;
    std::optional<HttpAdmission> m_admission;
    int m_admissionTag = 0;
    Clock::time_point m_bodyDeadline;
    qint64 m_charged = 0;
    ByteBudget *m_chargedTo = nullptr;
    Clock::time_point m_deadline = Clock::time_point::max();
    Clock::time_point m_timerAt;
    std::weak_ptr<Reply> m_reply;
    std::vector<Out> m_out;
    AfterWatch m_afterWatch = AfterWatch::nothing;
    Phase m_phase = Phase::head;
    std::size_t m_drained = 0;
    unsigned m_timerGeneration = 0;
    unsigned m_requestNumber = 0;
    bool m_timerArmed = false;
    bool m_first = true;
    bool m_keepAlive = true;
    bool m_headStarted = false;
    bool m_admittingLater = false;
    bool m_answered = false;
    bool m_deferred = false;
    bool m_watching = false;
    bool m_writing = false;
    bool m_peerDone = false;
};

} // namespace

void HttpServer::Shared::accept(const std::shared_ptr<Shared> &self)
{
    IoThread &target = *threads[nextThread];
    nextThread = (nextThread + 1) % threads.size();
    acceptor->async_accept(target.ioc, [self, target = &target](beast::error_code ec, tcp::socket socket) {
        if (!self->acceptor->is_open())
            return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
            // Out of descriptors: make room, and wait for some to close instead of spinning on the listener.
            {
                std::lock_guard lock(self->registryMutex);
                self->evictLongestWaiting(self->reserve());
            }
            self->acceptPause->expires_after(milliseconds(100));
            self->acceptPause->async_wait([self](beast::error_code waited) {
                if (!waited)
                    self->accept(self);
            });
            return;
        }
        if (!ec)
            self->admitConnection(self, std::move(socket), target);
        self->accept(self);
    });
}

void HttpServer::Shared::admitConnection(const std::shared_ptr<Shared> &self, tcp::socket socket, IoThread *thread)
{
    beast::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec)
        return;
    socket.set_option(tcp::no_delay(true), ec);
    const QHostAddress peer = toQt(endpoint.address());
    const bool proxy = limits.trustedProxies.contains(peer);
    const AddressKey key = keyOf(endpoint.address(), limits.ipv6ClientPrefix);
    std::shared_ptr<SessionBase> session;
    {
        std::lock_guard lock(registryMutex);
        bool refused = !proxy && perClient.count(key) && perClient[key] >= limits.maxConnectionsPerClient;
        if (!refused && int(registered) >= limits.maxConnections - reserve())
            evictLongestWaiting(std::max(1, reserve() / 2));
        refused = refused || int(registered) >= limits.maxConnections;
        if (refused) {
            // Told, not just dropped, so a client can tell a full server from a dead one.
            auto turnedAway = std::make_shared<tcp::socket>(std::move(socket));
            static const QByteArray busy = answerBytes(plain(503, "too many connections"), true);
            asio::async_write(*turnedAway, asio::buffer(busy.constData(), std::size_t(busy.size())),
                              [turnedAway](beast::error_code, std::size_t) {
                                  beast::error_code ignored;
                                  turnedAway->shutdown(tcp::socket::shutdown_both, ignored);
                                  turnedAway->close(ignored);
                              });
            return;
        }
        if (tls)
            session = std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(self, peer, std::move(socket), *tls);
        else
            session = std::make_shared<Session<tcp::socket>>(self, peer, std::move(socket));
        session->thread = thread;
        session->key = key;
        session->counted = !proxy;
        const qint64 now = httpNowMs();
        session->waitingSince = now;
        if (!proxy)
            ++perClient[key];
        append(session.get(), now);
        peakConnections = std::max(peakConnections, registered);
    }
    // The socket belongs to the thread it was accepted for.
    asio::post(thread->ioc, [session] { session->start(); });
}

HttpServer::HttpServer(HttpLimits limits, int threads, HttpHandler *handler)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->limits = std::move(limits);
    m_shared->handler = handler;
    const int count = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < count; ++i)
        m_shared->threads.push_back(std::make_unique<IoThread>(i));
    m_shared->acceptor.emplace(m_shared->accepting->ioc);
    m_shared->acceptPause.emplace(m_shared->accepting->ioc);
    m_shared->trimTimer.emplace(m_shared->accepting->ioc);
    m_shared->memory = std::make_shared<ByteBudget>(m_shared->limits.maxRequestMemory - m_shared->limits.maxRequestMemory / 4);
    m_shared->heads = std::make_shared<ByteBudget>(m_shared->limits.maxRequestMemory / 4);
    m_shared->spooled = std::make_shared<ByteBudget>(m_shared->limits.maxSpooledBytes);
}

HttpServer::~HttpServer()
{
    auto shared = m_shared;
    {
        std::lock_guard lock(shared->postMutex);
        shared->stopped = true;
    }
    if (!shared->accepting->thread.joinable())
        return;
    // No connection comes after the listener closes; every open one is closed on its own thread.
    asio::post(shared->accepting->ioc, [shared] {
        beast::error_code ec;
        shared->acceptor->close(ec);
        shared->acceptPause->cancel();
        shared->trimTimer->cancel();
        std::lock_guard lock(shared->registryMutex);
        for (SessionBase *session = shared->oldest; session; session = session->next) {
            if (auto alive = session->weak_from_this().lock())
                asio::post(alive->thread->ioc, [alive] { alive->closeNow(); });
        }
    });
    shared->accepting->work.reset();
    shared->accepting->thread.join();
    for (const auto &thread : shared->threads)
        thread->work.reset();
    for (const auto &thread : shared->threads) {
        if (thread->thread.joinable())
            thread->thread.join();
    }
}

QString HttpServer::clientName(const QHostAddress &address, int ipv6Prefix)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol || ipv6Prefix >= 128)
        return address.toString();
    const int prefix = std::max(0, ipv6Prefix);
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int bit = prefix; bit < 128; ++bit)
        bytes[bit / 8] &= static_cast<quint8>(~(0x80u >> (bit % 8)));
    return QHostAddress(bytes).toString() + u'/' + QString::number(prefix);
}

int HttpServer::threadCount() const
{
    return int(m_shared->threads.size());
}

int HttpServer::currentThread()
{
    return listenerThread;
}

HttpServer::Reading HttpServer::read(const QByteArray &bytes, const HttpLimits &limits, const QHostAddress &peer,
                                     qint64 maxBody)
{
    Reading out;
    HttpHead head;
    const QString client = clientName(peer, limits.ipv6ClientPrefix);
    head.startOver(&peer, &client);
    QByteArray body;
    HttpHeadReader parser(head, body, limits);
    const char *data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    // Fed as a connection's reads would feed it: whatever the parser takes, until it needs more.
    const auto feed = [&](const auto &done) -> beast::error_code {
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
    beast::error_code ec = feed([&] { return parser.is_header_done(); });
    if (!parser.is_header_done()) {
        // Bytes that end inside the head: a connection would wait for more.
        if (ec != http::error::need_more)
            out.refusal = headRefusal(ec);
        return out;
    }
    out.keepAlive = parser.keep_alive();
    out.expectsContinue = parser.expectsContinue;
    if (auto refusal = parser.finishHead(limits, peer)) {
        out.refusal = refusal;
        return out;
    }
    HttpRequest request = head.request();
    if (request.contentLength == 0) {
        out.request = std::move(request);
        return out;
    }
    if (auto refusal = admissionRefusal(request.contentLength, HttpAdmission{maxBody, std::nullopt})) {
        out.refusal = refusal;
        return out;
    }
    parser.body_limit(std::uint64_t(maxBody));
    ec = feed([&] { return parser.is_done(); });
    if (!parser.is_done()) {
        if (ec != http::error::need_more)
            out.refusal = bodyRefusal(ec);
        return out;
    }
    request.body = body;
    out.request = std::move(request);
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
    auto &acceptor = *m_shared->acceptor;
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
    reserveDescriptors(acceptor.native_handle(), m_shared->limits.maxConnections);
    m_shared->accept(m_shared);
    m_shared->watchMemory(m_shared);
    std::vector<IoThread *> all;
    for (const auto &thread : m_shared->threads)
        all.push_back(thread.get());
    all.push_back(m_shared->accepting.get());
    for (IoThread *thread : all) {
        thread->thread = std::thread([io = thread] {
            listenerThread = io->index;
            for (;;) {
                try {
                    io->ioc.run();
                    return;
                } catch (const std::exception &e) {
                    qWarning("http listener: %s", e.what());
                }
            }
        });
    }
    return true;
}
