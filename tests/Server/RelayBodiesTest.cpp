#include "CloudTestSupport.h"
#include "RawClient.h"

#include <QThread>

#include <list>

namespace {

QString bodiesCircle()
{
    return QStringLiteral("c") + QUuid::createUuid().toString(QUuid::Id128);
}

// The head of a blob upload whose body follows (or not).
QByteArray blobHead(const QString &circle, const char *name, qint64 length, const QByteArray &token = "t")
{
    return "PUT /v1/c/" + circle.toLatin1() + "/blobs/" + name + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Bodies under small bounds: a short grace at a high minimum rate, little memory for the
// bodies in flight and a small spool.
class RelayBodiesTest : public CloudServerFixture
{
protected:
    void configure() override
    {
        relayOptions.maxBlobBytes = 4 * 1024 * 1024;
        relayOptions.http.bodyTimeoutMs = 1000;
        relayOptions.http.minBodyBytesPerSecond = 64 * 1024;
        // Of which heads still coming have a quarter, bodies and answers the rest.
        relayOptions.http.maxRequestMemory = 4 * mib + mib / 2;
        relayOptions.http.spoolBodyBytes = 2 * mib;
        relayOptions.http.maxSpooledBytes = 6 * mib + mib / 2;
    }

    static constexpr qint64 mib = 1024 * 1024;
    quint16 port() const { return relay->port(); }
    Answer putBlob(const QString &circle, const char *name, const QByteArray &data)
    {
        return call("PUT", QStringLiteral("/v1/c/%1/blobs/%2").arg(circle, QLatin1String(name)), std::nullopt,
                    QStringLiteral("t"), data);
    }
};

} // namespace

TEST_F(RelayBodiesTest, ABodyThatCameFastBuysNoLongStall)
{
    // 3 MiB at once would have bought 48 s at 64 KiB/s: the grace is all it has once it stops.
    RawClient stalled(port());
    stalled.send(blobHead(bodiesCircle(), "big", 3 * 1024 * 1024) + QByteArray(3 * 1024 * 1024 - 1, 'b'));
    EXPECT_TRUE(stalled.closedWithin(5000));

    // One that keeps the rate is read to its end, however long it takes.
    RawClient steady(port());
    const QString circle = bodiesCircle();
    constexpr int pieces = 10;
    constexpr int piece = 20 * 1024;
    steady.send(blobHead(circle, "steady", pieces * piece));
    for (int i = 0; i < pieces; ++i) {
        steady.send(QByteArray(piece, char('a' + i)));
        steady.readUntil(200, [](const QByteArray &) { return false; });
    }
    EXPECT_TRUE(steady.answer().startsWith("HTTP/1.1 201")) << steady.read().left(200).toStdString();
}

TEST_F(RelayBodiesTest, BodiesInFlightKeepWithinTheirBounds)
{
    const struct
    {
        const char *name;
        qint64 length; // in memory up to 2 MiB, spooled above
        int fit;
    } cases[] = {
        {"in memory", mib, 3},
        {"spooled", 3 * mib, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::list<RawClient> held;
        for (int i = 0; i < c.fit; ++i) {
            held.emplace_back(port());
            held.back().send(blobHead(bodiesCircle(), "held", c.length) + "0123456789");
        }
        // Each head is read and admitted before the next comes.
        for (auto &client : held)
            EXPECT_FALSE(client.closedWithin(100));
        RawClient refused(port());
        refused.send(blobHead(bodiesCircle(), "more", c.length));
        EXPECT_TRUE(statusLineOf(refused.answer()).startsWith("HTTP/1.1 503")) << refused.read().toStdString();
        // Once those go, their room comes back.
        held.clear();
        int status = 0;
        const QString circle = bodiesCircle();
        const QByteArray data(int(c.length), 'd');
        for (int attempt = 0; attempt < 50 && status != 201; ++attempt) {
            status = putBlob(circle, "after", data).status;
            if (status != 201)
                QThread::msleep(50);
        }
        ASSERT_EQ(status, 201);
        const Answer read = call("GET", QStringLiteral("/v1/c/%1/blobs/after").arg(circle), std::nullopt, QStringLiteral("t"));
        EXPECT_EQ(read.status, 200);
        EXPECT_EQ(read.body, data);
    }
}

TEST_F(RelayBodiesTest, HeadsThatNeverEndLeaveRoomForBodies)
{
    // A quarter of the bound is theirs: past it they are refused, and an upload still fits.
    std::list<RawClient> heads;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        heads.emplace_back(port(), QHostAddress(QStringLiteral("127.0.3.%1").arg(i / 8 + 1)));
        heads.back().send("GET /v1/c/x/batches HTTP/1.1\r\nHost: x\r\nCookie: " + QByteArray(60 * 1024, 'c'));
    }
    heads.front().readUntil(500, [](const QByteArray &) { return false; });
    for (auto &head : heads)
        refused += statusLineOf(head.readUntil(1, [](const QByteArray &) { return false; })).startsWith("HTTP/1.1 503");
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 40);
    // Others' heads and bodies need no share of it.
    const QString circle = bodiesCircle();
    const Answer upload = putBlob(circle, "photo", QByteArray(int(mib), 'p'));
    EXPECT_EQ(upload.status, 201) << upload.body.toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call("GET", QStringLiteral("/v1/c/%1/batches").arg(circle), std::nullopt, QStringLiteral("t")).status, 200);
}

// Answers of a few KiB on connections that come and go, each kept alive until the next: what
// one connection's answer held is passed on to the next, and each answer is its own bytes.
TEST_F(RelayBodiesTest, EachAnswerIsItsOwnWhereverItsStorageCameFrom)
{
    const QString circle = bodiesCircle();
    const QList<QPair<const char *, QByteArray>> blobs = {
        {"large", QByteArray(12'000, 'l')}, {"small", QByteArray(5'000, 's')}, {"middle", QByteArray(9'000, 'm')}};
    for (const auto &[name, data] : blobs)
        ASSERT_EQ(putBlob(circle, name, data).status, 201) << name;
    for (int round = 0; round < 2; ++round) {
        for (const auto &[name, data] : blobs) {
            SCOPED_TRACE(name);
            RawClient client(port());
            client.send("GET /v1/c/" + circle.toLatin1() + "/blobs/" + name
                        + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\n\r\n");
            const QByteArray answer = client.answer();
            ASSERT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
            EXPECT_EQ(answer.mid(answer.indexOf("\r\n\r\n") + 4), data);
            // Answered and waiting for the next request before it goes.
            client.readUntil(50, [](const QByteArray &) { return false; });
        }
    }
}
