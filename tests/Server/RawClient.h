#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

#include <functional>

// A raw connection to the server in this process: waiting spins the event loop, where the
// server's handlers run.
class RawClient
{
public:
    // From `from` (any address of this machine's 127/8), or the default one.
    explicit RawClient(quint16 port, const QHostAddress &from = QHostAddress())
    {
        if (!from.isNull())
            m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        spin(5000, [this] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // What the server sent until `done` holds of it or `ms` pass.
    QByteArray readUntil(int ms, const std::function<bool(const QByteArray &)> &done)
    {
        spin(ms, [&] { return done(m_read) || closed(); });
        return m_read;
    }
    // A whole first answer (head and a Content-Length body).
    QByteArray answer(int ms = 5000)
    {
        return readUntil(ms, [](const QByteArray &got) {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            static const QRegularExpression length(QStringLiteral("(?i)content-length: *(\\d+)"));
            const auto match = length.match(QString::fromLatin1(got.left(end)));
            return !match.hasMatch() || got.size() >= end + 4 + match.captured(1).toLongLong();
        });
    }
    // Whether the server closed the connection within `ms`.
    bool closedWithin(int ms)
    {
        spin(ms, [this] { return closed(); });
        return closed();
    }
    QByteArray read() const { return m_read; }

private:
    bool closed()
    {
        m_read += m_socket.readAll();
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void spin(int ms, const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_socket.waitForReadyRead(5);
            m_read += m_socket.readAll();
        }
    }

    QTcpSocket m_socket;
    QByteArray m_read;
};

// The first line of an answer.
inline QByteArray statusLineOf(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}
