#include "CloudServer.h"
#include "RelayServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

int main(int argc, char **argv)
{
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
                                            QStringLiteral("Most open connections (512); more get 503."),
                                            QStringLiteral("count"), number(httpDefaults.maxConnections));
    const QCommandLineOption maxClientConnections(
        QStringLiteral("max-connections-per-client"),
        QStringLiteral("Most open connections from one address (64); more get 503."), QStringLiteral("count"),
        number(httpDefaults.maxConnectionsPerClient));
    const QCommandLineOption codeKeyFile(
        QStringLiteral("code-key-file"),
        QStringLiteral("File holding the secret that e-mail codes are stored under (HMAC-SHA-256); made with a random "
                       "key when missing (default: code.key beside the SQLite file, or in the data folder)."),
        QStringLiteral("file"));
    parser.addOptions({trustedProxy, quotaBytes, quotaBatches, headerTimeout, idleTimeout, bodyTimeout, minBodyRate,
                       maxConnections, maxClientConnections, codeKeyFile});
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
    options.http.maxConnections = int(qMin<qint64>(positive(maxConnections), 1'000'000));
    options.http.maxConnectionsPerClient = int(qMin<qint64>(positive(maxClientConnections), 1'000'000));
    for (const QString &proxy : parser.values(trustedProxy)) {
        const QHostAddress proxyAddress(proxy);
        limitsOk = limitsOk && !proxyAddress.isNull();
        options.http.trustedProxies << proxyAddress;
    }
    if (!ok || !limitsOk || options.maxBatchBytes <= 0 || options.maxBlobBytes <= 0) {
        qCritical("invalid address, port, proxy or limit");
        return 2;
    }

    CloudServer::Options cloudOptions;
    cloudOptions.database = options.database;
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

    RelayServer server(options);
    CloudServer cloud(cloudOptions);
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
