#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

// An HTTP proxy on 127.0.0.1 in front of a real server that plays the faults of a network:
// each request takes the next scripted fault (none left: passed through). Requests are
// read whole and sent upstream one connection each, so every request meets the script.
class FaultProxy : public QObject
{
    Q_OBJECT
public:
    struct Fault
    {
        enum class Kind { pass, status, drop, trickle, redirect, garbage };
        Kind kind = Kind::pass;
        int status = 0;          // for `status`
        QByteArray body;         // for `status` and `garbage`
        static Fault pass() { return {}; }
        static Fault answer(int status, QByteArray body = {}) { return {Kind::status, status, std::move(body)}; }
        static Fault drop() { return {Kind::drop, 0, {}}; }
        static Fault trickle() { return {Kind::trickle, 0, {}}; }
        static Fault redirect() { return {Kind::redirect, 0, {}}; }
        static Fault garbage(QByteArray body) { return {Kind::garbage, 200, std::move(body)}; }
    };

    explicit FaultProxy(quint16 upstreamPort, QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }

    void script(QList<Fault> faults) { m_script = std::move(faults); }
    // Every request as it arrived: the request line and headers, body left out.
    const QList<QByteArray> &requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }

private:
    void serve(class QTcpSocket *client);
    void handle(QTcpSocket *client, const QByteArray &head, const QByteArray &body);

    QTcpServer m_server;
    quint16 m_upstream;
    QList<Fault> m_script;
    QList<QByteArray> m_requests;
};
