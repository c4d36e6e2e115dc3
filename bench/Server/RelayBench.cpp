// The relay under load on 127.0.0.1: listings and uploads per second from 100 concurrent
// keep-alive clients against an ondrava-server process over SQLite, beside the same
// statements run through Qt SQL directly; then the listings again while hostile clients
// hold 1,000 idle connections, send 10 slow bodies and try to slip bodies past the limits.
// Prints rates, p50/p99 latencies, the p99 under attack against the one without, and the
// server's memory growth. Every loop is bounded in time and count.
//
//   bench_relay [seconds per phase (4)] [clients (100)]
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace {

constexpr int circles = 20;
constexpr int batchesPerCircle = 100;
constexpr qint64 maxRequestsPerPhase = 2'000'000;

QByteArray tokenOf(int circle)
{
    return "bench-token-" + QByteArray::number(circle);
}

QByteArray circleName(int circle)
{
    return "bench-circle-" + QByteArray::number(circle);
}

struct Figures
{
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    qint64 failures = 0;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Runs the event loop for `ms`, or until `each` says to stop.
void spin(int ms, const std::function<bool()> &each = {})
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (each && each())
            return;
        // Not a busy loop: the core is the server's.
        QThread::msleep(2);
    }
}

// Keep-alive clients on threads of their own, each on a blocking socket: the load
// generator must not be what is measured.
class Load
{
public:
    Load(quint16 port, int clients)
        : m_wanted(clients)
    {
        for (int i = 0; i < clients; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // No answer in 10 s counts as a failure, so every thread ends.
            timeval limit{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(fd);
                continue;
            }
            m_fds.push_back(fd);
        }
    }
    ~Load()
    {
        for (int fd : m_fds)
            ::close(fd);
    }

    // Every client sends what `request(i)` makes, again and again, for `seconds`; `beside`
    // runs meanwhile on this thread (true: stop early).
    Figures run(int seconds, const std::function<QByteArray(int)> &request, const std::function<bool()> &beside = {})
    {
        std::atomic<bool> running{true};
        std::vector<std::vector<double>> latencies(m_fds.size());
        std::vector<qint64> failures(m_fds.size(), 0);
        std::vector<std::thread> threads;
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < m_fds.size(); ++i) {
            const QByteArray sent = request(int(i));
            threads.emplace_back([&, i, sent] {
                latencies[i].reserve(1 << 16);
                std::string buffer;
                char chunk[65536];
                while (running && qint64(latencies[i].size()) < maxRequestsPerPhase / qint64(m_fds.size())) {
                    QElapsedTimer one;
                    one.start();
                    if (::send(m_fds[i], sent.constData(), size_t(sent.size()), MSG_NOSIGNAL) != sent.size()) {
                        ++failures[i];
                        return;
                    }
                    size_t total = 0;
                    for (;;) {
                        const size_t end = buffer.find("\r\n\r\n");
                        if (end != std::string::npos && !total) {
                            const size_t at = buffer.find("Content-Length: ");
                            total = end + 4 + (at < end ? std::stoul(buffer.substr(at + 16)) : 0);
                        }
                        if (total && buffer.size() >= total)
                            break;
                        const ssize_t got = ::recv(m_fds[i], chunk, sizeof chunk, 0);
                        if (got <= 0) {
                            ++failures[i];
                            return;
                        }
                        buffer.append(chunk, size_t(got));
                    }
                    if (buffer.compare(0, 10, "HTTP/1.1 2") == 0)
                        latencies[i].push_back(double(one.nsecsElapsed()) / 1e6);
                    else
                        ++failures[i];
                    buffer.erase(0, total);
                }
            });
        }
        spin(seconds * 1000, beside);
        running = false;
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        for (auto &thread : threads)
            thread.join();
        std::vector<double> all;
        Figures out;
        for (size_t i = 0; i < m_fds.size(); ++i) {
            all.insert(all.end(), latencies[i].begin(), latencies[i].end());
            out.failures += failures[i];
        }
        out.failures += m_wanted - qint64(m_fds.size()); // connections that never opened
        out.perSecond = double(all.size()) / elapsed;
        out.p50 = percentile(all, 0.50);
        out.p99 = percentile(all, 0.99);
        return out;
    }

private:
    qint64 m_wanted;
    std::vector<int> m_fds;
};

QByteArray listing(int client)
{
    const int circle = client % circles;
    return "GET /v1/c/" + circleName(circle) + "/batches?limit=100 HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer "
        + tokenOf(circle) + "\r\n\r\n";
}

QByteArray upload(int client)
{
    static const QByteArray body(1024, 'u');
    const int circle = client % circles;
    return "PUT /v1/c/" + circleName(circle) + "/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer "
        + tokenOf(circle) + "\r\nContent-Length: 1024\r\n\r\n" + body;
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// The statements the relay runs for a listing and an upload, through Qt SQL on one
// connection of this process.
struct Direct
{
    double listings = 0;
    double uploads = 0;
};

Direct direct(const QString &file, int seconds)
{
    Direct out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return out;
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        QSqlQuery token(db), list(db), begin(db), commit(db), circle(db), usage(db), charge(db), step(db), insert(db);
        token.prepare(QStringLiteral("SELECT token_hash FROM circles WHERE id = ?"));
        list.setForwardOnly(true);
        list.prepare(QStringLiteral("SELECT id, size FROM batches WHERE circle = ? AND id > ? ORDER BY id LIMIT ?"));
        circle.prepare(QStringLiteral("SELECT last_ms, seq FROM circles WHERE id = ?"));
        usage.prepare(QStringLiteral("SELECT used_bytes, batch_count FROM circles WHERE id = ?"));
        charge.prepare(QStringLiteral("UPDATE circles SET used_bytes = ?, batch_count = ? WHERE id = ?"));
        step.prepare(QStringLiteral("UPDATE circles SET last_ms = ?, seq = ? WHERE id = ?"));
        insert.prepare(QStringLiteral("INSERT INTO batches(circle, id, size, data) VALUES(?, ?, ?, ?)"));
        QElapsedTimer timer;
        timer.start();
        qint64 count = 0;
        while (timer.elapsed() < seconds * 1000 && count < maxRequestsPerPhase) {
            const QString name = QString::fromLatin1(circleName(int(count % circles)));
            token.addBindValue(name);
            token.exec();
            token.next();
            list.addBindValue(name);
            list.addBindValue(QString());
            list.addBindValue(101);
            list.exec();
            while (list.next()) {
                list.value(0).toString();
                list.value(1).toLongLong();
            }
            // Finished like the server's, so no read snapshot outlives the listing.
            token.finish();
            list.finish();
            ++count;
        }
        out.listings = double(count) / (double(timer.nsecsElapsed()) / 1e9);
        const QByteArray data(1024, 'd');
        timer.restart();
        count = 0;
        while (timer.elapsed() < seconds * 1000 && count < maxRequestsPerPhase) {
            const QString name = QString::fromLatin1(circleName(int(count % circles)));
            begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
            token.addBindValue(name);
            token.exec();
            token.next();
            circle.addBindValue(name);
            circle.exec();
            circle.next();
            const qint64 seq = circle.value(1).toLongLong() + 1;
            usage.addBindValue(name);
            usage.exec();
            usage.next();
            charge.addBindValue(usage.value(0).toLongLong() + data.size());
            charge.addBindValue(usage.value(1).toLongLong() + 1);
            charge.addBindValue(name);
            const qint64 lastMs = circle.value(0).toLongLong();
            token.finish();
            circle.finish();
            usage.finish();
            charge.exec();
            step.addBindValue(lastMs + 1);
            step.addBindValue(seq);
            step.addBindValue(name);
            step.exec();
            insert.addBindValue(name);
            insert.addBindValue(QString::asprintf("%015lld-%08llx", 900000000000000LL + static_cast<long long>(count),
                                                  static_cast<unsigned long long>(seq)));
            insert.addBindValue(qint64(data.size()));
            insert.addBindValue(data);
            if (!insert.exec())
                std::fprintf(stderr, "direct insert: %s\n", qPrintable(insert.lastError().text()));
            commit.exec(QStringLiteral("COMMIT"));
            ++count;
        }
        out.uploads = double(count) / (double(timer.nsecsElapsed()) / 1e9);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return out;
}

void print(const char *name, const Figures &f)
{
    std::printf("%-34s %9.0f /s   p50 %6.2f ms   p99 %6.2f ms   failed %lld\n", name, f.perSecond, f.p50, f.p99,
                static_cast<long long>(f.failures));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::clamp(atoi(argv[1]), 1, 60) : 4;
    const int clients = argc > 2 ? std::clamp(atoi(argv[2]), 1, 500) : 100;

    // A thousand idle connections need more descriptors than the usual soft limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const int idleWanted = 1000;
    const int idleCount = int(std::min<rlim_t>(idleWanted, files.rlim_cur > 400 ? files.rlim_cur - 300 : 0));

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("relay.sqlite"));
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // The clients of the load share one address: the cap per address is raised for them,
    // the total stays the default.
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
                  QStringLiteral("--quiet"), QStringLiteral("--max-connections-per-client"),
                  QString::number(clients + 100)});
    QByteArray said;
    quint16 port = 0;
    QElapsedTimer waited;
    waited.start();
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    while (!port && waited.elapsed() < 15000) {
        server.waitForReadyRead(100);
        said += server.readAllStandardError();
        const auto match = listening.match(QString::fromUtf8(said));
        if (match.hasMatch())
            port = quint16(match.captured(1).toUInt());
    }
    if (!port) {
        std::fprintf(stderr, "ondrava-server did not start: %s\n", said.constData());
        return 1;
    }
    const qint64 pid = server.processId();

    // Circles with batches to list.
    {
        Load fill(port, circles);
        QElapsedTimer filling;
        filling.start();
        fill.run(60, upload, [&filling] {
            // About a hundred batches a circle at the usual rates; bounded by the minute anyway.
            return filling.elapsed() > 3000;
        });
    }
    std::printf("relay on 127.0.0.1, SQLite (WAL, synchronous=NORMAL), %d clients, %d s a phase\n", clients, seconds);

    Load honest(port, clients);
    const Figures lists = honest.run(seconds, listing);
    print("listings (up to 100 batches each)", lists);
    const Figures uploads = honest.run(seconds, upload);
    print("uploads (1 KiB)", uploads);

    // The same file the server has open: its WAL holds what a copy of the file alone would miss.
    const Direct sql = direct(database, seconds);
    std::printf("%-34s %9.0f /s   server/direct %.2f\n", "listings through Qt SQL directly", sql.listings,
                sql.listings > 0 ? lists.perSecond / sql.listings : 0.0);
    std::printf("%-34s %9.0f /s   server/direct %.2f\n", "uploads through Qt SQL directly", sql.uploads,
                sql.uploads > 0 ? uploads.perSecond / sql.uploads : 0.0);

    // The attacks, beside the same listings.
    const qint64 rssBefore = residentKb(pid);
    qint64 rssPeak = rssBefore;
    std::list<QTcpSocket> idle, slow;
    for (int i = 0; i < idleCount; ++i) {
        idle.emplace_back();
        idle.back().connectToHost(QHostAddress::LocalHost, port);
    }
    for (int i = 0; i < 10; ++i) {
        slow.emplace_back();
        slow.back().connectToHost(QHostAddress::LocalHost, port);
        slow.back().write("PUT /v1/c/slow-" + QByteArray::number(i) + "/batches HTTP/1.1\r\nHost: b\r\n"
                          "Authorization: Bearer slow\r\nContent-Length: 16777215\r\n\r\n");
    }
    QByteArray smuggled;
    for (int i = 0; i < 1000; ++i)
        smuggled += "0123456789abcdef\r\n\r\n";
    const QByteArray bypasses[] = {
        "PUT /v1/c/bypass/batches HTTP/1.1\nHost: b\nAuthorization: Bearer x\nContent-Length: 0\n\n" + smuggled,
        "PUT /v1/c/bypass/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer x\r\nContent-Length: 0\r\n\r\n"
            + smuggled,
        "PUT /v1/c/bypass/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer x\r\nContent-Length: 5\r\n"
        "Content-Length: 99999999\r\n\r\n" + smuggled,
        // A bound circle's body under another token: refused on the head.
        "PUT /v1/c/" + circleName(0) + "/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer wrong\r\n"
            "Content-Length: 16000000\r\n\r\n" + QByteArray(64 * 1024, 'w'),
    };
    std::list<QTcpSocket> attempts;
    qint64 bypassCount = 0;
    QElapsedTimer slowTick;
    slowTick.start();
    spin(200); // the idle connections are accepted (or turned away) before the load starts
    const Figures attacked = honest.run(seconds, listing, [&] {
        rssPeak = std::max(rssPeak, residentKb(pid));
        // A kilobyte a tenth of a second on each slow body.
        if (slowTick.elapsed() >= 100) {
            slowTick.restart();
            for (auto &socket : slow)
                socket.write(QByteArray(1024, 's'));
        }
        // A bypass attempt each round, at most 2,000, on at most 50 connections at a time.
        if (bypassCount < 2000) {
            if (attempts.size() >= 50)
                attempts.pop_front();
            attempts.emplace_back();
            attempts.back().connectToHost(QHostAddress::LocalHost, port);
            attempts.back().write(bypasses[bypassCount % std::size(bypasses)]);
            ++bypassCount;
        }
        return false;
    });
    int idleOpen = 0, idleRefused = 0;
    for (auto &socket : idle) {
        if (socket.readAll().startsWith("HTTP/1.1 503"))
            ++idleRefused;
        else if (socket.state() == QAbstractSocket::ConnectedState)
            ++idleOpen;
    }
    print("listings beside the attacks", attacked);
    std::printf("attacks: %d idle connections (%d still held open, %d turned away with 503), 10 slow bodies, %lld "
                "bypass attempts\n",
                idleCount, idleOpen, idleRefused, static_cast<long long>(bypassCount));
    const double ratio = lists.p99 > 0 ? attacked.p99 / lists.p99 : 0;
    const double grownMb = double(rssPeak - rssBefore) / 1024.0;
    std::printf("p99 under attack / without: %.2f (bound 2.00) %s\n", ratio, ratio <= 2.0 ? "ok" : "OVER");
    std::printf("server memory: %.1f MB before, +%.1f MB at the peak (bound +50 MB) %s\n", double(rssBefore) / 1024.0,
                grownMb, grownMb <= 50 ? "ok" : "OVER");

    // Nothing slipped past: the bypass circle holds no batch.
    idle.clear();
    slow.clear();
    attempts.clear();
    spin(500);
    QTcpSocket check;
    check.connectToHost(QHostAddress::LocalHost, port);
    check.waitForConnected(5000);
    check.write("GET /v1/c/bypass/batches HTTP/1.1\r\nHost: b\r\nAuthorization: Bearer x\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (check.waitForReadyRead(3000))
        answer += check.readAll();
    std::printf("bypass circle after the attacks: %s\n", answer.left(answer.indexOf("\r\n")).constData());

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
