#include "BodyLimitServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace {

// Follows the request stream of one connection: every byte is seen once, before Qt
// HttpServer reads it (its slot is connected after this one).
class ConnectionGuard : public QObject
{
public:
    ConnectionGuard(QTcpSocket *socket, BodyLimitServer::LimitFor limitFor)
        : QObject(socket)
        , m_socket(socket)
        , m_limitFor(std::move(limitFor))
    {
        connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::inspect);
    }

private:
    void inspect()
    {
        if (m_refused) {
            // Drained, not held: closing with unread bytes would reset the connection
            // before the client has read the answer.
            m_drained += m_socket->readAll().size();
            if (m_drained > 256 * 1024 * 1024)
                m_socket->abort();
            return;
        }
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        qsizetype at = 0;
        while (at < fresh.size()) {
            if (m_bodyLeft > 0) {
                const qint64 take = qMin<qint64>(m_bodyLeft, fresh.size() - at);
                m_bodyLeft -= take;
                at += take;
                continue;
            }
            const qsizetype before = m_header.size();
            m_header.append(fresh.mid(at));
            const qsizetype end = m_header.indexOf("\r\n\r\n", qMax<qsizetype>(0, before - 3));
            if (end < 0) {
                if (m_header.size() > BodyLimitServer::maxHeaderBytes)
                    return (void)refuse(431, "Request Header Fields Too Large");
                return;
            }
            at += end + 4 - before;
            m_header.truncate(end + 4);
            if (m_header.size() > BodyLimitServer::maxHeaderBytes)
                return (void)refuse(431, "Request Header Fields Too Large");
            if (!startRequest())
                return;
        }
    }

    // Reads one request head; false when the connection was refused.
    bool startRequest()
    {
        const QList<QByteArray> lines = m_header.split('\n');
        m_header.clear();
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        const QByteArray path = requestLine.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding" && value.toLower() != "identity") {
                refuse(411, "Length Required");
                return false;
            }
            if (name == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    refuse(400, "Bad Request");
                    return false;
                }
            }
        }
        if (length > m_limitFor(method, path)) {
            refuse(413, "Payload Too Large");
            return false;
        }
        m_bodyLeft = length;
        return true;
    }

    bool refuse(int status, const char *reason)
    {
        m_refused = true;
        // Taken out of the buffer so Qt HttpServer never parses this request.
        m_socket->readAll();
        const QByteArray body = QByteArray::number(status) + ' ' + reason + '\n';
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QPointer<QTcpSocket> socket(m_socket);
        QTimer::singleShot(2000, m_socket, [socket] {
            if (socket)
                socket->disconnectFromHost();
        });
        return false;
    }

    QTcpSocket *m_socket;
    BodyLimitServer::LimitFor m_limitFor;
    QByteArray m_header;
    qint64 m_bodyLeft = 0;
    bool m_refused = false;
    qint64 m_drained = 0;
};

} // namespace

BodyLimitServer::BodyLimitServer(LimitFor limitFor, QObject *parent)
    : QTcpServer(parent)
    , m_limitFor(std::move(limitFor))
{
}

void BodyLimitServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSslConfiguration(*m_tls);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    new ConnectionGuard(socket, m_limitFor);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->startServerEncryption();
    addPendingConnection(socket);
}
