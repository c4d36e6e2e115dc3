#include "CloudServer.h"
#include "RelayServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

// Idle connections are cheap; file descriptors are what runs out first. The soft limit is
// raised to the hard one, and the cap kept below it.
int connectionsWithinDescriptors(int wanted, bool asked)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return wanted;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    // Room for the databases, the mail and the listener itself.
    const rlim_t spare = 256;
    const rlim_t usable = files.rlim_cur > spare * 2 ? files.rlim_cur - spare : files.rlim_cur / 2;
    if (rlim_t(wanted) <= usable)
        return wanted;
    if (asked)
        qWarning("--max-connections lowered to %llu: the process may open only %llu files",
             static_cast<unsigned long long>(usable), static_cast<unsigned long long>(files.rlim_cur));
    return int(usable);
}

QString when(qint64 ms)
{
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                  : QStringLiteral("-");
}

// The operator's commands: every circle by size or age, or one removed with all it holds.
// They work on a relay database that is there: a mistyped path makes none.
int administer(const QString &database, const QString &order, const QString &remove)
{
    if (!SqlConnection::isPostgresUrl(database) && !QFileInfo(database).isFile()) {
        qCritical("ondrava-server: no relay database at %s", qPrintable(database));
        return 1;
    }
    QString error;
    std::unique_ptr<RelayStore> store =
        RelayStore::open(database, [] { return QDateTime::currentMSecsSinceEpoch(); }, &error);
    if (!store) {
        qCritical("ondrava-server: %s", qPrintable(error));
        return 1;
    }
    // Nor does it add the relay's tables to a database of something else.
    {
        SqlStatement &version = store->connection().statement("SELECT version FROM schema_version");
        const bool relay = version.run() && version.next();
        version.reset();
        if (!relay) {
            qCritical("ondrava-server: %s is no relay database", qPrintable(database));
            return 1;
        }
    }
    if (!store->migrate(&error)) {
        qCritical("ondrava-server: %s", qPrintable(error));
        return 1;
    }
    QTextStream out(stdout);
    if (!remove.isEmpty()) {
        qint64 freed = 0;
        switch (store->removeCircle(remove.toStdString(), &freed)) {
        case RelayStore::Result::ok:
            out << "deleted circle " << remove << " (" << freed << " bytes)\n";
            return 0;
        case RelayStore::Result::notFound:
            qCritical("ondrava-server: no circle %s", qPrintable(remove));
            return 1;
        default:
            qCritical("ondrava-server: %s", qPrintable(store->errorString()));
            return 1;
        }
    }
    QList<RelayStore::Circle> circles;
    const RelayStore::CircleOrder by = order == QLatin1String("age") ? RelayStore::CircleOrder::age
        : order == QLatin1String("growth")                            ? RelayStore::CircleOrder::growth
                                                                      : RelayStore::CircleOrder::size;
    if (store->circles(by, &circles) != RelayStore::Result::ok) {
        qCritical("ondrava-server: %s", qPrintable(store->errorString()));
        return 1;
    }
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("circle"), -40)
               .arg(QStringLiteral("bytes"), 14)
               .arg(QStringLiteral("bytes a day"), 14)
               .arg(QStringLiteral("days written"), 12)
               .arg(QStringLiteral("batches"), 9)
               .arg(QStringLiteral("created (UTC)"), 20)
               .arg(QStringLiteral("last upload (UTC)"), 20);
    for (const auto &circle : circles)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(circle.id, -40)
                   .arg(circle.bytes, 14)
                   .arg(circle.bytesPerDay, 14)
                   .arg(circle.daysWritten, 12)
                   .arg(circle.batches, 9)
                   .arg(when(circle.createdMs), 20)
                   .arg(when(circle.lastWriteMs), 20);
    out << circles.size() << " circles\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any connection: SQLite's allocator keeps no statistics, which would take one
    // process-wide lock per allocation on every request thread.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ondrava-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ondrava's sync relay."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on (127.0.0.1)."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (8787)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("SQLite file, or postgresql://user:password@host:port/name for PostgreSQL."),
        QStringLiteral("url"));
    const QCommandLineOption maxBatch(QStringLiteral("max-batch-bytes"), QStringLiteral("Largest batch (16 MiB)."),
                                      QStringLiteral("bytes"), QString::number(16 * 1024 * 1024));
    const QCommandLineOption maxBlob(QStringLiteral("max-blob-bytes"), QStringLiteral("Largest blob (32 MiB)."),
                                     QStringLiteral("bytes"), QString::number(32 * 1024 * 1024));
    const QCommandLineOption maxList(QStringLiteral("max-list"), QStringLiteral("Most batches per listing (1000)."),
                                     QStringLiteral("count"), QStringLiteral("1000"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate chain for HTTPS."),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key for HTTPS."),
                                 QStringLiteral("file"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Log no requests."));
    const QCommandLineOption holidays(QStringLiteral("holidays-file"),
                                      QStringLiteral("Holiday table served as /holidays.json."), QStringLiteral("file"));
    const QCommandLineOption mailFolder(QStringLiteral("mail-folder"),
                             QStringLiteral("Folder the account's e-mails are written to while no --sendmail is "
                                            "given (next to the database)."),
                             QStringLiteral("folder"));
    const QCommandLineOption sendmail(QStringLiteral("sendmail"),
                           QStringLiteral("Command that sends an e-mail read from its input to the address appended "
                                          "to it, e.g. \"/usr/sbin/sendmail -i\"."),
                           QStringLiteral("command"));
    const QCommandLineOption mailFrom(QStringLiteral("mail-from"), QStringLiteral("Sender of the account's e-mails."),
                           QStringLiteral("address"), QStringLiteral("Ondrava <no-reply@localhost>"));
    parser.addOptions({address, port, database, maxBatch, maxBlob, maxList, cert, key, quiet, holidays, mailFolder,
                       sendmail, mailFrom});
    const HttpLimits httpDefaults;
    const RelayStore::Quota quotaDefaults;
    const auto number = [](qint64 value) { return QString::number(value); };
    const QCommandLineOption trustedProxy(
        QStringLiteral("trusted-proxy"),
        QStringLiteral("Address of a reverse proxy whose X-Forwarded-For names the client (repeatable); "
                       "from any other peer the header is ignored."),
        QStringLiteral("address"));
    const QCommandLineOption quotaBytes(QStringLiteral("circle-quota-bytes"),
                                       QStringLiteral("Most bytes of batches and blobs per circle (2 GiB)."),
                                       QStringLiteral("bytes"), number(quotaDefaults.bytes));
    const QCommandLineOption quotaBatches(QStringLiteral("circle-quota-batches"),
                                          QStringLiteral("Most batches per circle (200000)."), QStringLiteral("count"),
                                          number(quotaDefaults.batches));
    const QCommandLineOption headerTimeout(QStringLiteral("header-timeout"),
                                           QStringLiteral("Seconds a request's head may take (10)."),
                                           QStringLiteral("seconds"), number(httpDefaults.headerTimeoutMs / 1000));
    const QCommandLineOption idleTimeout(QStringLiteral("idle-timeout"),
                                         QStringLiteral("Seconds an idle connection is kept (30)."),
                                         QStringLiteral("seconds"), number(httpDefaults.idleTimeoutMs / 1000));
    const QCommandLineOption bodyTimeout(QStringLiteral("body-timeout"),
                                         QStringLiteral("Seconds a body may take before --min-body-rate applies (20)."),
                                         QStringLiteral("seconds"), number(httpDefaults.bodyTimeoutMs / 1000));
    const QCommandLineOption minBodyRate(QStringLiteral("min-body-rate"),
                                         QStringLiteral("Least bytes per second a body must average after that "
                                                        "(16384)."),
                                         QStringLiteral("bytes"), number(httpDefaults.minBodyBytesPerSecond));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"),
                                            QStringLiteral("Most open connections (50000); near it the longest idle "
                                                           "are closed first."),
                                            QStringLiteral("count"), number(httpDefaults.maxConnections));
    const QCommandLineOption maxClientConnections(
        QStringLiteral("max-connections-per-client"),
        QStringLiteral("Most open connections from one address (64); more get 503."), QStringLiteral("count"),
        number(httpDefaults.maxConnectionsPerClient));
    const QCommandLineOption requestMemory(
        QStringLiteral("max-request-memory"),
        QStringLiteral("Most bytes all connections together hold in memory beyond a read's buffer each (256 MiB): "
                       "heads still coming a quarter of it, bodies and answers the rest; past it new ones get 503."),
        QStringLiteral("bytes"), number(httpDefaults.maxRequestMemory));
    const QCommandLineOption spoolBytes(
        QStringLiteral("spool-body-bytes"),
        QStringLiteral("Uploads larger than this are written to an unnamed file beside the SQLite database (for "
                       "PostgreSQL in the temporary folder) as they arrive, not held in memory (262144)."),
        QStringLiteral("bytes"), number(httpDefaults.spoolBodyBytes));
    const QCommandLineOption maxSpooled(
        QStringLiteral("max-spooled-bytes"),
        QStringLiteral("Most bytes such files hold together (4 GiB); past it new large uploads get 503."),
        QStringLiteral("bytes"), number(httpDefaults.maxSpooledBytes));
    const QCommandLineOption ipv6Prefix(
        QStringLiteral("ipv6-client-prefix"),
        QStringLiteral("Bits of an IPv6 address that name one client for the limits per client (64: a /64 counts "
                       "as one client; 128: every address); an IPv4 client is its address."),
        QStringLiteral("bits"), number(httpDefaults.ipv6ClientPrefix));
    const QCommandLineOption codeKeyFile(
        QStringLiteral("code-key-file"),
        QStringLiteral("File holding the secret that e-mail codes are stored under (HMAC-SHA-256); made with a random "
                       "key when missing (default: code.key beside the SQLite file, or in the data folder)."),
        QStringLiteral("file"));
    const RelayServer::Options relayDefaults;
    const CloudServer::Options cloudDefaults;
    const QCommandLineOption threads(QStringLiteral("threads"),
                                     QStringLiteral("Threads that answer requests (0: one per core)."),
                                     QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption maxStorage(
        QStringLiteral("max-storage-bytes"),
        QStringLiteral("Most bytes all circles together may hold (100 GiB); past it uploads get 507."),
        QStringLiteral("bytes"), number(relayDefaults.maxStorageBytes));
    const QCommandLineOption newCircles(
        QStringLiteral("new-circles-per-client"),
        QStringLiteral("New circles one client address may open in an hour (20); more get 429."),
        QStringLiteral("count"), number(relayDefaults.newCirclesPerClient));
    const QCommandLineOption codesPerRecipient(
        QStringLiteral("codes-per-recipient"),
        QStringLiteral("E-mail codes one address may be sent in an hour, whoever asks (10)."), QStringLiteral("count"),
        number(cloudDefaults.codesPerRecipient));
    const QCommandLineOption codesPerClient(QStringLiteral("codes-per-client"),
                                            QStringLiteral("E-mail codes one client address may ask for in an hour (50)."),
                                            QStringLiteral("count"), number(cloudDefaults.codesPerClient));
    const QCommandLineOption codesPerNetwork(
        QStringLiteral("codes-per-network"),
        QStringLiteral("E-mail codes one client network (an IPv4 /24, an IPv6 /48) may ask for in an hour (100)."),
        QStringLiteral("count"), number(cloudDefaults.codesPerNetwork));
    const QCommandLineOption codesPerHour(QStringLiteral("codes-per-hour"),
                                          QStringLiteral("E-mail codes the server sends in an hour in all (1000), of "
                                                         "which a fifth only to a recipient and a network that have "
                                                         "not asked within the hour."),
                                          QStringLiteral("count"), number(cloudDefaults.codesPerHour));
    const QCommandLineOption listCircles(
        QStringLiteral("list-circles"),
        QStringLiteral("Prints every circle of the database, the largest first (size), the oldest (age) or the "
                       "fastest growing, in bytes a day since it was made (growth), and exits."),
        QStringLiteral("size|age|growth"));
    const QCommandLineOption diskReserve(
        QStringLiteral("disk-reserve-bytes"),
        QStringLiteral("SQLite: a file of this size kept beside the database and given up when the disk is full, so "
                       "the write-ahead log can be emptied and freeing what filled the disk is enough (32 MiB; 0: "
                       "none)."),
        QStringLiteral("bytes"), number(32ll * 1024 * 1024));
    const QCommandLineOption newCircleBytes(
        QStringLiteral("new-circle-bytes"),
        QStringLiteral("What a circle younger than a week may hold for each day it has been written to (512 MiB), up "
                       "to --circle-quota-bytes; more get 507 \"quota_exceeded\"."),
        QStringLiteral("bytes"), number(quotaDefaults.newCircleBytes));
    const QCommandLineOption reservedStorage(
        QStringLiteral("reserved-storage-bytes"),
        QStringLiteral("Of --max-storage-bytes, what only circles older than a week may fill, so they can still grow "
                       "when new circles have taken the rest (a tenth of it)."),
        QStringLiteral("bytes"));
    const QCommandLineOption deleteCircle(
        QStringLiteral("delete-circle"),
        QStringLiteral("Deletes a circle with all its batches and blobs, whoever owns it, and exits."),
        QStringLiteral("circle"));
    parser.addOptions({trustedProxy, quotaBytes, quotaBatches, headerTimeout, idleTimeout, bodyTimeout, minBodyRate,
                       maxConnections, maxClientConnections, requestMemory, spoolBytes, maxSpooled, ipv6Prefix,
                       codeKeyFile, threads, maxStorage, newCircles,
                       codesPerRecipient, codesPerClient, codesPerNetwork, codesPerHour, listCircles, deleteCircle,
                       newCircleBytes, reservedStorage, diskReserve});
    // Sign-in with a provider is offered once its client identifiers, key address and issuers are given.
    struct ProviderOptions
    {
        QString name;
        QCommandLineOption clients, keys, issuers;
    };
    const auto providerOptions = [](const QString &name) {
        return ProviderOptions{name,
                               QCommandLineOption(name + QStringLiteral("-client-id"),
                                                  QStringLiteral("Client identifiers of %1 sign-in (comma-separated).").arg(name),
                                                  QStringLiteral("ids")),
                               QCommandLineOption(name + QStringLiteral("-keys-url"),
                                                  QStringLiteral("Address of %1's ID-token keys (JWK set).").arg(name),
                                                  QStringLiteral("url")),
                               QCommandLineOption(name + QStringLiteral("-issuer"),
                                                  QStringLiteral("Issuers of %1's ID tokens (comma-separated).").arg(name),
                                                  QStringLiteral("issuers"))};
    };
    const QCommandLineOption aiUpstream(QStringLiteral("ai-upstream"),
                                        QStringLiteral("OpenAI-compatible service behind /v1/ai, e.g. https://host/v1."),
                                        QStringLiteral("url"));
    const QCommandLineOption aiKeyFile(QStringLiteral("ai-key-file"),
                                       QStringLiteral("File holding the upstream's API key."), QStringLiteral("file"));
    const QCommandLineOption aiRequests(QStringLiteral("ai-daily-requests"),
                                        QStringLiteral("Model requests per account and day (500)."),
                                        QStringLiteral("count"), QStringLiteral("500"));
    const QCommandLineOption aiTokens(QStringLiteral("ai-daily-tokens"),
                                      QStringLiteral("Model tokens per account and day (1000000)."),
                                      QStringLiteral("count"), QStringLiteral("1000000"));
    parser.addOptions({aiUpstream, aiKeyFile, aiRequests, aiTokens});
    const QList<ProviderOptions> providers = {providerOptions(QStringLiteral("apple")),
                                              providerOptions(QStringLiteral("google"))};
    for (const auto &provider : providers)
        parser.addOptions({provider.clients, provider.keys, provider.issuers});
    parser.process(app);

    RelayServer::Options options;
    options.address = QHostAddress(parser.value(address));
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    options.port = quint16(portNumber);
    const bool ok = !options.address.isNull() && portOk && portNumber <= 65535;
    options.database = parser.value(database);
    if (options.database.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/ondrava-server");
        options.database = folder + QStringLiteral("/relay.sqlite");
    }
    options.maxBatchBytes = parser.value(maxBatch).toLongLong();
    options.maxBlobBytes = parser.value(maxBlob).toLongLong();
    options.maxListLimit = qMax(1, parser.value(maxList).toInt());
    options.tlsCertificate = parser.value(cert);
    options.tlsKey = parser.value(key);
    options.log = !parser.isSet(quiet);
    options.holidaysFile = parser.value(holidays);
    bool limitsOk = true;
    const auto positive = [&](const QCommandLineOption &option) {
        bool valid = false;
        const qint64 value = parser.value(option).toLongLong(&valid);
        limitsOk = limitsOk && valid && value > 0;
        return value;
    };
    options.quota.bytes = positive(quotaBytes);
    options.quota.batches = positive(quotaBatches);
    options.http.headerTimeoutMs = int(qMin<qint64>(positive(headerTimeout), 3600) * 1000);
    options.http.idleTimeoutMs = int(qMin<qint64>(positive(idleTimeout), 3600) * 1000);
    options.http.bodyTimeoutMs = int(qMin<qint64>(positive(bodyTimeout), 3600) * 1000);
    options.http.minBodyBytesPerSecond = positive(minBodyRate);
    options.http.maxConnections = connectionsWithinDescriptors(int(qMin<qint64>(positive(maxConnections), 1'000'000)),
                                                               parser.isSet(maxConnections));
    options.http.maxConnectionsPerClient = int(qMin<qint64>(positive(maxClientConnections), 1'000'000));
    options.http.ipv6ClientPrefix = int(positive(ipv6Prefix));
    options.http.maxRequestMemory = positive(requestMemory);
    options.http.spoolBodyBytes = positive(spoolBytes);
    options.http.maxSpooledBytes = positive(maxSpooled);
    limitsOk = limitsOk && options.http.ipv6ClientPrefix <= 128;
    options.maxStorageBytes = positive(maxStorage);
    options.quota.newCircleBytes = positive(newCircleBytes);
    {
        bool valid = false;
        options.diskReserveBytes = parser.value(diskReserve).toLongLong(&valid);
        limitsOk = limitsOk && valid && options.diskReserveBytes >= 0;
    }
    if (parser.isSet(reservedStorage)) {
        bool valid = false;
        options.reservedStorageBytes = parser.value(reservedStorage).toLongLong(&valid);
        limitsOk = limitsOk && valid && options.reservedStorageBytes >= 0
            && options.reservedStorageBytes < options.maxStorageBytes;
    }
    options.newCirclesPerClient = int(qMin<qint64>(positive(newCircles), 1'000'000));
    bool threadsOk = false;
    options.threads = parser.value(threads).toInt(&threadsOk);
    limitsOk = limitsOk && threadsOk && options.threads >= 0 && options.threads <= 1024;
    for (const QString &proxy : parser.values(trustedProxy)) {
        const QHostAddress proxyAddress(proxy);
        limitsOk = limitsOk && !proxyAddress.isNull();
        options.http.trustedProxies << proxyAddress;
    }
    if (!ok || !limitsOk || options.maxBatchBytes <= 0 || options.maxBlobBytes <= 0) {
        qCritical("invalid address, port, proxy or limit");
        return 2;
    }

    if (parser.isSet(listCircles) || parser.isSet(deleteCircle)) {
        if (parser.isSet(deleteCircle) && parser.value(deleteCircle).isEmpty()) {
            qCritical("--delete-circle takes the id of a circle");
            return 2;
        }
        const QString order = parser.value(listCircles);
        if (parser.isSet(listCircles) && order != QLatin1String("size") && order != QLatin1String("age")
            && order != QLatin1String("growth")) {
            qCritical("--list-circles takes size, age or growth");
            return 2;
        }
        return administer(options.database, order, parser.value(deleteCircle));
    }

    CloudServer::Options cloudOptions;
    cloudOptions.database = options.database;
    cloudOptions.codesPerRecipient = int(qMin<qint64>(positive(codesPerRecipient), 1'000'000));
    cloudOptions.codesPerClient = int(qMin<qint64>(positive(codesPerClient), 1'000'000));
    cloudOptions.codesPerNetwork = int(qMin<qint64>(positive(codesPerNetwork), 1'000'000));
    cloudOptions.codesPerHour = int(qMin<qint64>(positive(codesPerHour), 100'000'000));
    if (!limitsOk) {
        qCritical("invalid code limit");
        return 2;
    }
    cloudOptions.log = options.log;
    cloudOptions.codeKeyFile = parser.value(codeKeyFile);
    cloudOptions.mail.sendmail = parser.value(sendmail);
    cloudOptions.mail.from = parser.value(mailFrom);
    cloudOptions.mail.folder = parser.value(mailFolder);
    if (cloudOptions.mail.folder.isEmpty()) {
        const bool postgres = options.database.startsWith(QLatin1String("postgres"));
        cloudOptions.mail.folder = postgres ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + QStringLiteral("/ondrava-server/mail")
                                            : QFileInfo(options.database).absolutePath() + QStringLiteral("/mail");
    }

    for (const auto &provider : providers) {
        IdTokenVerifier::Provider verified;
        verified.name = provider.name;
        verified.audiences = parser.value(provider.clients).split(u',', Qt::SkipEmptyParts);
        verified.keysUrl = QUrl(parser.value(provider.keys));
        verified.issuers = parser.value(provider.issuers).split(u',', Qt::SkipEmptyParts);
        if (verified.audiences.isEmpty() && !parser.isSet(provider.keys) && !parser.isSet(provider.issuers))
            continue;
        if (verified.audiences.isEmpty() || !verified.keysUrl.isValid() || verified.keysUrl.scheme().isEmpty()
            || verified.issuers.isEmpty()) {
            qCritical("%s sign-in needs --%s-client-id, --%s-keys-url and --%s-issuer", qPrintable(provider.name),
                      qPrintable(provider.name), qPrintable(provider.name), qPrintable(provider.name));
            return 2;
        }
        cloudOptions.providers << verified;
    }

    cloudOptions.ai.upstream = QUrl(parser.value(aiUpstream));
    cloudOptions.ai.dailyRequests = parser.value(aiRequests).toLongLong();
    cloudOptions.ai.dailyTokens = parser.value(aiTokens).toLongLong();
    if (parser.isSet(aiKeyFile)) {
        // A file, not an argument: arguments are visible to every user of the machine.
        QFile keyFile(parser.value(aiKeyFile));
        if (!keyFile.open(QIODevice::ReadOnly)) {
            qCritical("cannot read the model service key file");
            return 2;
        }
        cloudOptions.ai.apiKey = keyFile.readAll().trimmed();
    }
    if (cloudOptions.ai.dailyRequests < 0 || cloudOptions.ai.dailyTokens < 0
        || (parser.isSet(aiUpstream) && (!cloudOptions.ai.upstream.isValid() || cloudOptions.ai.upstream.scheme().isEmpty()))) {
        qCritical("invalid model service upstream or limits");
        return 2;
    }

    CloudServer cloud(cloudOptions);
    RelayServer server(options);
    server.setCloud(&cloud);
    QString error;
    if (!cloud.start(&error) || !server.start(&error)) {
        qCritical("ondrava-server: %s", qPrintable(error));
        return 1;
    }
    qInfo("ondrava-server listening on %s:%u (%s)", qPrintable(options.address.toString()), unsigned(server.port()),
          options.database.startsWith(QLatin1String("postgres")) ? "PostgreSQL" : qPrintable(options.database));
    if (cloudOptions.mail.sendmail.isEmpty())
        qInfo("account e-mails (sign-in codes) are written to %s", qPrintable(cloudOptions.mail.folder));
    return app.exec();
}
