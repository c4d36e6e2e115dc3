#include "BlockingClient.h"
#include "CloudTestSupport.h"
#include "RawClient.h"
#include "ServerProcess.h"

#include <QTcpSocket>

#include <list>
#include <thread>

namespace {

// Behind a reverse proxy on this machine, so each request names its client, with small bounds
// on new circles, stored bytes and e-mail codes.
class RelayLimitsTest : public CloudServerFixture
{
protected:
    void configure() override
    {
        relayOptions.http.trustedProxies = {QHostAddress::LocalHost};
        relayOptions.newCirclesPerClient = 3;
        // Room for `room` bytes beside what a shared database holds already.
        QString error;
        qint64 stored = 0;
        const auto existing = RelayStore::open(relayOptions.database, [] { return qint64(0); }, &error);
        if (existing && existing->migrate(&error))
            existing->storedBytes(&stored);
        relayOptions.maxStorageBytes = stored + room;
        relayOptions.clock = [this] { return relayClock.load(); };
        cloudOptions.codesPerClient = 3;
        cloudOptions.codesPerNetwork = 5;
        cloudOptions.codesPerHour = 10;
    }

    // A request a trusted proxy forwards for `client`.
    Answer from(const QByteArray &client, const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QString &token = QStringLiteral("token"), const std::optional<json> &document = std::nullopt)
    {
        return call(method, path, document, token, body, {{"X-Forwarded-For", client}});
    }

    static QString batches(const QString &circle) { return QStringLiteral("/v1/c/%1/batches").arg(circle); }

    // A register code for `email` asked for by `client`: its status.
    int ask(const QByteArray &client, const QString &email = freshEmail())
    {
        const json body{{"email", email.toStdString()}, {"purpose", "register"}};
        return from(client, "POST", QStringLiteral("/v1/account/code"), {}, QString(), body).status;
    }

    static constexpr qint64 room = 6000;
    std::atomic<qint64> relayClock{QDateTime::currentMSecsSinceEpoch()};

    // A client of its own in each test: tests over one PostgreSQL database never share one.
    QByteArray prefix = "10." + QByteArray::number(QRandomGenerator::global()->bounded(250)) + '.'
        + QByteArray::number(QRandomGenerator::global()->bounded(250)) + '.';
};

QString limitsCircle()
{
    return QStringLiteral("c") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST_F(RelayLimitsTest, NewCirclesAreBoundedPerClientAddress)
{
    const QByteArray stranger = prefix + "1";
    QStringList opened;
    for (int i = 0; i < relayOptions.newCirclesPerClient; ++i) {
        opened << limitsCircle();
        ASSERT_EQ(from(stranger, "PUT", batches(opened.last()), "x").status, 201) << i;
    }
    const Answer refused = from(stranger, "PUT", batches(limitsCircle()), "x");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.trimmed(), "too many new circles");
    // Refused on the head, before a byte of the body is sent.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, relay->port());
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write("PUT " + batches(limitsCircle()).toLatin1() + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + stranger
              + "\r\nAuthorization: Bearer token\r\nContent-Length: 900\r\n\r\n");
    ASSERT_TRUE(raw.waitForReadyRead(5000));
    EXPECT_TRUE(raw.readAll().startsWith("HTTP/1.1 429"));

    // Its circles still take uploads, and other clients still open circles of their own.
    EXPECT_EQ(from(stranger, "PUT", batches(opened.first()), "y").status, 201);
    EXPECT_EQ(from(prefix + "2", "PUT", batches(limitsCircle()), "x").status, 201);
}

TEST_F(RelayLimitsTest, ANewCircleCountsOnceItsFirstWriteIsAdmitted)
{
    // Bodies still coming hold circles the client may not open more of.
    const QByteArray stranger = prefix + "9";
    std::list<RawClient> coming;
    for (int i = 0; i < relayOptions.newCirclesPerClient; ++i) {
        coming.emplace_back(relay->port());
        coming.back().send("PUT " + batches(limitsCircle()).toLatin1() + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: "
                           + stranger + "\r\nAuthorization: Bearer token\r\nContent-Length: 900\r\n\r\n0123456789");
        EXPECT_FALSE(coming.back().closedWithin(100));
    }
    EXPECT_EQ(from(stranger, "PUT", batches(limitsCircle()), "x").status, 429);
}

TEST_F(RelayLimitsTest, TheAddressesOfOneIPv6NetworkAreOneClient)
{
    // One host holds a whole /64: each of its addresses opening circles counts against one budget.
    const QByteArray site = "2001:db8:" + QByteArray::number(QRandomGenerator::global()->bounded(0xffff), 16) + ":";
    const int subnet = QRandomGenerator::global()->bounded(0xfffe);
    const QByteArray network = site + QByteArray::number(subnet, 16) + "::";
    for (int i = 0; i < relayOptions.newCirclesPerClient; ++i)
        ASSERT_EQ(from(network + QByteArray::number(i + 1), "PUT", batches(limitsCircle()), "x").status, 201) << i;
    EXPECT_EQ(from(network + "ffff", "PUT", batches(limitsCircle()), "x").status, 429);
    // Another network of the same /48 is a client of its own.
    const QByteArray neighbour = site + QByteArray::number(subnet + 1, 16) + "::5";
    EXPECT_EQ(from(neighbour, "PUT", batches(limitsCircle()), "x").status, 201);
}

TEST_F(RelayLimitsTest, UploadsStopAtTheServersStorageCapUntilRoomIsMade)
{
    const QString circle = limitsCircle();
    int accepted = 0;
    Answer last;
    for (int i = 0; i < 10; ++i) {
        last = from(prefix + "1", "PUT", batches(circle), QByteArray(1000, 'f'));
        if (last.status != 201)
            break;
        ++accepted;
    }
    EXPECT_EQ(accepted, int(room / 1000));
    EXPECT_EQ(last.status, 507);
    EXPECT_EQ(last.body.trimmed(), "server storage is full");
    const Answer blob = from(prefix + "1", "PUT", QStringLiteral("/v1/c/%1/blobs/picture").arg(circle), "p");
    EXPECT_EQ(blob.status, 507);
    EXPECT_EQ(from(prefix + "2", "PUT", batches(limitsCircle()), "x").status, 507);

    // A deleted circle makes room again.
    EXPECT_EQ(from(prefix + "1", "DELETE", QStringLiteral("/v1/c/%1").arg(circle)).status, 204);
    EXPECT_EQ(from(prefix + "2", "PUT", batches(limitsCircle()), "x").status, 201);
}

TEST_F(RelayLimitsTest, CodesAreBoundedPerClientPerNetworkAndInAll)
{
    // Each to an address of its own, so the bound per recipient never applies. One client meets
    // its own bound, then its network (this /24) meets its own.
    for (int i = 0; i < cloudOptions.codesPerClient; ++i)
        ASSERT_EQ(ask(prefix + "1"), 200) << i;
    EXPECT_EQ(ask(prefix + "1"), 429);
    for (int i = cloudOptions.codesPerClient; i < cloudOptions.codesPerNetwork; ++i)
        ASSERT_EQ(ask(prefix + "2"), 200) << i;
    EXPECT_EQ(ask(prefix + "3"), 429);
    EXPECT_EQ(mailCount(), cloudOptions.codesPerNetwork);
    // An hour on, codes go out again.
    clock += 60 * 60 * 1000 + 1;
    EXPECT_EQ(ask(prefix + "3"), 200);
}

TEST_F(RelayLimitsTest, ANewcomerIsSentACodeWhileStrangersFloodFromManyAddresses)
{
    // A flood from many addresses of two networks takes what it can of the hourly total: all but
    // the fifth kept for newcomers.
    const int reserved = cloudOptions.codesPerHour / 5;
    const QByteArray site = prefix.left(prefix.lastIndexOf('.', prefix.size() - 2) + 1);
    int sent = 0;
    for (const QByteArray &network : {site + "201.", site + "202."}) {
        for (int address = 1; address <= 10; ++address) {
            while (ask(network + QByteArray::number(address)) == 200)
                ++sent;
        }
    }
    EXPECT_EQ(sent, cloudOptions.codesPerHour - reserved);
    // A recipient and a network that have not asked this hour still get one…
    const QByteArray newcomer = "172." + QByteArray::number(16 + QRandomGenerator::global()->bounded(16)) + "."
        + QByteArray::number(QRandomGenerator::global()->bounded(250)) + ".4";
    const QString email = freshEmail();
    EXPECT_EQ(ask(newcomer, email), 200);
    // …but not a second time, nor a recipient that asked before from another network.
    EXPECT_EQ(ask(newcomer), 429);
    clock += CloudServer::codeGapMs;
    EXPECT_EQ(ask("192.0.2.77", email), 429);
    EXPECT_EQ(ask("192.0.2.77"), 200);
    EXPECT_EQ(mailCount(), cloudOptions.codesPerHour - reserved + 2);
}

TEST_F(RelayLimitsTest, ReadsAreAnsweredWhileTheAccountServiceIsBusy)
{
    const QString circle = limitsCircle();
    ASSERT_EQ(from(prefix + "1", "PUT", batches(circle), "x").status, 201);
    // This thread is the account service's: while it waits here, it answers nothing.
    BlockingClient::Answer listed;
    std::thread reader([&] {
        BlockingClient client(relay->port());
        listed = client.request("GET", batches(circle).toLatin1(), "token");
    });
    reader.join();
    EXPECT_EQ(listed.status, 200);
    EXPECT_TRUE(listed.body.contains("\"size\":1"));
}

TEST_F(RelayLimitsTest, TheOperatorListsCirclesBySizeAndAgeAndDeletesOne)
{
    const QString small = limitsCircle(), large = limitsCircle();
    ASSERT_EQ(from(prefix + "1", "PUT", batches(small), QByteArray(10, 's')).status, 201);
    relayClock += 1000;
    ASSERT_EQ(from(prefix + "1", "PUT", batches(large), QByteArray(2000, 'l')).status, 201);
    const auto run = [&](const QStringList &arguments) {
        QProcess admin;
        admin.start(ServerProcess::program(), QStringList{QStringLiteral("--database"), relayOptions.database} + arguments);
        EXPECT_TRUE(admin.waitForFinished(15000));
        EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        return QString::fromUtf8(admin.readAllStandardOutput());
    };
    const QString bySize = run({QStringLiteral("--list-circles"), QStringLiteral("size")});
    ASSERT_TRUE(bySize.contains(small) && bySize.contains(large)) << bySize.toStdString();
    EXPECT_LT(bySize.indexOf(large), bySize.indexOf(small));
    const QString byAge = run({QStringLiteral("--list-circles"), QStringLiteral("age")});
    EXPECT_LT(byAge.indexOf(small), byAge.indexOf(large));
    const QString line = bySize.mid(bySize.indexOf(large)).section(u'\n', 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral(" 2000 "))) << line.toStdString();

    EXPECT_TRUE(run({QStringLiteral("--delete-circle"), large}).contains(QStringLiteral("2000 bytes")));
    EXPECT_EQ(from(prefix + "1", "GET", batches(large)).status, 404);
    EXPECT_FALSE(run({QStringLiteral("--list-circles"), QStringLiteral("size")}).contains(large));
    EXPECT_EQ(from(prefix + "1", "GET", batches(small)).status, 200);
}

TEST(RelayOperatorTest, MistakenCommandsAreRefusedAndTouchNothing)
{
    QTemporaryDir dir;
    const QString relay = dir.filePath(QStringLiteral("relay.sqlite"));
    {
        QString error;
        const auto store = RelayStore::open(relay, [] { return qint64(0); }, &error);
        ASSERT_TRUE(store && store->migrate(&error)) << error.toStdString();
    }
    const QString other = dir.filePath(QStringLiteral("other.sqlite"));
    {
        QString error;
        const auto connection = SqlConnection::open(other, &error);
        ASSERT_TRUE(connection && connection->execute("CREATE TABLE notes(text TEXT)")) << error.toStdString();
    }
    const QString typo = dir.filePath(QStringLiteral("typo/relay.sqlite"));
    const struct
    {
        const char *name;
        QStringList arguments;
        const char *said;
    } cases[] = {
        {"no circle named", {QStringLiteral("--database"), relay, QStringLiteral("--delete-circle"), QString()},
         "--delete-circle"},
        {"a mistyped path", {QStringLiteral("--database"), typo, QStringLiteral("--list-circles"), QStringLiteral("size")},
         "no relay database"},
        {"a mistyped path to delete from",
         {QStringLiteral("--database"), typo, QStringLiteral("--delete-circle"), QStringLiteral("c1")},
         "no relay database"},
        {"another program's database",
         {QStringLiteral("--database"), other, QStringLiteral("--list-circles"), QStringLiteral("age")},
         "no relay database"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess admin;
        admin.start(ServerProcess::program(), c.arguments);
        ASSERT_TRUE(admin.waitForFinished(15000));
        EXPECT_NE(admin.exitCode(), 0);
        EXPECT_TRUE(admin.readAllStandardError().contains(c.said));
        EXPECT_FALSE(admin.readAllStandardOutput().contains("circles"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("typo"))));
    QString error;
    const auto connection = SqlConnection::open(other, &error);
    ASSERT_TRUE(connection);
    SqlStatement &tables = connection->statement("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    ASSERT_TRUE(tables.run() && tables.next());
    EXPECT_EQ(tables.integer(0), 1);
    tables.reset();
}
