// The relay under load on 127.0.0.1, every figure beside a ceiling measured in the same run on
// the same threads: listings at 10, 100 and 1,000 keep-alive clients against ondrava-server,
// a bare Beast server answering the same bytes, and a bare Beast server running the same
// statements through SQLite with the same JSON (over PostgreSQL: pgbench with the same
// statement on as many connections); uploads against the same transaction through the sqlite3
// C API on one writer (pgbench's over PostgreSQL); one PostgreSQL node against four. Then what
// strangers without a token can do, each beside the quiet run just before it, with honest
// listings, uploads and newcomers' code requests measured at once and the server's resident
// memory: 5,000 idle connections from many addresses, 2,000 slow heads, 6,000 heads of 60 KiB
// that never end, 24 blobs of 32 MiB a byte short, a code flood from 250 addresses of 25
// networks, random-token circles, new circles under a new forwarded client each (the limiters
// holding more than 100,000 clients), new circles from one IPv6 /64, strangers filling the
// storage beside circles a week old, and idle connections past the connection cap.
// PostgreSQL is the database ONDRAVA_BENCH_RELAY_DATABASE names, or a private cluster the
// bench starts when the server binaries are installed. Every loop is bounded.
//
//   bench_relay [--seconds S (3)] [--threads T (a third of the cores)] [--no-postgres]
//               [--only sqlite|postgres|attacks] [--attack idle|slow|heads|bodies|codes|circles|
//               forwarded|ipv6|storage|cap (repeatable)]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <openssl/sha.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int circles = 20;
constexpr int batchesPerCircle = 100;
constexpr quint64 maxRequestsPerPhase = 5'000'000;

std::string circleName(int circle)
{
    return "bench-circle-" + std::to_string(circle);
}

std::string tokenOf(int circle)
{
    return "bench-token-" + std::to_string(circle);
}

std::string hexSha256(std::string_view text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

// Honest clients come from 127.0.<n>.<m>, twenty to an address, so no per-address cap is met;
// strangers from addresses of their own under 127.<block>.
std::string honestAddress(int client)
{
    const int n = client / 20;
    return "127.0." + std::to_string(1 + n / 250) + '.' + std::to_string(1 + n % 250);
}

std::string strangerAddress(int block, int index)
{
    return "127." + std::to_string(block) + '.' + std::to_string(index / 250) + '.' + std::to_string(1 + index % 250);
}

struct Figures
{
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    qint64 failed = 0;
    std::map<int, qint64> statuses;
};

double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    const auto at = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

int connectFrom(const std::string &from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keep-alive clients on a few threads of asio, each sending its next request as soon as the
// answer to the last one is in: the load generator must not be what is measured.
class Load
{
public:
    using Request = std::function<std::string(int client, quint64 n)>;

    Load(quint16 port, int clients, const std::function<std::string(int)> &from, int threads)
    {
        const int count = std::max(1, std::min(threads, clients));
        for (int i = 0; i < count; ++i)
            m_threads.push_back(std::make_unique<Worker>());
        for (int i = 0; i < clients; ++i) {
            Worker &worker = *m_threads[std::size_t(i % count)];
            const int fd = connectFrom(from(i), port);
            if (fd < 0) {
                ++m_unconnected;
                continue;
            }
            auto connection = std::make_unique<Connection>(worker.ioc);
            connection->client = i;
            connection->socket.assign(tcp::v4(), fd);
            worker.connections.push_back(std::move(connection));
        }
    }

    Figures run(double seconds, const Request &request, const std::function<void()> &beside = {})
    {
        m_running = true;
        m_request = &request;
        const auto started = Clock::now();
        std::vector<std::thread> threads;
        for (auto &worker : m_threads) {
            worker->latencies.clear();
            worker->failed = 0;
            worker->statuses.clear();
            worker->ioc.restart();
            for (auto &connection : worker->connections)
                send(*worker, *connection);
            threads.emplace_back([w = worker.get()] { w->ioc.run(); });
        }
        const auto until = started + std::chrono::milliseconds(qint64(seconds * 1000));
        while (Clock::now() < until) {
            if (beside)
                beside();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_running = false;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        // Answers still on their way get a moment, then the loop stops.
        for (int i = 0; i < 100; ++i) {
            bool busy = false;
            for (auto &worker : m_threads)
                busy = busy || worker->inFlight > 0;
            if (!busy)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (auto &worker : m_threads)
            worker->ioc.stop();
        for (auto &thread : threads)
            thread.join();
        Figures out;
        std::vector<double> all;
        for (auto &worker : m_threads) {
            all.insert(all.end(), worker->latencies.begin(), worker->latencies.end());
            out.failed += worker->failed;
            for (const auto &[status, count] : worker->statuses)
                out.statuses[status] += count;
        }
        out.failed += m_unconnected;
        out.perSecond = double(all.size()) / elapsed;
        out.p50 = percentile(all, 0.50);
        out.p99 = percentile(all, 0.99);
        return out;
    }

private:
    struct Connection
    {
        explicit Connection(asio::io_context &ioc)
            : socket(ioc)
        {
        }
        tcp::socket socket;
        int client = 0;
        quint64 sentCount = 0;
        std::string out;
        std::string in;
        std::size_t need = 0;
        Clock::time_point sent;
        bool broken = false;
        std::array<char, 16384> chunk;
    };
    struct Worker
    {
        asio::io_context ioc{1};
        std::vector<std::unique_ptr<Connection>> connections;
        std::vector<double> latencies;
        std::map<int, qint64> statuses;
        qint64 failed = 0;
        std::atomic<int> inFlight{0};
    };

    void send(Worker &worker, Connection &connection)
    {
        if (!m_running || connection.broken || connection.sentCount >= maxRequestsPerPhase)
            return;
        connection.out = (*m_request)(connection.client, connection.sentCount++);
        connection.in.clear();
        connection.need = 0;
        connection.sent = Clock::now();
        ++worker.inFlight;
        asio::async_write(connection.socket, asio::buffer(connection.out),
                          [this, &worker, &connection](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return broken(worker, connection);
                              receive(worker, connection);
                          });
    }

    void receive(Worker &worker, Connection &connection)
    {
        connection.socket.async_read_some(
            asio::buffer(connection.chunk), [this, &worker, &connection](beast::error_code ec, std::size_t n) {
                if (ec)
                    return broken(worker, connection);
                connection.in.append(connection.chunk.data(), n);
                if (!connection.need) {
                    const std::size_t end = connection.in.find("\r\n\r\n");
                    if (end == std::string::npos)
                        return receive(worker, connection);
                    std::size_t length = 0;
                    const std::size_t at = connection.in.find("Content-Length: ");
                    if (at != std::string::npos && at < end)
                        length = std::stoul(connection.in.substr(at + 16, 20));
                    connection.need = end + 4 + length;
                }
                if (connection.in.size() < connection.need)
                    return receive(worker, connection);
                const int status = connection.in.size() > 12 ? std::atoi(connection.in.c_str() + 9) : 0;
                ++worker.statuses[status];
                if (status >= 200 && status < 300)
                    worker.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - connection.sent).count());
                else
                    ++worker.failed;
                --worker.inFlight;
                // A server that closes after its answer gets a new connection from the same address.
                if (connection.in.find("Connection: close") < connection.need)
                    return broken(worker, connection, false);
                connection.in.erase(0, connection.need);
                send(worker, connection);
            });
    }

    void broken(Worker &worker, Connection &connection, bool failed = true)
    {
        connection.broken = true;
        if (failed) {
            ++worker.failed;
            --worker.inFlight;
        }
    }

    std::vector<std::unique_ptr<Worker>> m_threads;
    const Request *m_request = nullptr;
    std::atomic<bool> m_running{false};
    qint64 m_unconnected = 0;
};

// ---- the ceilings -----------------------------------------------------------------------

// What the listing statement (the server's own) answers for a circle, as the server writes it.
class SqliteListing
{
public:
    SqliteListing(const std::string &file, bool postgresShape)
    {
        (void)postgresShape;
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(m_db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(m_db,
                           "SELECT c.token_hash, b.id, b.size FROM circles c LEFT JOIN batches b ON b.circle = c.id "
                           "AND b.id > ?2 WHERE c.id = ?1 ORDER BY b.id LIMIT ?3",
                           -1, SQLITE_PREPARE_PERSISTENT, &m_list, nullptr);
    }
    ~SqliteListing()
    {
        sqlite3_finalize(m_list);
        sqlite3_close_v2(m_db);
    }

    // The body of a listing, or empty when the token is not the circle's.
    std::string answer(const std::string &circle, const std::string &token, int limit)
    {
        const std::string hash = hexSha256(token);
        sqlite3_bind_text(m_list, 1, circle.data(), int(circle.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_list, 2, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(m_list, 3, limit + 1);
        std::string out = "{\"items\":[";
        bool more = false;
        int rows = 0;
        bool first = true;
        while (sqlite3_step(m_list) == SQLITE_ROW) {
            if (first && hash != reinterpret_cast<const char *>(sqlite3_column_text(m_list, 0))) {
                sqlite3_reset(m_list);
                return {};
            }
            if (sqlite3_column_type(m_list, 1) == SQLITE_NULL)
                break;
            if (rows == limit) {
                more = true;
                break;
            }
            if (!first)
                out += ',';
            first = false;
            out += "{\"id\":\"";
            out += reinterpret_cast<const char *>(sqlite3_column_text(m_list, 1));
            out += "\",\"size\":";
            out += std::to_string(sqlite3_column_int64(m_list, 2));
            out += '}';
            ++rows;
        }
        sqlite3_reset(m_list);
        out += more ? "],\"more\":true}" : "],\"more\":false}";
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_list = nullptr;
};

// A bare Beast server as its examples write one: a parser and a message per request, threads
// with an io_context each. It answers every request with `fixed`, or with the listing the
// request asks for through SQLite.
class CeilingServer
{
public:
    CeilingServer(int threads, std::string fixed, std::string database)
        : m_fixed(std::move(fixed))
        , m_database(std::move(database))
    {
        for (int i = 0; i < threads; ++i)
            m_contexts.push_back(std::make_unique<asio::io_context>(1));
        m_acceptor.emplace(*m_contexts.front(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        accept();
    }

    quint16 port() const { return m_acceptor->local_endpoint().port(); }

    void run()
    {
        std::vector<std::thread> threads;
        for (auto &context : m_contexts) {
            threads.emplace_back([this, context = context.get()] {
                std::unique_ptr<SqliteListing> listing;
                if (!m_database.empty())
                    listing = std::make_unique<SqliteListing>(m_database, false);
                t_listing = listing.get();
                auto guard = asio::make_work_guard(*context);
                context->run();
            });
        }
        for (auto &thread : threads)
            thread.join();
    }

private:
    struct Session : std::enable_shared_from_this<Session>
    {
        Session(CeilingServer *server, tcp::socket socket)
            : server(server)
            , stream(std::move(socket))
        {
        }
        void read()
        {
            request = {};
            http::async_read(stream, buffer, request, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (ec)
                    return;
                self->answer();
            });
        }
        void answer()
        {
            response = {};
            response.version(11);
            response.keep_alive(request.keep_alive());
            response.set(http::field::content_type, "application/json");
            if (t_listing) {
                // "/v1/c/<circle>/batches?limit=100"
                const std::string target(request.target());
                const std::size_t from = 6;
                const std::string circle = target.substr(from, target.find('/', from) - from);
                std::string token(request[http::field::authorization]);
                token = token.size() > 7 ? token.substr(7) : std::string();
                response.body() = t_listing->answer(circle, token, 100);
                response.result(response.body().empty() ? http::status::forbidden : http::status::ok);
            } else {
                response.result(http::status::ok);
                response.body() = server->m_fixed;
            }
            response.prepare_payload();
            http::async_write(stream, response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                if (!ec)
                    self->read();
            });
        }
        CeilingServer *server;
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };

    void accept()
    {
        asio::io_context &target = *m_contexts[m_next++ % m_contexts.size()];
        m_acceptor->async_accept(target, [this](beast::error_code ec, tcp::socket socket) {
            if (!ec) {
                socket.set_option(tcp::no_delay(true));
                auto session = std::make_shared<Session>(this, std::move(socket));
                asio::post(session->stream.get_executor(), [session] { session->read(); });
            }
            accept();
        });
    }

    static thread_local SqliteListing *t_listing;
    std::string m_fixed;
    std::string m_database;
    std::vector<std::unique_ptr<asio::io_context>> m_contexts;
    std::optional<tcp::acceptor> m_acceptor;
    std::size_t m_next = 0;
};

thread_local SqliteListing *CeilingServer::t_listing = nullptr;

// The upload's transaction as the server runs it, through the sqlite3 C API on one writer:
// one transaction per upload. Uploads a second.
double rawUploads(const std::string &file, double seconds)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_stmt *charge = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v3(db,
                       "UPDATE circles SET last_ms = MAX(last_ms, ?3), seq = seq + 1, used_bytes = used_bytes + ?4, "
                       "batch_count = batch_count + 1 WHERE id = ?1 AND token_hash = ?2 AND used_bytes + ?4 <= ?5 AND "
                       "batch_count < ?6 RETURNING last_ms, seq",
                       -1, SQLITE_PREPARE_PERSISTENT, &charge, nullptr);
    sqlite3_prepare_v3(db, "INSERT INTO batches(circle, id, size, data) VALUES(?1, ?2, ?3, ?4)", -1,
                       SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    std::vector<std::string> names, hashes;
    for (int i = 0; i < circles; ++i) {
        names.push_back(circleName(i));
        hashes.push_back(hexSha256(tokenOf(i)));
    }
    const std::string data(1024, 'd');
    const auto started = Clock::now();
    quint64 count = 0;
    while (std::chrono::duration<double>(Clock::now() - started).count() < seconds && count < maxRequestsPerPhase) {
        const std::size_t c = count % circles;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(charge, 1, names[c].data(), int(names[c].size()), SQLITE_STATIC);
        sqlite3_bind_text(charge, 2, hashes[c].data(), int(hashes[c].size()), SQLITE_STATIC);
        sqlite3_bind_int64(charge, 3, 1);
        sqlite3_bind_int64(charge, 4, qint64(data.size()));
        sqlite3_bind_int64(charge, 5, 1ll << 50);
        sqlite3_bind_int64(charge, 6, 1ll << 40);
        qint64 lastMs = 0, seq = 0;
        if (sqlite3_step(charge) == SQLITE_ROW) {
            lastMs = sqlite3_column_int64(charge, 0);
            seq = sqlite3_column_int64(charge, 1);
        }
        sqlite3_reset(charge);
        char id[32];
        const int length = std::snprintf(id, sizeof id, "%015llu-%08llx", static_cast<unsigned long long>(lastMs),
                                         static_cast<unsigned long long>(seq & 0xffffffffll));
        sqlite3_bind_text(insert, 1, names[c].data(), int(names[c].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, id, length, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, qint64(data.size()));
        sqlite3_bind_blob(insert, 4, data.data(), int(data.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        ++count;
    }
    const double rate = double(count) / std::chrono::duration<double>(Clock::now() - started).count();
    sqlite3_finalize(charge);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    return rate;
}

// ---- processes ----------------------------------------------------------------------------

// A server process (ondrava-server, or this bench serving a ceiling) at the port it reports.
class Process
{
public:
    ~Process() { stop(); }
    bool start(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        while (!m_port && waited.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_said += m_process.readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(m_said));
            if (match.hasMatch())
                m_port = quint16(match.captured(1).toUInt());
        }
        if (!m_port)
            std::fprintf(stderr, "%s did not start: %s\n", qPrintable(program), m_said.constData());
        return m_port != 0;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_said;
    quint16 m_port = 0;
};

QString serverProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server");
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// A PostgreSQL cluster of the bench's own in a temporary folder (socket only), or none when
// the server binaries are missing. initdb refuses root, so a root bench runs it as postgres.
class PrivatePostgres
{
public:
    bool start()
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty())
            return false;
        m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
        if (!QFile::exists(m_bin + QStringLiteral("initdb")))
            return false;
        m_dir = QDir::tempPath() + QStringLiteral("/relay-bench-pg-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_dir);
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (getuid() == 0) {
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_dir});
            m_asOwner = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
        }
        m_port = 20000 + int(QRandomGenerator::global()->bounded(20000));
        if (!run(m_bin + QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-A"),
                                                    QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("ondrava"),
                                                    QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")}))
            return false;
        if (!run(m_bin + QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-o"),
                  QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c max_connections=400").arg(m_dir).arg(m_port),
                  QStringLiteral("start")}))
            return false;
        m_started = true;
        return run(m_bin + QStringLiteral("createdb"), {QStringLiteral("-h"), m_dir, QStringLiteral("-p"), QString::number(m_port),
                                                        QStringLiteral("-U"), QStringLiteral("ondrava"), QStringLiteral("relaybench")});
    }
    ~PrivatePostgres()
    {
        if (m_started)
            run(m_bin + QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-m"),
                                                   QStringLiteral("immediate"), QStringLiteral("stop")});
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
    }
    QString url() const
    {
        return QStringLiteral("postgresql://ondrava@localhost:%1/relaybench?host=%2").arg(m_port).arg(m_dir);
    }
    QString pgbench() const { return m_bin + QStringLiteral("pgbench"); }

private:
    bool run(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        QStringList all = m_asOwner;
        all << program << arguments;
        const QString first = all.takeFirst();
        process.start(first, all);
        process.waitForFinished(120000);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    QString m_bin;
    QString m_dir;
    QStringList m_asOwner;
    int m_port = 0;
    bool m_started = false;
};

// pgbench's rate (transactions a second) for `script` on `connections` connections, prepared.
double pgbenchRate(const QString &pgbench, const QString &url, const QString &script, int connections, double seconds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.sql"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(script.toUtf8());
    out.close();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QProcess process;
    process.start(pgbench, {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("prepared"), QStringLiteral("-f"), file,
                            QStringLiteral("-c"), QString::number(connections), QStringLiteral("-j"),
                            QString::number(std::min(connections, 8)), QStringLiteral("-T"),
                            QString::number(std::max(1, int(seconds))), url});
    process.waitForFinished(int(seconds * 1000) + 60000);
    static const QRegularExpression tps(QStringLiteral("tps = ([0-9.]+) \\(without initial connection time\\)"));
    const QString said = QString::fromUtf8(process.readAllStandardOutput());
    const auto match = tps.match(said);
    if (!match.hasMatch()) {
        std::fprintf(stderr, "pgbench: %s %s\n", qPrintable(said), process.readAllStandardError().constData());
        return 0;
    }
    return match.captured(1).toDouble();
}

// ---- requests -----------------------------------------------------------------------------

std::string listing(int client, quint64)
{
    const int circle = client % circles;
    return "GET /v1/c/" + circleName(circle) + "/batches?limit=100 HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer "
        + tokenOf(circle) + "\r\n\r\n";
}

std::string upload(int client, quint64)
{
    static const std::string body(1024, 'u');
    const int circle = client % circles;
    return "PUT /v1/c/" + circleName(circle) + "/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer "
        + tokenOf(circle) + "\r\nContent-Length: 1024\r\n\r\n" + body;
}

std::string randomHex(int bytes)
{
    std::string out;
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        const quint32 value = QRandomGenerator::global()->generate();
        out += hex[value & 15];
        out += hex[(value >> 4) & 15];
    }
    return out;
}

std::string codeRequest(int, quint64)
{
    const std::string body = "{\"email\":\"flood-" + randomHex(8) + "@example.org\",\"purpose\":\"register\"}";
    return "POST /v1/account/code HTTP/1.1\r\nHost: b\r\nContent-Type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string randomCircle(int, quint64)
{
    return "PUT /v1/c/r" + randomHex(12) + "/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + randomHex(16)
        + "\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'r');
}

// ---- the runs ------------------------------------------------------------------------------

struct Settings
{
    double seconds = 3;
    int threads = 2;
    int loadThreads = 4;
};

void line(const char *what, const Figures &f, const char *extra = "")
{
    std::printf("  %-44s %9.0f /s  p50 %6.2f ms  p99 %7.2f ms  failed %lld%s\n", what, f.perSecond, f.p50, f.p99,
                static_cast<long long>(f.failed), extra);
}

std::string ratio(double value, double ceiling)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", ceiling > 0 ? value / ceiling : 0.0);
    return text;
}

// Two runs of the same phase taken together: rates and latencies averaged, failures summed.
Figures mean(const Figures &a, const Figures &b)
{
    Figures out;
    out.perSecond = (a.perSecond + b.perSecond) / 2;
    out.p50 = (a.p50 + b.p50) / 2;
    out.p99 = (a.p99 + b.p99) / 2;
    out.failed = a.failed + b.failed;
    return out;
}

Figures measure(quint16 port, int clients, const Settings &settings, const Load::Request &request,
                const std::function<void()> &beside = {})
{
    Load load(port, clients, honestAddress, settings.loadThreads);
    return load.run(settings.seconds, request, beside);
}

std::string firstAnswerBody(quint16 port, const std::string &request)
{
    const int fd = connectFrom("127.0.0.1", port);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        in.append(chunk, std::size_t(got));
        const std::size_t end = in.find("\r\n\r\n");
        const std::size_t at = in.find("Content-Length: ");
        if (end != std::string::npos && at < end && in.size() >= end + 4 + std::stoul(in.substr(at + 16, 20)))
            break;
    }
    ::close(fd);
    const std::size_t end = in.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : in.substr(end + 4);
}

void fill(quint16 port, const Settings &settings)
{
    Load load(port, circles, honestAddress, settings.loadThreads);
    // A hundred batches a circle, then listings until the time is up.
    load.run(3, [](int client, quint64 n) { return n < quint64(batchesPerCircle) ? upload(client, n) : listing(client, n); });
}

QStringList serverArguments(const QString &database, int threads, const QStringList &more = {})
{
    return QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
                       QStringLiteral("--quiet"), QStringLiteral("--threads"), QString::number(threads)}
        + more;
}

const QString listingSqlPostgres = QStringLiteral(
    "\\set c random(0, 19)\n"
    "SELECT c.token_hash, b.id, b.size FROM circles c LEFT JOIN LATERAL (SELECT id, size FROM batches WHERE circle = "
    "c.id AND id > '' ORDER BY id LIMIT 101) b ON TRUE WHERE c.id = 'bench-circle-' || :c ORDER BY b.id;\n");

const QString uploadSqlPostgres = QStringLiteral(
    "\\set c random(0, 19)\n"
    "\\set r random(1, 999999999999)\n"
    "BEGIN;\n"
    "UPDATE circles SET last_ms = GREATEST(last_ms, 1), seq = seq + 1, used_bytes = used_bytes + 1024, batch_count = "
    "batch_count + 1 WHERE id = 'bench-circle-' || :c RETURNING last_ms, seq;\n"
    "INSERT INTO batches(circle, id, size, data) VALUES('bench-circle-' || :c, 'pgbench-' || :client_id || '-' || :r, "
    "1024, decode(repeat('75', 1024), 'hex'));\n"
    "END;\n");

// Listings and uploads at 10, 100 and 1,000 clients beside their ceilings.
void throughput(const QString &database, const Settings &settings, const QString &pgbench)
{
    const bool postgres = database.startsWith(QLatin1String("postgres"));
    Process server;
    if (!server.start(serverProgram(), serverArguments(database, settings.threads)))
        return;
    fill(server.port(), settings);
    const std::string sample = firstAnswerBody(server.port(), listing(0, 0));
    std::printf("%s: %d server threads, %d load threads, %.0f s a phase; a listing is %zu bytes\n",
                postgres ? "PostgreSQL (one node)" : "SQLite (WAL, synchronous=NORMAL)", settings.threads,
                settings.loadThreads, settings.seconds, sample.size());
    QTemporaryDir dir;
    const QString answerFile = dir.filePath(QStringLiteral("answer.json"));
    {
        QFile file(answerFile);
        file.open(QIODevice::WriteOnly);
        file.write(sample.data(), qint64(sample.size()));
    }
    for (const int clients : {10, 100, 1000}) {
        std::printf(" listings, %d clients\n", clients);
        // Before and after the ceilings, so a machine whose load drifts weighs on both alike.
        const Figures before = measure(server.port(), clients, settings, listing);
        Process bare;
        double bareRate = 0;
        if (bare.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--serve"), QStringLiteral("fixed"), answerFile, QString::number(settings.threads)})) {
            const Figures f = measure(bare.port(), clients, settings, listing);
            bareRate = f.perSecond;
            line("bare Beast, the same bytes", f);
        }
        bare.stop();
        double sqlRate = 0;
        if (!postgres) {
            Process sql;
            if (sql.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--serve"), QStringLiteral("sqlite"), database, QString::number(settings.threads)})) {
                const Figures f = measure(sql.port(), clients, settings, listing);
                sqlRate = f.perSecond;
                line("Beast + the same statement through SQLite", f);
            }
        } else if (!pgbench.isEmpty()) {
            // As many connections as the server has readers.
            sqlRate = pgbenchRate(pgbench, database, listingSqlPostgres, settings.threads, settings.seconds);
            std::printf("  %-44s %9.0f /s\n", "pgbench, the same statement, prepared", sqlRate);
        }
        const Figures relay = mean(before, measure(server.port(), clients, settings, listing));
        const std::string extra = "   ceiling " + ratio(relay.perSecond, sqlRate) + (postgres ? "" : " (bound 0.50)")
            + ", bare " + ratio(relay.perSecond, bareRate);
        line("ondrava-server", relay, extra.c_str());
    }
    for (const int clients : {10, 100, 1000}) {
        std::printf(" uploads (1 KiB), %d clients\n", clients);
        const Figures before = measure(server.port(), clients, settings, upload);
        double raw = 0;
        if (!postgres) {
            raw = rawUploads(database.toStdString(), settings.seconds);
            std::printf("  %-44s %9.0f /s\n", "the same transaction, sqlite3 C API, one writer", raw);
        } else if (!pgbench.isEmpty()) {
            // One connection, as the server has one writer.
            raw = pgbenchRate(pgbench, database, uploadSqlPostgres, 1, settings.seconds);
            std::printf("  %-44s %9.0f /s\n", "pgbench, the same transaction, one connection", raw);
        }
        const Figures relay = mean(before, measure(server.port(), clients, settings, upload));
        const std::string extra = "   ceiling " + ratio(relay.perSecond, raw) + (postgres ? "" : " (bound 0.40)");
        line("ondrava-server", relay, extra.c_str());
    }
}

// One PostgreSQL node against four, each with the same few threads, under the same clients.
void nodes(const QString &database, const Settings &settings)
{
    constexpr int nodeThreads = 2;
    constexpr int clients = 200;
    std::printf("PostgreSQL nodes (%d threads each), %d clients\n", nodeThreads, clients);
    std::vector<std::unique_ptr<Process>> running;
    double one = 0;
    for (const int count : {1, 4}) {
        while (int(running.size()) < count) {
            running.push_back(std::make_unique<Process>());
            if (!running.back()->start(serverProgram(), serverArguments(database, nodeThreads)))
                return;
        }
        std::vector<quint16> ports;
        for (const auto &node : running)
            ports.push_back(node->port());
        // Each client keeps to one node, the clients spread evenly.
        std::vector<std::unique_ptr<Load>> loads;
        for (int n = 0; n < count; ++n)
            loads.push_back(std::make_unique<Load>(ports[std::size_t(n)], clients / count, honestAddress,
                                                   std::max(1, settings.loadThreads / count)));
        std::vector<Figures> figures(static_cast<std::size_t>(count));
        std::vector<std::thread> threads;
        for (int n = 0; n < count; ++n)
            threads.emplace_back([&, n] { figures[std::size_t(n)] = loads[std::size_t(n)]->run(settings.seconds, listing); });
        for (auto &thread : threads)
            thread.join();
        Figures all;
        for (const auto &f : figures) {
            all.perSecond += f.perSecond;
            all.failed += f.failed;
            all.p50 = std::max(all.p50, f.p50);
            all.p99 = std::max(all.p99, f.p99);
        }
        if (count == 1)
            one = all.perSecond;
        char label[64];
        std::snprintf(label, sizeof label, "listings on %d node%s", count, count > 1 ? "s" : "");
        const std::string extra = count > 1 ? "   " + ratio(all.perSecond, one) + "x one node" : std::string();
        line(label, all, extra.c_str());
    }
}

// Connections that hold on without asking: from many addresses, each reconnected when closed.
class Crowd
{
public:
    Crowd(quint16 port, int count, int block, std::string partialHead)
        : m_port(port)
        , m_head(std::move(partialHead))
    {
        for (int i = 0; i < count; ++i)
            m_members.push_back({strangerAddress(block, i / 5), -1, Clock::now()});
        m_ticked = Clock::now() - std::chrono::seconds(1);
        tick();
    }
    ~Crowd()
    {
        for (auto &member : m_members) {
            if (member.fd >= 0)
                ::close(member.fd);
        }
    }
    // Reconnects what was closed, and keeps slow heads trickling a byte a second; at most ten
    // times a second, so the bench's own work stays small.
    void tick()
    {
        if (Clock::now() - m_ticked < std::chrono::milliseconds(100))
            return;
        m_ticked = Clock::now();
        std::vector<pollfd> polled;
        for (auto &member : m_members) {
            if (member.fd >= 0)
                polled.push_back({member.fd, POLLIN, 0});
        }
        ::poll(polled.data(), polled.size(), 0);
        std::size_t p = 0;
        for (auto &member : m_members) {
            if (member.fd >= 0) {
                const pollfd &state = polled[p++];
                if (state.revents & (POLLIN | POLLHUP | POLLERR)) {
                    char sink[4096];
                    if (::recv(member.fd, sink, sizeof sink, MSG_DONTWAIT) <= 0 || (state.revents & (POLLHUP | POLLERR))) {
                        ::close(member.fd);
                        member.fd = -1;
                        ++m_closed;
                    }
                }
            }
            if (member.fd < 0) {
                member.fd = connectFrom(member.from, m_port);
                if (member.fd >= 0 && !m_head.empty())
                    ::send(member.fd, m_head.data(), m_head.size(), MSG_NOSIGNAL);
                member.last = Clock::now();
            } else if (!m_head.empty() && Clock::now() - member.last > std::chrono::seconds(1)) {
                ::send(member.fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                member.last = Clock::now();
            }
        }
    }
    int open() const
    {
        return int(std::count_if(m_members.begin(), m_members.end(), [](const Member &m) { return m.fd >= 0; }));
    }
    qint64 closed() const { return m_closed; }

private:
    struct Member
    {
        std::string from;
        int fd;
        Clock::time_point last;
    };
    quint16 m_port;
    std::string m_head;
    std::vector<Member> m_members;
    qint64 m_closed = 0;
    Clock::time_point m_ticked;
};

// One request on a connection of its own from `from`: the status (0 when none came) and the
// milliseconds it took.
std::pair<int, double> once(const std::string &from, quint16 port, const std::string &request)
{
    const auto started = Clock::now();
    const int fd = connectFrom(from, port);
    if (fd < 0)
        return {0, 0};
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        in.append(chunk, std::size_t(got));
        const std::size_t end = in.find("\r\n\r\n");
        const std::size_t at = in.find("Content-Length: ");
        if (end != std::string::npos && at < end && in.size() >= end + 4 + std::stoul(in.substr(at + 16, 20)))
            break;
    }
    ::close(fd);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    return {in.size() > 12 ? std::atoi(in.c_str() + 9) : 0, ms};
}

std::string codeFor(const std::string &email)
{
    const std::string body = "{\"email\":\"" + email + "\",\"purpose\":\"register\"}";
    return "POST /v1/account/code HTTP/1.1\r\nHost: b\r\nContent-Type: application/json\r\nConnection: close\r\n"
           "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What honest clients see at once: listings from 100 kept-alive clients, uploads from 10, and
// code requests of newcomers, each from an address of a network that has not asked before.
struct Honest
{
    Figures listings;
    Figures uploads;
    Figures codes;
};

class HonestLoad
{
public:
    HonestLoad(quint16 port, const Settings &settings)
        : m_port(port)
        , m_settings(settings)
    {
    }

    Honest run(const std::function<void()> &beside = {})
    {
        Honest out;
        std::atomic<bool> running{true};
        std::thread uploads([&] {
            Load load(m_port, 10, [](int i) { return honestAddress(2000 + 20 * i); }, 1);
            out.uploads = load.run(m_settings.seconds, upload);
        });
        std::thread codes([&] {
            std::vector<double> latencies;
            while (running) {
                // One request every 250 ms: the attacks' servers keep enough of the hour's
                // codes for the newcomers of a whole run (codesPerHour).
                const auto next = Clock::now() + std::chrono::milliseconds(250);
                const int n = s_newcomers++;
                const std::string from = "127." + std::to_string(40 + n / 250) + '.' + std::to_string(n % 250) + ".1";
                const auto [status, ms] = once(from, m_port, codeFor("newcomer-" + randomHex(8) + "@example.org"));
                ++out.codes.statuses[status];
                if (status == 200)
                    latencies.push_back(ms);
                else
                    ++out.codes.failed;
                std::this_thread::sleep_until(next);
            }
            out.codes.perSecond = double(latencies.size()) / m_settings.seconds;
            out.codes.p50 = percentile(latencies, 0.5);
            out.codes.p99 = percentile(latencies, 0.99);
        });
        Load listings(m_port, 100, honestAddress, m_settings.loadThreads);
        out.listings = listings.run(m_settings.seconds, listing, beside);
        running = false;
        uploads.join();
        codes.join();
        return out;
    }

private:
    quint16 m_port;
    Settings m_settings;
    static inline int s_newcomers = 0;
};

qint64 mostResidentKb = 0;

// The server's resident memory, sampled while an attack runs.
class Memory
{
public:
    explicit Memory(qint64 pid)
        : m_pid(pid)
        , m_before(residentKb(pid))
        , m_peak(m_before)
    {
    }
    void sample()
    {
        if (++m_ticks % 5 == 0)
            m_peak = std::max(m_peak, residentKb(m_pid));
        mostResidentKb = std::max(mostResidentKb, m_peak);
    }
    std::string text() const
    {
        char out[96];
        std::snprintf(out, sizeof out, "; server %.0f MB, +%.1f MB", double(m_before) / 1024, double(m_peak - m_before) / 1024);
        return out;
    }
    qint64 before() const { return m_before; }

private:
    qint64 m_pid;
    qint64 m_before;
    qint64 m_peak;
    int m_ticks = 0;
};

// The hour's codes for the attacks' servers. From the code flood's phase on, the flood has
// taken the part of the hour's codes any client may have, and the newcomers' codes come out of
// the fifth kept for newcomers: eleven phases (the flood's, the three attacks after it, the
// storage and the cap, each with its quiet run), 4 a second. The server's default of 1,000
// keeps 200, enough at 3 s a phase; longer phases get a total whose fifth holds them, and no
// more, so the flood still takes all the rest (its 25 networks may have 2,500).
int codesPerHour(double seconds)
{
    const int newcomers = 11 * (4 * int(std::ceil(seconds)) + 2);
    return std::max(1000, 5 * newcomers);
}

void attacks(const Settings &settings, const QStringList &only)
{
    const auto wanted = [&](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("relay.sqlite"));
    Process server;
    // Strangers behind a proxy on 127.0.0.1 name a client of their own in each request.
    const QStringList codes{QStringLiteral("--codes-per-hour"), QString::number(codesPerHour(settings.seconds))};
    if (!server.start(serverProgram(), serverArguments(database, settings.threads,
                                                       QStringList{QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")}
                                                           + codes)))
        return;
    fill(server.port(), settings);
    std::printf("honest clients beside attacks, SQLite, each beside the quiet run just before it: listings (100 "
                "clients), uploads (10), e-mail codes of newcomers (4 a second, each from a network of its own; "
                "%d codes an hour)\n", codesPerHour(settings.seconds));
    HonestLoad honest(server.port(), settings);
    Honest quiet;
    const auto calm = [&] {
        quiet = honest.run();
        char extra[64];
        std::snprintf(extra, sizeof extra, "   p99 %s (bound 10 ms)", quiet.listings.p99 <= 10 ? "ok" : "OVER");
        line("quiet: listings", quiet.listings, extra);
        line("       uploads", quiet.uploads);
        line("       newcomers' codes", quiet.codes);
    };
    const auto judged = [&](const char *name, const Honest &f, const std::string &more) {
        const auto ratio = [](const Figures &now, const Figures &then) {
            const double r = then.p99 > 0 ? now.p99 / then.p99 : 0;
            // Honest requests refused, or a quiet run with nothing served, is no pass.
            const char *verdict = now.failed > 0 || then.p99 <= 0 ? "FAILED" : r <= 2.0 ? "ok" : "OVER";
            char extra[96];
            std::snprintf(extra, sizeof extra, "   p99 %.2fx quiet (bound 2) %s", r, verdict);
            return std::string(extra);
        };
        std::printf(" %s%s\n", name, more.c_str());
        line("  listings", f.listings, ratio(f.listings, quiet.listings).c_str());
        line("  uploads", f.uploads, ratio(f.uploads, quiet.uploads).c_str());
        const std::string served = ratio(f.codes, quiet.codes) + "; served " + std::to_string(f.codes.statuses.count(200) ? f.codes.statuses.at(200) : 0)
            + " of " + std::to_string(std::accumulate(f.codes.statuses.begin(), f.codes.statuses.end(), qint64(0),
                                                      [](qint64 sum, const auto &item) { return sum + item.second; }));
        line("  newcomers' codes", f.codes, served.c_str());
    };
    const auto count = [](const Figures &f, int status) {
        return std::to_string(f.statuses.count(status) ? f.statuses.at(status) : 0);
    };

    if (wanted("idle")) {
        calm();
        Memory memory(server.pid());
        Crowd idle(server.port(), 5000, 10, {});
        const Honest f = honest.run([&] {
            idle.tick();
            memory.sample();
        });
        judged("beside 5,000 idle connections from 1,000 addresses", f,
               "; " + std::to_string(idle.open()) + " held" + memory.text());
    }
    if (wanted("slow")) {
        calm();
        Memory memory(server.pid());
        Crowd slow(server.port(), 2000, 11, "GET /v1/c/slow/batches HTTP/1.1\r\nHost: b\r\n");
        const Honest f = honest.run([&] {
            slow.tick();
            memory.sample();
        });
        judged("beside 2,000 slow heads", f, memory.text());
    }
    if (wanted("heads")) {
        // Heads of 60 KiB that never end: what they hold is bounded, and given back once they go.
        calm();
        Memory memory(server.pid());
        qint64 after = 0;
        Honest f;
        {
            Crowd heads(server.port(), 6000, 15, "GET /v1/c/slow/batches HTTP/1.1\r\nHost: b\r\nCookie: " + std::string(60 * 1024, 'c'));
            f = honest.run([&] {
                heads.tick();
                memory.sample();
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        after = residentKb(server.pid());
        char more[96];
        std::snprintf(more, sizeof more, "; %+.1f MB once they went", double(after - memory.before()) / 1024);
        judged("beside 6,000 heads of 60 KiB that never end", f, memory.text() + more);
    }
    if (wanted("bodies")) {
        // The largest blobs, sent at once but one byte short, from 24 addresses with new circles.
        calm();
        Memory memory(server.pid());
        std::vector<int> stalled;
        std::thread sender([&] {
            const std::string body(32 * 1024 * 1024 - 1, 'b');
            for (int i = 0; i < 24; ++i) {
                const int fd = connectFrom(strangerAddress(16, i), server.port());
                if (fd < 0)
                    continue;
                const std::string head = "PUT /v1/c/s" + randomHex(12) + "/blobs/big HTTP/1.1\r\nHost: b\r\nAuthorization: "
                                         "Bearer " + randomHex(16) + "\r\nContent-Length: " + std::to_string(body.size() + 1) + "\r\n\r\n";
                ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                ::send(fd, body.data(), body.size(), MSG_NOSIGNAL);
                stalled.push_back(fd);
            }
        });
        const Honest f = honest.run([&] { memory.sample(); });
        sender.join();
        for (const int fd : stalled)
            ::close(fd);
        judged("beside 24 blobs of 32 MiB that stop a byte short", f, memory.text());
    }
    if (wanted("codes")) {
        // From 250 addresses of 25 networks: each network is bounded, and a fifth of the hour's
        // codes is kept for newcomers.
        calm();
        Memory memory(server.pid());
        Load flood(server.port(), 250, [](int i) { return "127.12." + std::to_string(i / 10) + '.' + std::to_string(1 + i % 10); }, 2);
        Figures flooded;
        std::thread flooder([&] { flooded = flood.run(settings.seconds, codeRequest); });
        const Honest f = honest.run([&] { memory.sample(); });
        flooder.join();
        judged("beside a code flood from 250 addresses of 25 networks", f,
               "; codes sent to it " + count(flooded, 200) + ", refused " + count(flooded, 429) + memory.text());
    }
    if (wanted("circles")) {
        calm();
        Memory memory(server.pid());
        Load flood(server.port(), 250, [](int i) { return strangerAddress(13, i); }, 2);
        Figures flooded;
        std::thread flooder([&] { flooded = flood.run(settings.seconds, randomCircle); });
        const Honest f = honest.run([&] { memory.sample(); });
        flooder.join();
        judged("beside random-token circles from 250 addresses", f,
               "; circles opened " + count(flooded, 201) + ", refused "
                   + std::to_string(std::stoll(count(flooded, 429)) + std::stoll(count(flooded, 507))) + memory.text());
    }
    if (wanted("forwarded")) {
        // Through the trusted proxy, a client of its own in every request: the limiters hold
        // more than 100,000 clients before the honest ones are measured.
        const auto forwarded = [](int, quint64) {
            const quint32 n = QRandomGenerator::global()->generate();
            return "PUT /v1/c/f" + randomHex(12) + "/batches HTTP/1.1\r\nHost: b\r\nX-Forwarded-For: 10." + std::to_string(n >> 16 & 255)
                + '.' + std::to_string(n >> 8 & 255) + '.' + std::to_string(n & 255) + "\r\nAuthorization: Bearer " + randomHex(16)
                + "\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'f');
        };
        Load prefill(server.port(), 64, [](int) { return std::string("127.0.0.1"); }, 2);
        Figures filled;
        for (int round = 0; round < 20 && (filled.statuses.count(201) ? filled.statuses.at(201) : 0) < 110'000; ++round) {
            const Figures more = prefill.run(2, forwarded);
            filled.statuses[201] += more.statuses.count(201) ? more.statuses.at(201) : 0;
        }
        calm();
        Memory memory(server.pid());
        Load flood(server.port(), 64, [](int) { return std::string("127.0.0.1"); }, 2);
        Figures flooded;
        std::thread flooder([&] { flooded = flood.run(settings.seconds, forwarded); });
        const Honest f = honest.run([&] { memory.sample(); });
        flooder.join();
        char more[160];
        std::snprintf(more, sizeof more, "; %s circles opened before, %.0f a second beside", count(filled, 201).c_str(),
                      double(flooded.statuses.count(201) ? flooded.statuses.at(201) : 0) / settings.seconds);
        judged("beside new circles under a new forwarded client each", f, more + memory.text());
    }
    if (wanted("ipv6")) {
        calm();
        const std::string network = "2001:db8:" + randomHex(2) + ':' + randomHex(2) + "::";
        const auto fromOneNetwork = [network](int, quint64) {
            return "PUT /v1/c/v" + randomHex(12) + "/batches HTTP/1.1\r\nHost: b\r\nX-Forwarded-For: " + network + randomHex(2)
                + ':' + randomHex(2) + "\r\nAuthorization: Bearer " + randomHex(16) + "\r\nContent-Length: 64\r\n\r\n"
                + std::string(64, 'v');
        };
        Load flood(server.port(), 64, [](int) { return std::string("127.0.0.1"); }, 2);
        Figures flooded;
        std::thread flooder([&] { flooded = flood.run(settings.seconds, fromOneNetwork); });
        const Honest f = honest.run();
        flooder.join();
        judged("beside new circles from the addresses of one IPv6 /64", f,
               "; circles opened " + count(flooded, 201) + ", refused " + count(flooded, 429));
    }
    server.stop();

    if (wanted("storage")) {
        // Strangers fill the storage with new circles; the circles that held data for a week
        // (the bench's own, aged here) still take their uploads.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "UPDATE circles SET created_ms = created_ms - 8 * 86400000 WHERE id LIKE 'bench-circle-%'", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt *sum = nullptr;
        sqlite3_prepare_v2(db, "SELECT SUM(used_bytes) FROM circles", -1, &sum, nullptr);
        sqlite3_step(sum);
        const qint64 stored = sqlite3_column_int64(sum, 0);
        sqlite3_finalize(sum);
        sqlite3_close_v2(db);
        Process filled;
        if (filled.start(serverProgram(),
                         serverArguments(database, settings.threads,
                                         QStringList{QStringLiteral("--max-storage-bytes"), QString::number(stored + 64ll * 1024 * 1024)}
                                             + codes))) {
            HonestLoad owners(filled.port(), settings);
            // Bodies of 64 KiB, so what they leave of the room is less than one of them.
            const auto bigCircle = [](int, quint64) {
                static const std::string body(64 * 1024, 's');
                return "PUT /v1/c/s" + randomHex(12) + "/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer " + randomHex(16)
                    + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            };
            quiet = owners.run();
            line("quiet: uploads, 64 MiB of room", quiet.uploads);
            line("       newcomers' codes", quiet.codes);
            Memory memory(filled.pid());
            Load flood(filled.port(), 250, [](int i) { return strangerAddress(17, i); }, 2);
            Figures flooded;
            std::thread flooder([&] { flooded = flood.run(settings.seconds, bigCircle); });
            const Honest f = owners.run([&] { memory.sample(); });
            flooder.join();
            judged("beside strangers filling the storage with new circles", f,
                   "; their uploads of 64 KiB taken " + count(flooded, 201) + ", refused " + count(flooded, 507)
                       + "; the owners' uploads refused " + count(f.uploads, 507) + memory.text());
        }
    }

    if (wanted("cap")) {
        // Past the cap: strangers hold more idle connections than the server allows; new honest
        // connections still get in, one request each.
        Process capped;
        if (!capped.start(serverProgram(), serverArguments(database, settings.threads,
                                                           QStringList{QStringLiteral("--max-connections"), QStringLiteral("3000")}
                                                               + codes)))
            return;
        HonestLoad others(capped.port(), settings);
        quiet = others.run();
        line("quiet, capped at 3,000: listings", quiet.listings);
        Crowd crowd(capped.port(), 5000, 14, {});
        std::atomic<bool> running{true};
        std::atomic<qint64> served{0}, refused{0};
        std::thread fresh([&] {
            int n = 0;
            while (running) {
                std::string request = listing(n, 0);
                request.insert(request.size() - 2, "Connection: close\r\n");
                (once(honestAddress(n++ % 1000), capped.port(), request).first == 200 ? served : refused)++;
            }
        });
        Memory memory(capped.pid());
        const Honest f = others.run([&] {
            crowd.tick();
            memory.sample();
        });
        running = false;
        fresh.join();
        char more[160];
        std::snprintf(more, sizeof more, "; new connections served %lld, refused %lld; strangers closed %lld",
                      static_cast<long long>(served), static_cast<long long>(refused), static_cast<long long>(crowd.closed()));
        judged("5,000 idle past a cap of 3,000", f, more + memory.text());
    }

    // What docs/server-api.md gives as the bound at these options: 48 MB, 10 KiB a connection
    // (the cap as the server lowers it to the descriptors it may open), the request memory, an
    // answer being built on each thread and the body the writer stores (the largest blob each),
    // a transaction's bodies and the limits per client that strangers fill.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const qint64 connections = std::min<qint64>(50'000, qint64(files.rlim_cur) - 256);
    // The limits per client these attacks fill: new circles, and the code tries of clients and
    // of networks and the networks that asked.
    const qint64 limitsKb = 4 * 30 * 1024;
    const qint64 boundKb = 48 * 1024 + connections * 10 + 256 * 1024 + (settings.threads + 1) * 32 * 1024 + 4 * 1024
        + limitsKb;
    std::printf("the server's most resident memory beside these attacks: %.0f MB; the bound at its options, besides "
                "mapped database pages: %.0f MB %s\n",
                double(mostResidentKb) / 1024, double(boundKb) / 1024, mostResidentKb <= boundKb ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    // The ceilings run as processes of this program.
    if (argc >= 5 && std::string(argv[1]) == "--serve") {
        const std::string kind = argv[2];
        std::string fixed;
        if (kind == "fixed") {
            QFile file(QString::fromLocal8Bit(argv[3]));
            file.open(QIODevice::ReadOnly);
            fixed = file.readAll().toStdString();
        }
        CeilingServer server(std::max(1, std::atoi(argv[4])), fixed, kind == "sqlite" ? argv[3] : "");
        std::fprintf(stderr, "listening on 127.0.0.1:%u\n", unsigned(server.port()));
        std::fflush(stderr);
        server.run();
        return 0;
    }
    QCoreApplication app(argc, argv);
    // Each figure shows as it is measured, through a pipe too.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Settings settings;
    settings.threads = std::max(2, int(std::thread::hardware_concurrency()) / 3);
    bool postgres = true;
    QString only; // "sqlite", "postgres" or "attacks": one part alone
    QStringList attackNames; // of the attacks, these alone
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--seconds") && i + 1 < arguments.size())
            settings.seconds = std::clamp(arguments[++i].toDouble(), 1.0, 60.0);
        else if (arguments[i] == QLatin1String("--threads") && i + 1 < arguments.size())
            settings.threads = std::clamp(arguments[++i].toInt(), 1, 64);
        else if (arguments[i] == QLatin1String("--no-postgres"))
            postgres = false;
        else if (arguments[i] == QLatin1String("--only") && i + 1 < arguments.size())
            only = arguments[++i];
        else if (arguments[i] == QLatin1String("--attack") && i + 1 < arguments.size())
            attackNames << arguments[++i];
    }
    settings.loadThreads = std::max(2, settings.threads);

    // Thousands of connections need more descriptors than the usual soft limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::printf("bench_relay on 127.0.0.1; load now: ");
    std::fflush(stdout);
    QProcess::execute(QStringLiteral("uptime"), {});

    if (only.isEmpty() || only == QLatin1String("sqlite")) {
        QTemporaryDir dir;
        throughput(dir.filePath(QStringLiteral("relay.sqlite")), settings, {});
    }
    if (postgres && (only.isEmpty() || only == QLatin1String("postgres"))) {
        QString url = qEnvironmentVariable("ONDRAVA_BENCH_RELAY_DATABASE");
        PrivatePostgres cluster;
        if (url.isEmpty() && cluster.start())
            url = cluster.url();
        if (url.startsWith(QLatin1String("postgres"))) {
            const QString pgbench = QStandardPaths::findExecutable(QStringLiteral("pgbench"),
                                                                   {QStringLiteral("/usr/lib/postgresql/15/bin")});
            throughput(url, settings, pgbench.isEmpty() ? cluster.pgbench() : pgbench);
            nodes(url, settings);
        } else {
            std::printf("PostgreSQL: not installed and ONDRAVA_BENCH_RELAY_DATABASE not set; skipped\n");
        }
    }
    if (only.isEmpty() || only == QLatin1String("attacks"))
        attacks(settings, attackNames);
    return 0;
}
