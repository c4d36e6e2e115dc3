#pragma once

#include "ClientRateLimit.h"
#include "HttpServer.h"
#include "RelayStore.h"
#include "RelayWriter.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CloudServer;
class RelayMaintenance;

// The sync relay: per circle an ordered list of opaque batches and a set of blobs, behind
// the circle's bearer token. Circles are bound to the SHA-256 of the first token they see;
// the token itself is never stored or logged. Reads are answered on the listener's threads,
// each over a connection of its own; writes go to the writer; account calls to the cloud
// service's own thread, so none of them waits for another.
class RelayServer : private HttpHandler
{
public:
    struct Options
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 8787;
        QString database;              // file path (SQLite) or postgresql:// URL
        int threads = 0;               // listener threads: 0 for one per core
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
        // What all circles together may hold; past it uploads get 507. The last part of it is
        // kept for circles older than a week to grow into (a tenth when negative).
        qint64 maxStorageBytes = 100ll * 1024 * 1024 * 1024;
        qint64 reservedStorageBytes = -1;
        // New circles one client address may open in an hour.
        int newCirclesPerClient = 20;
        // Link answers written per client address in ten minutes.
        int linkWritesPerClient = 60;
        // The write-ahead log is emptied once writes have paused this long.
        int truncateLogAfterIdleMs = 5000;
        // SQLite: a file of this size kept beside the database, given up when the disk is full
        // so that the log can be emptied; none at 0 (ondrava-server keeps 32 MiB).
        qint64 diskReserveBytes = 0;
        // Wall clock (ms since 1970) of batch ids, links and limits.
        std::function<qint64()> clock;
    };

    explicit RelayServer(Options options);
    ~RelayServer() override;
    RelayServer(const RelayServer &) = delete;
    RelayServer &operator=(const RelayServer &) = delete;

    // Opens the database and listens; false with `error` set when either fails.
    bool start(QString *error);
    quint16 port() const;
    // The cloud account service on the same listener: its paths go to it, on its own thread,
    // until it goes. Set before start().
    void setCloud(CloudServer *cloud);

    static constexpr qint64 newCircleWindowMs = 60 * 60 * 1000;
    // The admission tag of a request the account service takes ahead of the others.
    static constexpr int firstTurn = 1;

private:
    struct Route;
    void admit(HttpExchange &exchange) override;
    void handle(HttpExchange &exchange) override;
    void handleCircle(HttpExchange &exchange, const Route &route);
    void handleLink(HttpExchange &exchange, const Route &route);
    void handlePair(HttpExchange &exchange, const Route &route);
    void serveHolidays(HttpExchange &exchange);
    void toCloud(HttpExchange &exchange);
    // The store of the listener thread the caller runs on; none when it cannot be opened.
    RelayStore *reader();
    // Hands a write to the writer; `answer` turns its outcome into the answer. 503 when too
    // much waits already.
    using Answer = HttpAnswer (*)(const RelayWriter::Outcome &outcome);
    void submit(HttpExchange &exchange, RelayWriter::Job job, Answer answer, QByteArray logLine);
    qint64 now() const { return m_options.clock(); }

    Options m_options;
    std::unique_ptr<RelayWriter> m_writer;
    std::unique_ptr<RelayMaintenance> m_maintenance;
    std::vector<std::unique_ptr<RelayStore>> m_readers;
    std::unique_ptr<HttpServer> m_http;
    // Read on the listener's threads, cleared on the cloud's own when it goes.
    std::mutex m_cloudMutex;
    CloudServer *m_cloud = nullptr;
    bool m_routesCloud = false; // its paths are its own even once it is gone
    QMetaObject::Connection m_cloudGone;
    ClientRateLimit m_linkWrites;
    ClientRateLimit m_newCircles;
};
