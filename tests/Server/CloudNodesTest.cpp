/*
 * Starts two ondrava-server processes on one database and sends sixteen bundle writes to them,
 * alternating between the two, with the same expected revision. The test passes if the compare and
 * set holds across processes: one write gets 200, the rest get 409, and the stored bundle is the
 * winner's. The account is registered through the fixture, and its token works on both nodes
 * because they share the fixture's database. Nodes are started before the requests are built,
 * since their ports are known only once they listen.
 */
#include "CloudTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <iostream>

namespace {

// ondrava-server processes over the fixture's database, as several machines would run them.
class CloudNodesTest : public CloudServerFixture
{
protected:
    // Returns the port the node listens on, or 0 with a recorded failure after 15 seconds. The
    // node is started with port 0, so the system picks a free one and it has to be read from the
    // node's standard error.
    quint16 startNode()
    {
        auto process = std::make_unique<QProcess>();
        process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                        cloudOptions.database, QStringLiteral("--mail-folder"), cloudOptions.mail.folder,
                        QStringLiteral("--quiet")});
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        while (waited.elapsed() < 15000) {
            process->waitForReadyRead(100);
            said += process->readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                // The process is kept only once it listens. On a timeout the unique_ptr destroys
                // the QProcess, which kills the child.
                nodes.push_back(std::move(process));
                return quint16(match.captured(1).toUInt());
            }
        }
        ADD_FAILURE() << "ondrava-server did not start: " << said.toStdString();
        return 0;
    }

    // The nodes stop before the fixture is torn down, since they work on its database. Their
    // remaining output is printed only for a failed test; what startNode already read is not
    // repeated.
    void TearDown() override
    {
        for (auto &node : nodes) {
            node->terminate();
            node->waitForFinished(5000);
            if (HasFailure())
                std::cerr << node->readAllStandardError().toStdString();
        }
        CloudServerFixture::TearDown();
    }

    std::vector<std::unique_ptr<QProcess>> nodes;
};

} // namespace

TEST_F(CloudNodesTest, ConcurrentBundleWritesOnTwoServersLetExactlyOneWin)
{
    const QString token = registerAccount(freshEmail());
    const quint16 ports[] = {startNode(), startNode()};
    ASSERT_TRUE(ports[0] && ports[1]);

    // Every writer saw revision 0; they all go out before any answer comes back.
    constexpr int writers = 16;
    QList<QNetworkReply *> replies;
    for (int i = 0; i < writers; ++i) {
        // Even writers go to the first node and odd ones to the second, eight each.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/account/bundle").arg(ports[i % 2])));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        replies << session.put(request, QByteArray::fromStdString(
                                            json{{"bundle", "writer-" + std::to_string(i)}, {"expectedRev", 0}}.dump()));
    }
    int finished = 0;
    QEventLoop loop;
    // Answers are handled by the event loop, which runs only below, so no finished signal is
    // missed by connecting after the requests were made.
    for (auto *reply : replies)
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (++finished == writers)
                loop.quit();
        });
    loop.exec();

    int won = 0;
    std::string winner;
    for (int i = 0; i < writers; ++i) {
        QNetworkReply *reply = replies.at(i);
        // Without an HTTP answer the attribute is empty and the status becomes 0, which fails the
        // check for 409 below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const json body = json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        if (status == 200) {
            ++won;
            winner = "writer-" + std::to_string(i);
            EXPECT_EQ(body, (json{{"bundleRev", 1}}));
        } else {
            EXPECT_EQ(status, 409) << body.dump();
            // A loser is told the revision that beat it. The default of -1 makes an answer without
            // the account fail rather than pass by chance.
            EXPECT_EQ(body.value("account", json::object()).value("bundleRev", -1), 1);
        }
    }
    EXPECT_EQ(won, 1);
    const Answer account = call("GET", "/v1/account", std::nullopt, token);
    EXPECT_EQ(account.data["bundle"], winner);
    EXPECT_EQ(account.data["bundleRev"], 1);
}
