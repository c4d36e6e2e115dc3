#include "HttpExchange.h"

#include "Eventually.h"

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
