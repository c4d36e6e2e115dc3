#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>
#include <optional>

// The listening socket of the relay. Qt HttpServer holds a request body whole before it
// calls a handler, so this server watches every connection's bytes first and answers 413
// (and closes) as soon as a Content-Length, or the bytes actually sent, pass the limit of
// the request's kind. With a TLS configuration it speaks HTTPS.
class BodyLimitServer : public QTcpServer
{
    Q_OBJECT
public:
    // The largest body a request may carry, by method and path.
    using LimitFor = std::function<qint64(const QByteArray &method, const QByteArray &path)>;

    BodyLimitServer(LimitFor limitFor, QObject *parent = nullptr);
    void setTls(const QSslConfiguration &tls) { m_tls = tls; }

    static constexpr int maxHeaderBytes = 64 * 1024;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    LimitFor m_limitFor;
    std::optional<QSslConfiguration> m_tls;
};
