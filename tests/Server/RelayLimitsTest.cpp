#include "BlockingClient.h"
#include "CloudTestSupport.h"
#include "RawClient.h"
#include "ServerProcess.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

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
        relayOptions.reservedStorageBytes = reserved;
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
    // What only circles older than a week may fill.
    static constexpr qint64 reserved = 2000;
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
    EXPECT_EQ(accepted, int((room - reserved) / 1000));
    EXPECT_EQ(last.status, 507);
    EXPECT_EQ(last.body.trimmed(), "server storage is full");
    const Answer blob = from(prefix + "1", "PUT", QStringLiteral("/v1/c/%1/blobs/picture").arg(circle), "p");
    EXPECT_EQ(blob.status, 507);
    EXPECT_EQ(from(prefix + "2", "PUT", batches(limitsCircle()), "x").status, 507);

    // A deleted circle makes room again.
    EXPECT_EQ(from(prefix + "1", "DELETE", QStringLiteral("/v1/c/%1").arg(circle)).status, 204);
    EXPECT_EQ(from(prefix + "2", "PUT", batches(limitsCircle()), "x").status, 201);
}

TEST_F(RelayLimitsTest, AnEstablishedCircleStillGrowsWhenNewOnesFillTheServer)
{
    // A circle a device has used for weeks…
    const QString owned = limitsCircle();
    const qint64 started = relayClock;
    relayClock -= 30 * RelayStore::dayMs;
    ASSERT_EQ(from(prefix + "1", "PUT", batches(owned), QByteArray(1000, 'o')).status, 201);
    relayClock = started;
    // …while a stranger's new circle takes all the room but the reserve.
    const QString strangers = limitsCircle();
    int taken = 0;
    Answer last;
    while (taken < 10 && (last = from(prefix + "2", "PUT", batches(strangers), QByteArray(1000, 's'))).status == 201)
        ++taken;
    EXPECT_EQ(taken, int((room - reserved) / 1000) - 1);
    EXPECT_EQ(last.status, 507);
    EXPECT_EQ(last.body.trimmed(), "server storage is full");
    EXPECT_EQ(from(prefix + "3", "PUT", batches(limitsCircle()), "x").status, 507);
    // The owner's circle grows into the reserve, up to the server's cap.
    EXPECT_EQ(from(prefix + "1", "PUT", batches(owned), QByteArray(1000, 'o')).status, 201);
    EXPECT_EQ(from(prefix + "1", "PUT", QStringLiteral("/v1/c/%1/blobs/photo").arg(owned), QByteArray(1000, 'p')).status,
              201);
    EXPECT_EQ(from(prefix + "1", "PUT", batches(owned), "o").status, 507);
}

namespace {

// Young circles with a small allowance a day, on a server with room enough.
class RelayNewCircleTest : public RelayLimitsTest
{
protected:
    void configure() override
    {
        RelayLimitsTest::configure();
        relayOptions.maxStorageBytes += 100'000;
        relayOptions.quota.newCircleBytes = 1500;
    }
};

} // namespace

TEST_F(RelayNewCircleTest, ANewCircleHoldsMoreForEachDayItIsWrittenTo)
{
    const QString circle = limitsCircle();
    const auto put = [&](const QString &path, int size) {
        const Answer answer = from(prefix + "1", "PUT", path, QByteArray(size, 'n'));
        return answer.status == 507 ? answer.body.trimmed() : QByteArray::number(answer.status);
    };
    const QString batchPath = batches(circle);
    const QString blobPath = QStringLiteral("/v1/c/%1/blobs/photo").arg(circle);
    // Its first day: 1500 bytes, batches and blobs together.
    EXPECT_EQ(put(batchPath, 1000), "201");
    EXPECT_EQ(put(batchPath, 1000), "quota_exceeded");
    EXPECT_EQ(put(blobPath, 600), "quota_exceeded");
    EXPECT_EQ(put(blobPath, 500), "201");
    // A second day written: 3000.
    relayClock += RelayStore::dayMs;
    EXPECT_EQ(put(batchPath, 1000), "201");
    EXPECT_EQ(put(batchPath, 1000), "quota_exceeded");
    // Days it was not written to count for nothing.
    relayClock += 3 * RelayStore::dayMs;
    EXPECT_EQ(put(batchPath, 2000), "201");
    EXPECT_EQ(put(batchPath, 1), "quota_exceeded");
    // A week after it was made, the circle's quota holds alone.
    relayClock += 3 * RelayStore::dayMs;
    EXPECT_EQ(put(batchPath, 20'000), "201");
    // A new circle's first upload is held to the first day's allowance too.
    EXPECT_EQ(put(batches(limitsCircle()), 1501), "quota_exceeded");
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

namespace {

// A code request for `email` sent by a thread of its own, as `client` behind the proxy.
BlockingClient::Answer askOnItsOwn(quint16 port, const QByteArray &client, const QString &email = {})
{
    BlockingClient blocking(port);
    const QString to = email.isEmpty()
        ? QStringLiteral("on-its-own.") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org")
        : email;
    const QByteArray body = QByteArray::fromStdString(json{{"email", to.toStdString()}, {"purpose", "register"}}.dump());
    return blocking.request("POST", "/v1/account/code", {}, body,
                            "Content-Type: application/json\r\nX-Forwarded-For: " + client + "\r\n");
}

} // namespace

TEST_F(RelayLimitsTest, CodeRequestsPastAClientsTriesAreRefusedWithoutWaiting)
{
    const QByteArray stranger = prefix + "8";
    int refused = 0;
    for (int i = 0; i < 2 * cloudOptions.codesPerClient; ++i)
        refused += ask(stranger) == 429;
    EXPECT_EQ(refused, cloudOptions.codesPerClient);
    // This thread is the account service's: while it waits here, that service answers nothing,
    // and the next try is refused all the same.
    BlockingClient::Answer answer;
    std::thread other([&] { answer = askOnItsOwn(relay->port(), stranger); });
    other.join();
    EXPECT_EQ(answer.status, 429);
    EXPECT_EQ(answer.body, R"({"error":"rate_limited"})");
}

TEST_F(RelayLimitsTest, ANetworksFirstCodeRequestGoesAheadOfThoseWaiting)
{
    const QByteArray site = prefix.left(prefix.lastIndexOf('.', prefix.size() - 2) + 1);
    const QByteArray crowded = site + "211.";
    ASSERT_EQ(ask(crowded + "1"), 200);
    // As many as the network may try after its first, so each waits for the account service.
    const int waiters = 2 * cloudOptions.codesPerNetwork - 1;
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    std::atomic<int> finished{0};
    std::vector<std::thread> waiting;
    const auto send = [&](const QByteArray &client, const QString &email) {
        waiting.emplace_back([&, client, email] {
            askOnItsOwn(relay->port(), client, email);
            ++finished;
        });
    };
    // This thread does not serve the account service meanwhile: the requests wait for it.
    for (int i = 0; i < waiters; ++i)
        send(crowded + QByteArray::number(10 + i), QStringLiteral("crowd-%1-%2@example.org").arg(tag).arg(i));
    QThread::msleep(300);
    send("192.0.2." + QByteArray::number(QRandomGenerator::global()->bounded(1, 250)),
         QStringLiteral("newcomer-%1@example.org").arg(tag));
    QThread::msleep(200);
    QElapsedTimer spent;
    spent.start();
    while (finished < waiters + 1 && spent.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto &thread : waiting)
        thread.join();
    // The mails in the order they were sent: the newcomer's before the crowd's, or after one or
    // two of them whose bodies were read a moment sooner (in turn, it would come after all four).
    QStringList order;
    const QDir folder(cloudOptions.mail.folder);
    for (const QString &name : folder.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile mail(folder.filePath(name));
        if (!mail.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = mail.readAll();
        if (text.contains(tag.toLatin1()))
            order << QString::fromLatin1(text.mid(text.indexOf("To: ") + 4)).section(u'\r', 0, 0);
    }
    ASSERT_EQ(order.size(), cloudOptions.codesPerNetwork) << order.join(u' ').toStdString();
    const qsizetype newcomer = order.indexOf(QStringLiteral("newcomer-%1@example.org").arg(tag));
    EXPECT_TRUE(newcomer >= 0 && newcomer <= 2) << order.join(u' ').toStdString();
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

TEST_F(RelayLimitsTest, TheOperatorListsCirclesBySizeAgeAndGrowthAndDeletesOne)
{
    const QString old = limitsCircle(), small = limitsCircle(), large = limitsCircle();
    const qint64 started = relayClock;
    relayClock -= 20 * RelayStore::dayMs;
    ASSERT_EQ(from(prefix + "1", "PUT", batches(old), QByteArray(2000, 'o')).status, 201);
    relayClock = started;
    ASSERT_EQ(from(prefix + "1", "PUT", batches(small), QByteArray(10, 's')).status, 201);
    relayClock += 1000;
    ASSERT_EQ(from(prefix + "1", "PUT", batches(large), QByteArray(900, 'l')).status, 201);
    const auto run = [&](const QStringList &arguments) {
        QProcess admin;
        admin.start(ServerProcess::program(), QStringList{QStringLiteral("--database"), relayOptions.database} + arguments);
        EXPECT_TRUE(admin.waitForFinished(15000));
        EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
        return QString::fromUtf8(admin.readAllStandardOutput());
    };
    const auto order = [&](const QString &listing) {
        return std::vector<qsizetype>{listing.indexOf(old), listing.indexOf(small), listing.indexOf(large)};
    };
    const QString bySize = run({QStringLiteral("--list-circles"), QStringLiteral("size")});
    ASSERT_TRUE(bySize.contains(old) && bySize.contains(small) && bySize.contains(large)) << bySize.toStdString();
    const auto size = order(bySize);
    EXPECT_TRUE(size[0] < size[2] && size[2] < size[1]);
    const auto age = order(run({QStringLiteral("--list-circles"), QStringLiteral("age")}));
    EXPECT_TRUE(age[0] < age[1] && age[1] < age[2]);
    // The one that took most a day since it was made leads: 900 today, against 2000 over 20 days.
    const QString byGrowth = run({QStringLiteral("--list-circles"), QStringLiteral("growth")});
    const auto growth = order(byGrowth);
    EXPECT_TRUE(growth[2] < growth[0] && growth[0] < growth[1]) << byGrowth.toStdString();
    // Its bytes, bytes a day over 20 days and a little more, days written, batches.
    const QStringList fields = byGrowth.mid(byGrowth.indexOf(old)).section(u'\n', 0, 0).simplified().split(u' ');
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields.mid(1, 4), (QStringList{QStringLiteral("2000"), fields[2], QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_TRUE(fields[2] == QLatin1String("100") || fields[2] == QLatin1String("99")) << fields[2].toStdString();

    EXPECT_TRUE(run({QStringLiteral("--delete-circle"), large}).contains(QStringLiteral("900 bytes")));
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
