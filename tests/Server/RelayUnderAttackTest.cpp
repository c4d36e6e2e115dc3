#include "BlockingClient.h"
#include "CloudTestSupport.h"
#include "RawClient.h"
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <list>

namespace {

QString attackCircle()
{
    return QStringLiteral("c") + QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray statusLine(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}

// The relay and the cloud service with short timeouts and small bounds, so a hostile client
// meets each of them within a test.
class RelayUnderAttackTest : public CloudServerFixture
{
protected:
    void configure() override
    {
        relayOptions.maxBatchBytes = 1000;
        relayOptions.http.headerTimeoutMs = 1500;
        relayOptions.http.idleTimeoutMs = 1500;
        relayOptions.http.bodyTimeoutMs = 1000;
        relayOptions.http.minBodyBytesPerSecond = 64 * 1024;
        relayOptions.http.maxConnectionsPerClient = 8;
        relayOptions.http.maxConnections = 12;
        relayOptions.quota = {2500, 3};
        relayOptions.linkWritesPerClient = 5;
    }

    quint16 port() const { return relay->port(); }
    QString circlePath(const QString &circle, const char *tail = "/batches") const
    {
        return QStringLiteral("/v1/c/") + circle + QLatin1String(tail);
    }
    Answer upload(const QString &circle, const QByteArray &data, const QString &token = QStringLiteral("token-a"))
    {
        return call("PUT", circlePath(circle), std::nullopt, token, data);
    }
    // The batches the circle holds (none when it is unknown).
    int batchCount(const QString &circle, const QString &token = QStringLiteral("token-a"))
    {
        const Answer listed = call("GET", circlePath(circle), std::nullopt, token);
        if (listed.status == 404)
            return 0;
        EXPECT_EQ(listed.status, 200) << listed.body.toStdString();
        return listed.data.is_object() ? int(listed.data["items"].size()) : -1;
    }
};

} // namespace

TEST_F(RelayUnderAttackTest, ConnectionsEndWhenAskedAndWhenTheyStall)
{
    const QString circle = attackCircle();
    const QByteArray get = "GET " + circlePath(circle).toLatin1() + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\n";
    const struct
    {
        const char *name;
        QByteArray sent;
        bool answered;
    } cases[] = {
        {"Connection: close", get + "Connection: close\r\n\r\n", true},
        {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", true},
        {"kept alive, then idle", get + "\r\n", true},
        {"nothing sent", {}, false},
        {"an unfinished head", "GET / HTTP/1.1\r\nHost: x\r\n", false},
        // 900 bytes announced at least at 64 KiB/s after a second's grace; ten arrive.
        {"a stalled body", "PUT " + circlePath(circle).toLatin1()
             + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\nContent-Length: 900\r\n\r\n0123456789",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.connected());
        client.send(c.sent);
        if (c.answered) {
            EXPECT_TRUE(client.answer().startsWith("HTTP/1.1 ")) << client.read().toStdString();
        }
        EXPECT_TRUE(client.closedWithin(6000));
    }
    EXPECT_EQ(batchCount(circle, QStringLiteral("t")), 0);
}

TEST_F(RelayUnderAttackTest, ConnectionsPastTheCapAreTurnedAway)
{
    std::list<RawClient> idle;
    for (int i = 0; i < relayOptions.http.maxConnectionsPerClient; ++i) {
        idle.emplace_back(port());
        ASSERT_TRUE(idle.back().connected());
    }
    RawClient refused(port());
    EXPECT_TRUE(statusLine(refused.answer()).startsWith("HTTP/1.1 503")) << refused.read().toStdString();
    EXPECT_TRUE(refused.closedWithin(3000));
    // Once the idle ones are gone, the client is served again.
    idle.clear();
    int status = 0;
    for (int attempt = 0; attempt < 50 && status != 201; ++attempt) {
        status = upload(attackCircle(), "x").status;
        if (status != 201)
            QThread::msleep(100);
    }
    EXPECT_EQ(status, 201);
}

TEST_F(RelayUnderAttackTest, HeadsAreFramedOneWayOnly)
{
    const QString circle = attackCircle();
    const QByteArray path = circlePath(circle).toLatin1();
    QByteArray smuggled;
    for (int i = 0; i < 200; ++i)
        smuggled += "0123456789\r\n\r\n";
    const struct
    {
        const char *name;
        QByteArray sent;
    } cases[] = {
        // Bare line feeds: a head a lenient parser would end elsewhere.
        {"bare LF", "PUT " + path + " HTTP/1.1\nHost: x\nAuthorization: Bearer t\nContent-Length: 0\n\n" + smuggled},
        {"mixed line ends", "PUT " + path + " HTTP/1.1\r\nHost: x\nAuthorization: Bearer t\r\nContent-Length: 0\r\n\r\n"
             + smuggled},
        {"two lengths", "PUT " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\nContent-Length: 5\r\n"
             "Content-Length: 3000\r\n\r\n" + smuggled},
        {"a length and a coding", "PUT " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\nContent-Length: "
             "3000\r\nTransfer-Encoding: chunked\r\n\r\n" + smuggled},
        {"no request line", "\r\nPUT " + path + "\r\n\r\n" + smuggled},
        {"a target that is no path", "PUT http://x" + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\n"
             "Content-Length: 3000\r\n\r\n" + smuggled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        client.send(c.sent);
        EXPECT_EQ(statusLine(client.answer()), "HTTP/1.1 400 Bad Request") << client.read().toStdString();
        EXPECT_TRUE(client.closedWithin(5000));
    }
    // A body declared empty is empty: what follows it is read as the next request, not stored.
    RawClient client(port());
    client.send("PUT " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\nContent-Length: 0\r\n\r\n"
                + smuggled);
    EXPECT_TRUE(client.closedWithin(5000));
    EXPECT_TRUE(client.read().startsWith("HTTP/1.1 400")) << client.read().toStdString();
    EXPECT_EQ(batchCount(circle, QStringLiteral("t")), 0);
}

// However a kept-alive connection's bytes come, in pieces, in one write with more, or after an
// answer of another length, each request is read whole and each answer is its own.
TEST_F(RelayUnderAttackTest, RequestsAreReadWhateverPiecesTheyComeIn)
{
    const QString circle = attackCircle();
    for (const char *batch : {"first", "second"})
        ASSERT_EQ(upload(circle, batch).status, 201);
    const Answer reference = call("GET", circlePath(circle), std::nullopt, QStringLiteral("token-a"));
    ASSERT_EQ(reference.status, 200);
    const QByteArray list = "GET " + circlePath(circle).toLatin1() + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-a\r\n";
    const QByteArray get = list + "\r\n";
    // Longer than one read of the server's, so the rest of the head comes in a read of its own.
    const QByteArray longHead = list + "X-Padding: " + QByteArray(9000, 'p') + "\r\n\r\n";
    const QByteArray missing = "GET /v1/elsewhere HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray put = "PUT " + circlePath(attackCircle()).toLatin1()
        + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer token-b\r\nContent-Length: 5\r\n\r\nthird";
    struct Piece
    {
        QByteArray bytes;
        int answersAfter; // in all, once it is sent
    };
    QList<Piece> bytewise;
    for (qsizetype at = 0; at < get.size(); at += 7)
        bytewise.append({get.mid(at, 7), at + 7 >= get.size() ? 1 : 0});
    const struct
    {
        const char *name;
        QList<Piece> pieces;
        QList<int> statuses;
    } cases[] = {
        {"a long head", {{longHead, 1}}, {200}},
        {"a long head after a short one", {{get, 1}, {longHead, 2}}, {200, 200}},
        {"a head a few bytes at a time", bytewise, {200}},
        {"three in one write, one with a body", {{get + put + missing, 3}}, {200, 201, 404}},
        {"a short answer after a long one", {{get, 1}, {missing, 2}, {get, 3}}, {200, 404, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.connected());
        // The answers in what came: each status, and each body by its length.
        QList<QPair<int, QByteArray>> answers;
        const auto split = [&answers](const QByteArray &got) {
            answers.clear();
            static const QRegularExpression length(QStringLiteral("(?i)content-length: *(\\d+)"));
            for (qsizetype at = 0;;) {
                const qsizetype end = got.indexOf("\r\n\r\n", at);
                if (end < 0)
                    return;
                const QByteArray head = got.mid(at, end - at);
                const qsizetype size = length.match(QString::fromLatin1(head)).captured(1).toLongLong();
                if (got.size() < end + 4 + size)
                    return;
                answers.append({head.mid(9, 3).toInt(), got.mid(end + 4, size)});
                at = end + 4 + size;
            }
        };
        for (const Piece &piece : c.pieces) {
            client.send(piece.bytes);
            // A piece that completes nothing gets a short pause before the next.
            client.readUntil(piece.answersAfter > 0 ? 5000 : 20, [&](const QByteArray &got) {
                split(got);
                return piece.answersAfter > 0 && int(answers.size()) >= piece.answersAfter;
            });
        }
        split(client.read());
        ASSERT_EQ(answers.size(), c.statuses.size()) << client.read().toStdString();
        for (qsizetype i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].first, c.statuses[i]) << i;
            if (answers[i].first == 200) {
                EXPECT_EQ(answers[i].second, reference.body) << i;
            } else if (answers[i].first == 404) {
                EXPECT_EQ(answers[i].second, "not found\n") << i;
            }
        }
    }
}

TEST_F(RelayUnderAttackTest, TheRouteAndTheTokenDecideBeforeTheBody)
{
    const QString circle = attackCircle();
    ASSERT_EQ(upload(circle, "first").status, 201);
    const auto head = [](const QByteArray &method, const QString &path, const QByteArray &token, qint64 length) {
        QByteArray out = method + ' ' + path.toLatin1() + " HTTP/1.1\r\nHost: x\r\n";
        if (!token.isEmpty())
            out += "Authorization: Bearer " + token + "\r\n";
        return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
    };
    const struct
    {
        const char *name;
        QByteArray sent;
        QByteArray status;
    } cases[] = {
        {"another circle's token", head("PUT", circlePath(circle), "token-b", 900), "HTTP/1.1 403"},
        {"no token", head("PUT", circlePath(circle), {}, 900), "HTTP/1.1 401"},
        {"a bad circle", head("PUT", circlePath(QStringLiteral("a.b")), "token-a", 900), "HTTP/1.1 400"},
        {"no model service session", head("POST", QStringLiteral("/v1/ai/chat/completions"), "nobody", 4'000'000),
         "HTTP/1.1 401"},
        {"a path that takes no body", head("PUT", QStringLiteral("/v1/elsewhere"), "token-a", 900), "HTTP/1.1 413"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Not a byte of the body is sent: the answer comes on the head alone.
        RawClient client(port());
        client.send(c.sent);
        EXPECT_TRUE(client.answer(3000).startsWith(c.status)) << client.read().toStdString();
    }
    EXPECT_EQ(batchCount(circle), 1);
}

TEST_F(RelayUnderAttackTest, CirclesKeepToTheirQuota)
{
    const QString circle = attackCircle();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(upload(circle, QByteArray(100, 'a')).status, 201);
    const Answer fourth = upload(circle, "b");
    EXPECT_EQ(fourth.status, 507);
    EXPECT_EQ(fourth.body.trimmed(), "quota_exceeded");

    // Bytes of batches and blobs count together; a blob written again counts once.
    const QString other = attackCircle();
    ASSERT_EQ(upload(other, QByteArray(1000, 'a')).status, 201);
    ASSERT_EQ(upload(other, QByteArray(1000, 'a')).status, 201);
    const auto putBlob = [&](const char *name, int size) {
        return call("PUT", circlePath(other, "/blobs/") + QLatin1String(name), std::nullopt, QStringLiteral("token-a"),
                    QByteArray(size, 'p'))
            .status;
    };
    EXPECT_EQ(putBlob("big", 600), 507);
    EXPECT_EQ(putBlob("small", 400), 201);
    EXPECT_EQ(putBlob("small", 450), 201);
    EXPECT_EQ(putBlob("more", 100), 507);
    EXPECT_EQ(batchCount(other), 2);
}

TEST_F(RelayUnderAttackTest, EmptyUploadsAreBadRequests)
{
    const QString circle = attackCircle();
    EXPECT_EQ(upload(circle, {}).status, 400);
    EXPECT_EQ(call("PUT", circlePath(circle, "/blobs/abc"), std::nullopt, QStringLiteral("token-a"), {}).status, 400);
    EXPECT_EQ(batchCount(circle), 0);
}

TEST_F(RelayUnderAttackTest, UnauthenticatedWritesAreBoundedPerClient)
{
    // Link answers: a few per client, then 429 whatever the channel.
    for (int i = 0; i < relayOptions.linkWritesPerClient; ++i) {
        const QString channel = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
        ASSERT_EQ(call("PUT", QStringLiteral("/v1/link/") + channel, std::nullopt, QString(), QByteArray(93, 1)).status, 201);
    }
    const QString channel = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    EXPECT_EQ(call("PUT", QStringLiteral("/v1/link/") + channel, std::nullopt, QString(), QByteArray(93, 1)).status, 429);

    // Apple's callback keeps nothing while Apple sign-in is not offered.
    const Answer callback = call("POST", QStringLiteral("/v1/oauth/apple/callback"), std::nullopt, QString(),
                                 "state=" + QByteArray(40, 's') + "&id_token=" + QByteArray(16000, 't'));
    EXPECT_EQ(callback.status, 404);
    EXPECT_EQ(callback.error(), "not_found");
}

TEST_F(RelayUnderAttackTest, AForwardedAddressFromAnUntrustedPeerIsIgnored)
{
    // Each request claims another client; the limit of 50 codes an hour per client still holds.
    int lastStatus = 0;
    for (int i = 0; i <= cloudOptions.codesPerClient && lastStatus != 429; ++i) {
        QNetworkRequest request(QUrl(base() + QStringLiteral("/v1/account/code")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("X-Forwarded-For", "10.9.0." + QByteArray::number(i));
        const json body{{"email", freshEmail().toStdString()}, {"purpose", "register"}};
        QNetworkReply *reply = session.post(request, QByteArray::fromStdString(body.dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (i < cloudOptions.codesPerClient) {
            ASSERT_EQ(lastStatus, 200) << i;
        }
    }
    EXPECT_EQ(lastStatus, 429);
}

TEST_F(RelayUnderAttackTest, AnAccountLockedByOthersOpensWithAFreshCode)
{
    const QString email = freshEmail();
    registerAccount(email);
    const json wrong{{"email", email.toStdString()}, {"authKey", key(32, 'w')}, {"device", "d"}};
    for (int i = 0; i < CloudServer::loginTries; ++i)
        ASSERT_EQ(call("POST", QStringLiteral("/v1/account/login"), wrong).status, 401);
    const json right{{"email", email.toStdString()}, {"authKey", key(32, 'k')}, {"device", "d"}};
    EXPECT_EQ(call("POST", QStringLiteral("/v1/account/login"), right).status, 429);

    // The owner shows the address with a fresh code and gets in; a wrong code does not.
    const QString code = codeFor(email, "login");
    json withCode = right;
    withCode["code"] = code == QLatin1String("000000") ? "111111" : "000000";
    EXPECT_EQ(call("POST", QStringLiteral("/v1/account/login"), withCode).status, 401);
    withCode["code"] = code.toStdString();
    const Answer in = call("POST", QStringLiteral("/v1/account/login"), withCode);
    EXPECT_EQ(in.status, 200) << in.body.toStdString();
    // The code is used up.
    EXPECT_EQ(call("POST", QStringLiteral("/v1/account/login"), withCode).status, 401);
}

TEST_F(RelayUnderAttackTest, SessionsEndAfterNinetyDaysUnused)
{
    const QString token = registerAccount(freshEmail());
    constexpr qint64 day = 24ll * 60 * 60 * 1000;
    clock += 80 * day;
    EXPECT_EQ(call("GET", QStringLiteral("/v1/account"), std::nullopt, token).status, 200);
    // Counted from the last use, not from the sign-in.
    clock += 80 * day;
    EXPECT_EQ(call("GET", QStringLiteral("/v1/account"), std::nullopt, token).status, 200);
    clock += 91 * day;
    const Answer over = call("GET", QStringLiteral("/v1/account"), std::nullopt, token);
    EXPECT_EQ(over.status, 401);
    EXPECT_EQ(over.error(), "bad_token");
}

TEST_F(RelayUnderAttackTest, CodesAreStoredUnderTheServersKey)
{
    if (relayOptions.database.startsWith(QLatin1String("postgres")))
        GTEST_SKIP() << "reads the SQLite file";
    const QString email = freshEmail();
    const QString code = codeFor(email, "register");
    ASSERT_FALSE(code.isEmpty());
    QString salt, stored;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("code-reader"));
        db.setDatabaseName(relayOptions.database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT salt, code_hash FROM cloud_codes WHERE email = '%1'").arg(email)));
        ASSERT_TRUE(q.next());
        salt = q.value(0).toString();
        stored = q.value(1).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("code-reader"));
    // The row and the code together do not give its digest: a key outside the database does.
    const QByteArray unkeyed =
        QCryptographicHash::hash((salt + u'\n' + email + QStringLiteral("\nregister\n") + code).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex();
    EXPECT_NE(stored.toLatin1(), unkeyed);
    const QFileInfo keyFile(QFileInfo(relayOptions.database).absolutePath() + QStringLiteral("/code.key"));
    ASSERT_TRUE(keyFile.exists());
    EXPECT_EQ(keyFile.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The code still works.
    clock += CloudServer::codeGapMs;
    EXPECT_EQ(call("POST", QStringLiteral("/v1/account/register"), registration(email, code)).status, 200);
}

namespace {

// Behind a reverse proxy on this machine: its forwarded address names the client.
class RelayBehindTrustedProxyTest : public RelayUnderAttackTest
{
protected:
    void configure() override
    {
        RelayUnderAttackTest::configure();
        relayOptions.http.trustedProxies = {QHostAddress::LocalHost};
        cloudOptions.callbacksPerClient = 3;
        cloudOptions.providers = {{QStringLiteral("apple"), QUrl(QStringLiteral("http://127.0.0.1:9/keys")),
                                   {QStringLiteral("https://appleid.apple.com")}, {QStringLiteral("apple-service")}}};
    }

    int pairStatus(const QString &channel, const QByteArray &client)
    {
        QNetworkRequest request(QUrl(base() + QStringLiteral("/v1/pair/%1/req").arg(channel)));
        request.setRawHeader("X-Forwarded-For", "198.51.100.7, " + client);
        QNetworkReply *reply = session.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
};

QString freshChannel()
{
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}

} // namespace

TEST_F(RelayBehindTrustedProxyTest, PairLimitsCountTheForwardedClient)
{
    const QByteArray prefix = "10." + QByteArray::number(QRandomGenerator::global()->bounded(200)) + ".";
    // Every client behind the proxy has a budget of its own…
    for (int i = 0; i <= RelayStore::maxPairChannelsPerClient; ++i)
        ASSERT_EQ(pairStatus(freshChannel(), prefix + "1." + QByteArray::number(i)), 404) << i;
    // …and one client still meets its bound.
    for (int i = 0; i < RelayStore::maxPairChannelsPerClient; ++i)
        ASSERT_EQ(pairStatus(freshChannel(), prefix + "2.1"), 404) << i;
    EXPECT_EQ(pairStatus(freshChannel(), prefix + "2.1"), 429);
}

TEST_F(RelayBehindTrustedProxyTest, PollingAPairChannelKeepsOneAttempt)
{
    // A waiting device polls its channel every few seconds for ten minutes: each poll after the
    // first counts for nothing more, so the count a later attempt reads stays small.
    const QByteArray client = "10." + QByteArray::number(QRandomGenerator::global()->bounded(200)) + ".7.7";
    const QString channel = freshChannel();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(pairStatus(channel, client), 404) << i;
    QString error;
    const auto store = RelayStore::open(relayOptions.database, [] { return qint64(0); }, &error);
    ASSERT_TRUE(store) << error.toStdString();
    SqlStatement &count = store->connection().statement("SELECT COUNT(*) FROM pair_attempts WHERE client = ?1");
    count.bindText(1, client.toStdString());
    ASSERT_TRUE(count.run() && count.next());
    EXPECT_EQ(count.integer(0), 1);
    count.reset();
}

TEST_F(RelayBehindTrustedProxyTest, AtTheTotalCapTheLongestWaitingMakeRoom)
{
    // The proxy carries many clients: only the total bounds it, and near it the connection that
    // has waited longest on its client is closed for the new one.
    std::list<RawClient> open;
    for (int i = 0; i < relayOptions.http.maxConnections; ++i) {
        open.emplace_back(port());
        ASSERT_TRUE(open.back().connected());
    }
    EXPECT_TRUE(open.front().closedWithin(1000));
    EXPECT_EQ(upload(attackCircle(), "x").status, 201);
}

namespace {

// A full server: strangers from many addresses hold every connection it allows.
class RelayCrowdedTest : public CloudServerFixture
{
protected:
    void configure() override
    {
        relayOptions.http.maxConnections = 12;
        relayOptions.http.maxConnectionsPerClient = 4;
    }
};

} // namespace

TEST_F(RelayCrowdedTest, StrangersFromManyAddressesCannotLockOthersOut)
{
    // A kept-alive client that came before them all, and is passed over since it keeps asking.
    const QString mine = attackCircle();
    BlockingClient early(relay->port());
    ASSERT_EQ(early.request("PUT", "/v1/c/" + mine.toLatin1() + "/batches", "t", "x").status, 201);
    // Idle connections and heads that never end, each from an address of its own.
    std::list<RawClient> strangers;
    for (int i = 0; i < 2 * relayOptions.http.maxConnections; ++i) {
        strangers.emplace_back(relay->port(), QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)));
        ASSERT_TRUE(strangers.back().connected());
        if (i % 2)
            strangers.back().send("GET /v1/c/x/batches HTTP/1.1\r\nHost: x\r\n");
        // Each one waits longer than the next.
        QThread::msleep(5);
        // Asking again every few of them, it has waited less than most whenever room is made.
        if (i % 4 == 3) {
            ASSERT_EQ(early.request("GET", "/v1/c/" + mine.toLatin1() + "/batches", "t").status, 200) << i;
        }
    }
    // An honest client is served; the strangers that waited longest were closed for it.
    const QString circle = attackCircle();
    EXPECT_EQ(call("PUT", QStringLiteral("/v1/c/%1/batches").arg(circle), std::nullopt, QStringLiteral("t"), "x").status,
              201);
    EXPECT_EQ(call("GET", QStringLiteral("/v1/c/%1/batches").arg(circle), std::nullopt, QStringLiteral("t")).status,
              200);
    int closed = 0;
    for (auto &stranger : strangers)
        closed += stranger.closedWithin(10);
    EXPECT_GE(closed, relayOptions.http.maxConnections);
    EXPECT_TRUE(strangers.front().closedWithin(10));
    EXPECT_FALSE(strangers.back().closedWithin(10));
    EXPECT_EQ(early.request("GET", "/v1/c/" + mine.toLatin1() + "/batches", "t").status, 200);
}

TEST_F(RelayBehindTrustedProxyTest, AppleCallbacksAreBoundedPerClient)
{
    const auto post = [&](int i) {
        return call("POST", QStringLiteral("/v1/oauth/apple/callback"), std::nullopt, QString(),
                    "state=s" + QByteArray::number(i) + "&id_token=t")
            .status;
    };
    for (int i = 0; i < cloudOptions.callbacksPerClient; ++i)
        ASSERT_EQ(post(i), 303) << i;
    EXPECT_EQ(post(99), 429);
}

// A real disk that fills: ondrava-server over a small tmpfs of its own (a user and mount
// namespace, so no privileges are needed).
TEST(RelayOnAFullDisk, UploadsAndCodesAnswer507)
{
    if (!qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE").isEmpty())
        GTEST_SKIP() << "fills an SQLite file";
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    QTemporaryDir dir;
    ServerProcess server;
    const quint16 port = server.start(
        unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("mount -t tmpfs -o size=512k tmpfs \"$1\" || exit 77; exec \"$2\" --port 0 "
                                 "--database \"$1/relay.sqlite\" --quiet"),
                  QStringLiteral("sh"), dir.path(), ServerProcess::program()});
    if (!port)
        GTEST_SKIP() << "no mount namespace here: " << server.said().toStdString();
    const auto send = [port](const QByteArray &method, const QByteArray &path, const QByteArray &body,
                             const QByteArray &extra = {}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return QByteArray();
        socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extra
                     + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer;
    };
    QByteArray last;
    for (int i = 0; i < 2000; ++i) {
        last = send("PUT", "/v1/c/full/batches", QByteArray(4096, char('a' + i % 26)), "Authorization: Bearer t\r\n");
        if (!last.startsWith("HTTP/1.1 201"))
            break;
    }
    EXPECT_TRUE(last.startsWith("HTTP/1.1 507")) << last.toStdString();
    const QByteArray code = send("POST", "/v1/account/code",
                                 R"({"email":"full@example.org","purpose":"register"})",
                                 "Content-Type: application/json\r\n");
    EXPECT_TRUE(code.startsWith("HTTP/1.1 507")) << code.toStdString();
    EXPECT_TRUE(code.contains("storage_full"));
}

// The kernel grows a process's table of descriptors by doubling it as they are opened, and in
// a process of many threads each step waits for the others: the first burst of thousands of
// connections held up every other client for a tenth of a second. The server's table has room
// for its cap before any come.
TEST(RelayConnectionBurstTest, TheServerHasRoomForItsConnectionsBeforeTheyCome)
{
    QTemporaryDir dir;
    ServerProcess server;
    const quint16 port = server.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                                       dir.filePath(QStringLiteral("relay.sqlite")), QStringLiteral("--quiet"),
                                       QStringLiteral("--max-connections"), QStringLiteral("4000")});
    ASSERT_NE(port, 0) << server.said().toStdString();
    QFile status(QStringLiteral("/proc/%1/status").arg(server.pid()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    static const QRegularExpression fdSize(QStringLiteral("FDSize:\\s+(\\d+)"));
    const qint64 room = fdSize.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    // The cap as the server lowers it to the descriptors it may open.
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    const qint64 cap = std::min<qint64>(4000, qint64(files.rlim_max) - 256);
    EXPECT_GE(room, cap);
}
