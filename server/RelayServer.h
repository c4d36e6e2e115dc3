#pragma once

#include "ClientRateLimit.h"
#include "HttpServer.h"
#include "RelayStore.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class CloudServer;
class QThread;

// The sync relay: per circle an ordered list of opaque batches and a set of blobs, behind
// the circle's bearer token. Circles are bound to the SHA-256 of the first token they see;
// the token itself is never stored or logged.
class RelayServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 8787;
        QString database;              // file path (SQLite) or postgresql:// URL
        qint64 maxBatchBytes = 16 * 1024 * 1024;
        qint64 maxBlobBytes = 32 * 1024 * 1024;
        int maxListLimit = 1000;
        QString tlsCertificate;        // PEM files; both or neither
        QString tlsKey;
        bool log = false;
        // Served as "/holidays.json", read again at each request; none: that path is not found.
        QString holidaysFile;
        // Timeouts, connection caps and trusted proxies of the listener.
        HttpLimits http;
        RelayStore::Quota quota;
        // Link answers written per client address in ten minutes.
        int linkWritesPerClient = 60;
    };

    explicit RelayServer(Options options, QObject *parent = nullptr);
    ~RelayServer() override;

    // Opens the database and listens; false with `error` set when either fails.
    bool start(QString *error);
    quint16 port() const;
    RelayStore &store() { return *m_store; }
    // The cloud account service on the same listener: its paths go to it. Set before start().
    void setCloud(CloudServer *cloud) { m_cloud = cloud; }

private:
    using Reply = std::shared_ptr<HttpReply>;
    HttpServer::Admission admit(const HttpRequest &head);
    void handle(const HttpRequest &request, const Reply &reply);
    void handleLink(const HttpRequest &request, const Reply &reply, const QString &channel);
    void handlePair(const HttpRequest &request, const Reply &reply, const QString &channel, const QString &slot);
    void serveHolidays(const Reply &reply);
    qint64 bodyLimit(const QByteArray &method, const QByteArray &path) const;
    // Runs a write on the writer thread over its own connection, so reads go on meanwhile.
    void write(std::function<void(RelayStore &store)> work);

    Options m_options;
    std::unique_ptr<RelayStore> m_store;
    std::unique_ptr<RelayStore> m_writerStore;
    QThread *m_writer = nullptr;
    QObject *m_writerContext = nullptr;
    int m_writesSinceCheckpoint = 0; // on the writer thread
    std::unique_ptr<HttpServer> m_http;
    CloudServer *m_cloud = nullptr;
    ClientRateLimit m_linkWrites;
};
