/*
 * Reads HTTP requests off each client connection and, for each complete one, either plays the next
 * scripted fault or relays it to the upstream port and copies the answer back. serve() cuts the
 * byte stream into requests and hands them to handle(), which takes one entry off the script per
 * request. A client connection stays open after an answer, so it can carry several requests; a
 * drop or an upstream socket error aborts it.
 */
#include "FaultProxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Matches the name in any letter case; a head without the field counts as having no body.
qint64 contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

FaultProxy::FaultProxy(quint16 upstreamPort, QObject *parent)
    : QObject(parent)
    , m_upstream(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

void FaultProxy::serve(QTcpSocket *client)
{
    // Held by the readyRead lambda, so the bytes of a half-arrived request last from one read to
    // the next.
    auto buffer = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
        buffer->append(client->readAll());
        // One read may bring several requests. With a 100-byte head and a Content-Length of 20 the
        // loop waits for 120 bytes, and what follows them stays for the next turn.
        for (;;) {
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end + 4);
            const qint64 length = contentLength(head);
            if (buffer->size() < end + 4 + length)
                return;
            const QByteArray body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            handle(client, head, body);
        }
    });
}

void FaultProxy::handle(QTcpSocket *client, const QByteArray &head, const QByteArray &body)
{
    // Recorded before the fault is chosen, so dropped requests count too.
    m_requests.append(head);
    const Fault fault = m_script.isEmpty() ? Fault::pass() : m_script.takeFirst();
    switch (fault.kind) {
    case Fault::Kind::status:
        client->write("HTTP/1.1 " + QByteArray::number(fault.status) + " Fault\r\nContent-Length: "
                      + QByteArray::number(fault.body.size()) + "\r\n\r\n" + fault.body);
        return;
    case Fault::Kind::garbage:
        client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(fault.body.size()) + "\r\n\r\n" + fault.body);
        return;
    case Fault::Kind::redirect:
        client->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:9/elsewhere\r\n"
                      "Content-Length: 0\r\n\r\n");
        return;
    case Fault::Kind::drop:
        client->abort();
        return;
    case Fault::Kind::trickle: {
        // Headers at once, then a byte now and then: never finishes on its own.
        client->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // A child of the client, so the ticking ends when the socket is deleted.
        auto *timer = new QTimer(client);
        connect(timer, &QTimer::timeout, client, [client] { client->write("x"); });
        timer->start(100);
        return;
    }
    case Fault::Kind::pass:
        break;
    }
    auto *upstream = new QTcpSocket(this);
    auto response = std::make_shared<QByteArray>();
    // Reads null if the client is deleted before the upstream answers.
    QPointer<QTcpSocket> target(client);
    connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, response, target] {
        response->append(upstream->readAll());
        const qsizetype end = response->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qint64 length = contentLength(response->left(end + 4));
        if (response->size() < end + 4 + length)
            return;
        if (target)
            target->write(response->left(end + 4 + length));
        // The handlers go first, so a late error on this socket cannot abort the client that was
        // just answered.
        upstream->disconnect();
        upstream->abort();
        upstream->deleteLater();
    });
    connect(upstream, &QTcpSocket::errorOccurred, upstream, [upstream, target] {
        if (target)
            target->abort();
        upstream->deleteLater();
    });
    upstream->connectToHost(QHostAddress::LocalHost, m_upstream);
    // Written before the connection is up; QTcpSocket buffers it until then.
    upstream->write(head + body);
}
