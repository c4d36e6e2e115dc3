#pragma once

#include "CancelToken.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// A transport failure: no connection, a time-out, a connection dropped mid-reply.
class TransportError : public std::exception
{
public:
    explicit TransportError(QString description, bool refused = false)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8()), m_refused(refused)
    {
    }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    // The address refused the connection: nothing listens there.
    bool refused() const { return m_refused; }

private:
    QString m_description;
    QByteArray m_utf8;
    bool m_refused = false;
};

// The service sent nothing for the whole inactivity time-out, or the request ran past its deadline.
class TimeoutError : public TransportError
{
public:
    TimeoutError() : TransportError(QStringLiteral("The request timed out.")) {}
};

// A reply read as it arrives: waits for data with an inactivity time-out, aborts on
// cancellation and turns transport failures into TransportError and CancelledError.
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    HttpExchange(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &postBody,
                 std::chrono::milliseconds inactivityTimeout, const CancelToken &cancel);
    ~HttpExchange() override;

    // Waits until the status line and headers are in; the HTTP status, or 0 for a reply that is not HTTP.
    QCoro::Task<int> status();
    // The next chunk of the body; none at its clean end.
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    // The rest of the body (after any lines already read), at most `limit` bytes; `overflow`
    // tells whether more was sent.
    QCoro::Task<QByteArray> readAll(qsizetype limit, bool *overflow = nullptr);
    // The next line without its line break; none at the end of the body. A line longer than
    // `maxLine` throws LLMError (server).
    QCoro::Task<std::optional<QByteArray>> nextLine(qsizetype maxLine);

    // The media type of the reply ("text/event-stream"), lower case, without parameters.
    QByteArray mediaType() const;

    // Ends the exchange as timed out after `total`, however steadily data arrives.
    void setDeadline(std::chrono::milliseconds total);

    // What the network layer holds of a reply not read yet: past it, the socket is read no
    // further, so a service sending faster than the window takes its text is slowed to that
    // pace instead of filling memory (a streamed reply of a few megabytes came as hundreds of
    // megabytes of events, all of them buffered).
    static constexpr qint64 readBuffer = 1024 * 1024;

    // Presets every request of the model layer shares.
    static QNetworkRequest jsonRequest(const QUrl &url, const QByteArray &accept, const QString &bearerKey);

signals:
    void activity();

private:
    QCoro::Task<> waitForActivity();
    void throwIfFailed() const;

    // The manager owns the reply and may be gone first.
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QTimer m_deadline;
    CancelToken m_cancel;
    bool m_timedOut = false;
    bool m_finished = false;
    QByteArray m_pending; // bytes read but not yet handed out as lines
    qsizetype m_pos = 0;
};
