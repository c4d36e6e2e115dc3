#pragma once

#include "CancelToken.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Why a relay call failed. `http` carries a status the call does not accept (a redirect
// included: it is never followed, so the token never reaches another address); `network`
// a failure below HTTP (no connection, time-out, dropped connection).
class RelayError : public std::exception
{
public:
    enum class Kind { http, badResponse, forbidden, network };

    static RelayError http(int status) { return RelayError(Kind::http, status, QNetworkReply::NoError, {}); }
    static RelayError badResponse(const QString &why = {}) { return RelayError(Kind::badResponse, 0, QNetworkReply::NoError, why); }
    static RelayError forbidden() { return RelayError(Kind::forbidden, 403, QNetworkReply::NoError, {}); }
    static RelayError network(QNetworkReply::NetworkError code, const QString &why)
    {
        return RelayError(Kind::network, 0, code, why);
    }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QNetworkReply::NetworkError networkError() const { return m_network; }
    // The text the user sees in the circle's status.
    QString message() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

    friend bool operator==(const RelayError &a, const RelayError &b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_network == b.m_network;
    }

private:
    RelayError(Kind kind, int status, QNetworkReply::NetworkError network, const QString &detail);
    Kind m_kind;
    int m_status;
    QNetworkReply::NetworkError m_network;
    QString m_detail;
    QByteArray m_utf8;
};

// The relay protocol for one circle: list, download and upload batches, put and get blobs,
// delete the circle. Every request carries the circle's bearer token, has 30 seconds per
// attempt and is retried after the pauses of `retryDelays` when the failure may pass.
class RelayClient
{
public:
    struct BatchInfo
    {
        QString id;
        qint64 size = 0;
        friend bool operator==(const BatchInfo &, const BatchInfo &) = default;
    };
    struct BatchList
    {
        QList<BatchInfo> items;
        bool more = false;
    };
    // The pause between attempts; injectable so tests need not wait. Throws CancelledError
    // when the token is cancelled meanwhile.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, CancelToken)>;

    RelayClient(QUrl base, QString circleId, QString authToken, QNetworkAccessManager *session,
                QList<double> retryDelays = {1.0, 3.0}, Sleep sleep = {});

    // The relay's base address from the setting "relay_base_url": none (with `why`) when it
    // is empty, not an http(s) address, or plain http to anything but this machine.
    static std::optional<QUrl> baseFromSetting(const QString &setting, QString *why);
    static std::optional<QUrl> configuredBase(QString *why);
    // The address both circles sync through: "relay_base_url", else the cloud account's
    // server ("cloud_base_url"), since one server serves the account and the relay.
    static std::optional<QUrl> serverBase(QString *why);

    QCoro::Task<BatchList> list(std::optional<QString> after, int limit, CancelToken cancel = {});
    QCoro::Task<QByteArray> download(QString id, CancelToken cancel = {});
    // A batch that `close`s the circle is the last it takes: the relay answers every later
    // upload and blob with 409 (`isClosed`) and keeps the circle while devices that were away
    // read it.
    QCoro::Task<QString> upload(QByteArray bytes, CancelToken cancel = {}, bool close = false);
    // A picture is stored under a keyed hash of its content hash once a blob key is set, so the
    // relay cannot tell a known file by its name; a download falls back to the plain hash that
    // named pictures stored before.
    void setBlobKey(QByteArray key) { m_blobKey = std::move(key); }
    QString blobName(const QString &hash) const;
    QCoro::Task<void> uploadBlob(QString hash, QByteArray bytes, CancelToken cancel = {});
    QCoro::Task<QByteArray> downloadBlob(QString hash, CancelToken cancel = {});
    QCoro::Task<void> deleteCircle(CancelToken cancel = {});

    static bool isRetryable(const RelayError &error);
    static bool isClosed(const RelayError &error);
    static bool isBatchId(const QString &id);

    std::chrono::milliseconds attemptTimeout{30000};
    qint64 maxBodyBytes = 64 * 1024 * 1024;

private:
    struct Answer
    {
        QByteArray body;
        int status = 0;
    };
    QCoro::Task<Answer> send(QByteArray method, QUrl url, QByteArray body, QList<int> accepted, qint64 maxBody,
                             CancelToken cancel);
    QCoro::Task<Answer> attempt(const QByteArray &method, const QUrl &url, const QByteArray &body, qint64 maxBody,
                                const CancelToken &cancel);
    QUrl url(const QStringList &segments, const QList<QPair<QString, QString>> &query = {}) const;

    QUrl m_base;
    QString m_circleId;
    QString m_authToken;
    QNetworkAccessManager *m_session;
    QList<double> m_retryDelays;
    Sleep m_sleep;
    QByteArray m_blobKey;
};

// The "after" of a listing from the stored cursor, rewound by five minutes.
std::optional<QString> relayListCursor(const std::optional<QString> &cursor);
