// Clients reading the account and listing its link requests against running ondrava-server
// processes: one over SQLite, and two over one PostgreSQL database when
// ONDRAVA_BENCH_POSTGRES names one. Prints the latency percentiles of each.
//
//   bench_cloud [seconds (30)] [clients (20)]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using json = nlohmann::json;

namespace {

struct Node
{
    std::unique_ptr<QProcess> process;
    quint16 port = 0;
};

Node startNode(const QString &database, const QString &mailFolder)
{
    Node node;
    node.process = std::make_unique<QProcess>();
    node.process->setProcessChannelMode(QProcess::SeparateChannels);
    node.process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
                         QStringLiteral("--mail-folder"), mailFolder, QStringLiteral("--quiet")});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    while (waited.elapsed() < 10000) {
        node.process->waitForReadyRead(200);
        said += node.process->readAllStandardError();
        const auto match = listening.match(QString::fromUtf8(said));
        if (match.hasMatch()) {
            node.port = quint16(match.captured(1).toUInt());
            break;
        }
    }
    if (!node.port)
        std::fprintf(stderr, "ondrava-server did not start: %s\n", said.constData());
    return node;
}

json post(QNetworkAccessManager &network, quint16 port, const QString &path, const json &body, const QString &token = {})
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return json::parse(reply->readAll().toStdString(), nullptr, false);
}

// An account with three open link requests; returns its session token.
QString makeAccount(quint16 port, const QString &mailFolder)
{
    QNetworkAccessManager network;
    const QString email = QStringLiteral("bench.%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    post(network, port, QStringLiteral("/v1/account/code"), json{{"email", email.toStdString()}, {"purpose", "register"}});
    QString code;
    for (const auto &info : QDir(mailFolder).entryInfoList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(email))
            code = QRegularExpression(QStringLiteral("\\b([0-9]{6})\\b")).match(text.section(QStringLiteral("\r\n\r\n"), 1)).captured(1);
    }
    const auto key = [](int n, char c) {
        return QByteArray(n, c).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    };
    const json session = post(network, port, QStringLiteral("/v1/account/register"),
                              json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"salt", key(16, 's')},
                                   {"ops", 3}, {"mem", 67108864}, {"authKey", key(32, 'k')}, {"device", "bench"}});
    if (!session.is_object() || !session.contains("token")) {
        std::fprintf(stderr, "registration failed\n");
        return {};
    }
    const QString token = QString::fromStdString(session["token"].get<std::string>());
    for (int i = 0; i < 3; ++i)
        post(network, port, QStringLiteral("/v1/account/links"),
             json{{"epk", key(32, char('a' + i))}, {"name", "设备"}, {"platform", "linux"}}, token);
    return token;
}

// One keep-alive connection that alternates the two reads and records each latency.
class Client : public QObject
{
public:
    Client(quint16 port, QByteArray token, std::vector<double> *latencies)
        : m_token(std::move(token))
        , m_latencies(latencies)
    {
        connect(&m_socket, &QTcpSocket::connected, this, &Client::next);
        connect(&m_socket, &QTcpSocket::readyRead, this, &Client::read);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void stop() { m_stopped = true; }
    int failures = 0;

private:
    void next()
    {
        if (m_stopped)
            return;
        const QByteArray path = (m_count++ % 2) ? "/v1/account/links" : "/v1/account";
        m_buffer.clear();
        m_timer.start();
        m_socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token + "\r\n\r\n");
    }
    void read()
    {
        m_buffer += m_socket.readAll();
        const qsizetype head = m_buffer.indexOf("\r\n\r\n");
        if (head < 0)
            return;
        const auto length = QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)"))
                                .match(QString::fromLatin1(m_buffer.left(head)))
                                .captured(1)
                                .toLongLong();
        if (m_buffer.size() < head + 4 + length)
            return;
        if (!m_buffer.startsWith("HTTP/1.1 200"))
            ++failures;
        m_latencies->push_back(m_timer.nsecsElapsed() / 1e6);
        next();
    }

    QTcpSocket m_socket;
    QByteArray m_token;
    std::vector<double> *m_latencies;
    QByteArray m_buffer;
    QElapsedTimer m_timer;
    qint64 m_count = 0;
    bool m_stopped = false;
};

void measure(const char *label, const QList<quint16> &ports, const QString &token, int seconds, int clients)
{
    std::vector<double> latencies;
    std::vector<std::unique_ptr<Client>> running;
    for (int i = 0; i < clients; ++i)
        running.push_back(std::make_unique<Client>(ports.at(i % ports.size()), token.toUtf8(), &latencies));
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    int failures = 0;
    for (auto &client : running) {
        client->stop();
        failures += client->failures;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies.empty() ? 0.0 : latencies[size_t(q * double(latencies.size() - 1))]; };
    std::printf("%s: %d clients, %d s: %zu requests (%.0f/s), %d failed; p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", label,
                clients, seconds, latencies.size(), double(latencies.size()) / seconds, failures, at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int clients = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    QTemporaryDir dir;
    const QString mail = dir.filePath(QStringLiteral("mail"));

    {
        Node node = startNode(dir.filePath(QStringLiteral("relay.sqlite")), mail);
        if (!node.port)
            return 1;
        const QString token = makeAccount(node.port, mail);
        if (token.isEmpty())
            return 1;
        measure("SQLite, one server", {node.port}, token, seconds, clients);
        node.process->terminate();
        node.process->waitForFinished(5000);
    }

    const QString postgres = qEnvironmentVariable("ONDRAVA_BENCH_POSTGRES");
    if (postgres.isEmpty()) {
        std::printf("PostgreSQL: skipped (set ONDRAVA_BENCH_POSTGRES to a postgresql:// URL)\n");
        return 0;
    }
    Node first = startNode(postgres, mail);
    Node second = startNode(postgres, mail);
    if (!first.port || !second.port)
        return 1;
    const QString token = makeAccount(first.port, mail);
    if (token.isEmpty())
        return 1;
    measure("PostgreSQL, two servers", {first.port, second.port}, token, seconds, clients);
    for (Node *node : {&first, &second}) {
        node->process->terminate();
        node->process->waitForFinished(5000);
    }
    return 0;
}
