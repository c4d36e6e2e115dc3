#include "HttpExchange.h"

#include "Eventually.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

// The manager owns its replies: an exchange still waiting when the manager goes must end with
// a transport error, and be destroyed afterwards without touching the reply that went with it.
TEST(HttpExchangeTest, AnExchangeOutlivingItsManagerEndsWithATransportError)
{
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            accepted.emplace_back(socket);
    });

    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/models").arg(silent.serverPort())));
    auto exchange = std::make_unique<HttpExchange>(manager.get(), request, QByteArray(), std::chrono::seconds(30),
                                                   CancelToken());

    bool ended = false;
    std::optional<QString> failure;
    // Named: the task reads its captures through the closure after it first suspends.
    const auto waitingBody = [&]() -> QCoro::Task<> {
        try {
            co_await exchange->status();
        } catch (const TransportError &error) {
            failure = error.description();
        }
        ended = true;
    };
    auto waiting = waitingBody();
    ASSERT_EVENTUALLY(!accepted.empty());

    manager.reset();
    ASSERT_EVENTUALLY(ended);
    EXPECT_TRUE(failure.has_value());
    EXPECT_TRUE(exchange->mediaType().isEmpty());
    exchange.reset();
}

// A service that sends faster than its reply is read (a stream of small events the window takes
// in turn by turn) is held back at the socket: what waits to be read stays near the read buffer,
// however much the service had to send, and the body still arrives whole.
TEST(HttpExchangeTest, ABodyArrivingFasterThanItIsReadIsHeldBackAtTheSocket)
{
    constexpr qsizetype bodySize = 48 * 1024 * 1024;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            accepted.emplace_back(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: "
                              + QByteArray::number(bodySize) + "\r\n\r\n");
                // In pieces, as the socket takes them: the whole body at once sits in the
                // server's own buffer either way.
                auto sent = std::make_shared<qsizetype>(0);
                const auto more = [socket, sent] {
                    while (*sent < bodySize && socket->bytesToWrite() < 4 * 1024 * 1024) {
                        socket->write(QByteArray(1024 * 1024, 'x'));
                        *sent += 1024 * 1024;
                    }
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            });
        }
    });

    QNetworkAccessManager manager;
    // Posted, as a model's request is.
    const QNetworkRequest request =
        HttpExchange::jsonRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(server.serverPort())),
                                  "text/event-stream", QStringLiteral("key"));
    HttpExchange exchange(&manager, request, QByteArray("{}"), std::chrono::seconds(30), CancelToken());
    std::optional<int> status;
    const auto statusBody = [&]() -> QCoro::Task<> { status = co_await exchange.status(); };
    auto waiting = statusBody();
    ASSERT_EVENTUALLY(status.has_value());
    EXPECT_EQ(*status, 200);
    // Nothing is read for a while, as when the window is busy.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    qsizetype largest = 0;
    qsizetype total = 0;
    bool ended = false;
    const auto readBody = [&]() -> QCoro::Task<> {
        while (auto chunk = co_await exchange.nextChunk()) {
            largest = std::max(largest, chunk->size());
            total += chunk->size();
        }
        ended = true;
    };
    auto reading = readBody();
    ASSERT_EVENTUALLY(ended, 20000);
    EXPECT_EQ(total, bodySize);
    EXPECT_LE(largest, 4 * HttpExchange::readBuffer);
}
