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
#include <QTimer>
#include <QVariant>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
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

// One keep-alive client: sends the next request as soon as the answer is whole.
class Client : public QObject
{
public:
    using Next = std::function<QByteArray()>;
    Client(quint16 port, Next next, std::vector<double> *latencies, qint64 *failures)
        : m_next(std::move(next))
        , m_latencies(latencies)
        , m_failures(failures)
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, &Client::read);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }
    void start()
    {
        m_running = true;
        send();
    }
    void stop() { m_running = false; }
    bool idle() const { return !m_waiting; }

private:
    void send()
    {
        if (!m_running || m_socket.state() != QAbstractSocket::ConnectedState)
            return;
        m_waiting = true;
        m_sent.start();
        m_socket.write(m_next());
    }
    void read()
    {
        m_buffer += m_socket.readAll();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            static const QRegularExpression length(QStringLiteral("(?i)content-length: *(\\d+)"));
            const auto match = length.match(QString::fromLatin1(m_buffer.left(end)));
            const qsizetype total = end + 4 + (match.hasMatch() ? match.captured(1).toLongLong() : 0);
            if (m_buffer.size() < total)
                return;
            const bool ok = m_buffer.startsWith("HTTP/1.1 2");
            m_buffer.remove(0, total);
            m_waiting = false;
            if (ok)
                m_latencies->push_back(double(m_sent.nsecsElapsed()) / 1e6);
            else
                ++*m_failures;
            if (qint64(m_latencies->size()) + *m_failures < maxRequestsPerPhase)
                send();
        }
    }

    QTcpSocket m_socket;
    Next m_next;
    std::vector<double> *m_latencies;
    qint64 *m_failures;
    QElapsedTimer m_sent;
    QByteArray m_buffer;
    bool m_running = false;
    bool m_waiting = false;
};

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
    }
}

// `clients` clients sending what `request(i)` makes for `seconds`.
Figures load(quint16 port, int clients, int seconds, const std::function<QByteArray(int)> &request,
             const std::function<bool()> &beside = {})
{
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    qint64 failures = 0;
    std::list<Client> pool;
    for (int i = 0; i < clients; ++i)
        pool.emplace_back(port, [request, i] { return request(i); }, &latencies, &failures);
    QElapsedTimer timer;
    timer.start();
    for (auto &client : pool)
        client.start();
    spin(seconds * 1000, beside);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    for (auto &client : pool)
        client.stop();
    // Let the answers in flight arrive (bounded).
    spin(2000, {});
    Figures out;
    out.perSecond = double(latencies.size()) / elapsed;
    out.p50 = percentile(latencies, 0.50);
    out.p99 = percentile(latencies, 0.99);
    out.failures = failures;
    return out;
}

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
            charge.exec();
            step.addBindValue(circle.value(0).toLongLong() + 1);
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
        int made = 0;
        const Figures filled = load(port, circles, 60, [&made](int client) {
            ++made;
            return upload(client);
        }, [&made] { return made >= circles * batchesPerCircle; });
        (void)filled;
    }
    std::printf("relay on 127.0.0.1, SQLite (WAL, synchronous=NORMAL), %d clients, %d s a phase\n", clients, seconds);

    const Figures lists = load(port, clients, seconds, listing);
    print("listings (100 batches each)", lists);
    const Figures uploads = load(port, clients, seconds, upload);
    print("uploads (1 KiB)", uploads);

    QFile::copy(database, dir.filePath(QStringLiteral("direct.sqlite")));
    const Direct sql = direct(dir.filePath(QStringLiteral("direct.sqlite")), seconds);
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
    const Figures attacked = load(port, clients, seconds, listing, [&] {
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
