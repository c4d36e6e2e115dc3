#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

// A model service on 127.0.0.1, on a thread of its own, as the program reaches one: each chat
// request is answered with the reply set last, streamed as server-sent events of a few
// characters, a burst of them at a steady pace and never more than the client takes (a service
// writes no faster than its socket drains); the assistant's other requests (a title, memories)
// get a short whole answer. The events are made as they go out, so a reply of megabytes costs
// the service its text, not its stream.
class BenchModelService
{
public:
    BenchModelService()
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                    while (QTcpSocket *socket = m_server->nextPendingConnection())
                        serve(socket);
                });
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~BenchModelService()
    {
        QMetaObject::invokeMethod(&m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_port); }

    // The next chat request streams `text`: `burst` characters every 5 ms, in events of `event`
    // characters.
    void setReply(const QString &text, qsizetype burst, qsizetype event = 3)
    {
        QMutexLocker lock(&m_mutex);
        m_reply = std::make_shared<const QString>(text);
        m_burst = std::max<qsizetype>(1, burst);
        m_event = std::max<qsizetype>(1, event);
    }
    // Chat requests that reached the service.
    int streams() const { return m_streams; }
    // The reply set last has gone out whole.
    bool sent() const { return m_sent; }

private:
    // The thread's own object, that work is handed to.
    struct Anchor : QObject
    {
    };

    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer->left(headEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() < headEnd + 4 + length)
                return;
            const QByteArray body = buffer->mid(headEnd + 4, length);
            buffer->clear();
            const nlohmann::json request = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
            if (head.startsWith("GET")) {
                answerWhole(socket, R"({"object":"list","data":[{"id":"m","object":"model"}]})");
            } else if (request.is_object() && request.value("stream", false)) {
                stream(socket);
            } else {
                answerWhole(socket, R"({"id":"c","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":"无"},"finish_reason":"stop"}]})");
            }
        });
    }

    static void answerWhole(QTcpSocket *socket, const QByteArray &json)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(json.size()) + "\r\n\r\n" + json);
        socket->disconnectFromHost();
    }

    static QByteArray event(const QString &text)
    {
        const nlohmann::json chunk = {{"id", "c"}, {"object", "chat.completion.chunk"},
                                      {"choices", {{{"index", 0}, {"delta", {{"content", text.toStdString()}}}, {"finish_reason", nullptr}}}}};
        return "data: " + QByteArray::fromStdString(chunk.dump()) + "\n\n";
    }

    void stream(QTcpSocket *socket)
    {
        std::shared_ptr<const QString> reply;
        qsizetype burst = 0;
        qsizetype eventChars = 0;
        {
            QMutexLocker lock(&m_mutex);
            reply = m_reply;
            burst = m_burst;
            eventChars = m_event;
        }
        ++m_streams;
        m_sent = false;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
        auto at = std::make_shared<qsizetype>(0);
        auto *pace = new QTimer(socket);
        pace->setTimerType(Qt::PreciseTimer);
        pace->setInterval(5);
        QObject::connect(pace, &QTimer::timeout, socket, [this, socket, pace, reply, burst, eventChars, at] {
            // The client has not taken what was written: a service waits for its socket.
            if (socket->bytesToWrite() > 256 * 1024)
                return;
            const qsizetype end = std::min(reply->size(), *at + burst);
            QByteArray out;
            while (*at < end) {
                const qsizetype size = std::min(eventChars, end - *at);
                out += event(reply->mid(*at, size));
                *at += size;
            }
            if (*at >= reply->size()) {
                pace->stop();
                const nlohmann::json done = {{"id", "c"}, {"object", "chat.completion.chunk"},
                                             {"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}};
                out += "data: " + QByteArray::fromStdString(done.dump()) + "\n\ndata: [DONE]\n\n";
                socket->write(out);
                m_sent = true;
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                    if (socket->bytesToWrite() == 0)
                        socket->disconnectFromHost();
                });
                return;
            }
            socket->write(out);
        });
        pace->start();
    }

    QThread m_thread;
    Anchor m_anchor;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QMutex m_mutex;
    std::shared_ptr<const QString> m_reply = std::make_shared<const QString>();
    qsizetype m_burst = 1;
    qsizetype m_event = 3;
    std::atomic<int> m_streams = 0;
    std::atomic<bool> m_sent = false;

public:
    BenchModelService(const BenchModelService &) = delete;
    BenchModelService &operator=(const BenchModelService &) = delete;
};
