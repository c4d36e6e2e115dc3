/*
 * Runs relay servers on the loopback address and checks their answers over real HTTP, mostly
 * through RelayClient and LinkPairing, and with hand-made requests where a status or a malformed
 * request matters. The fixture starts one server per test, with small limits and a clock that the
 * test can shift. Tests work in circles or link channels of their own, because the database behind
 * the server may be shared between tests. Requests are awaited one at a time, so the order of ids
 * and the state of a circle can be checked exactly after each step. Later tests put a second
 * server, in this process or in another, over the same database.
 */
#include "RelayTestSupport.h"

#include "LinkPairing.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QScopeGuard>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The order of the members matters: they are destroyed from last to first, so the session goes
// before the server, and the server before the clock shift that its clock reads and the directory
// that may hold its database.
class RelayServerTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first. A failed ASSERT further down ends SetUp, and gtest then
        // skips the test body, so tests can rely on a started server.
        OndravaTest::SetUp();
        options.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // number is known only after start(), through server->port().
        options.port = 0;
        options.database = relayTestDatabase(dir);
        // Small limits keep the edge cases cheap: one byte over the batch limit is 65537 bytes,
        // and 51 batches already overflow a listing.
        options.maxBatchBytes = 64 * 1024;
        options.maxListLimit = 50;
        // The relay's clock, which a test moves on.
        options.clock = [this] { return QDateTime::currentMSecsSinceEpoch() + clockShift.load(); };
        server = std::make_unique<RelayServer>(options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }

    RelayClient client(const QString &circle, const QString &token = QStringLiteral("secret-token"))
    {
        // The port is read at the time of the call, so a client made after a test replaces the
        // server talks to the new one. The client gets a pointer to the fixture's session and must
        // not outlive it.
        return RelayClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->port())), circle, token, &session, {});
    }

    // A raw request, for what the client never sends.
    int rawStatus(const QByteArray &method, const QString &path, const QByteArray &token = "secret-token")
    {
        // The path is appended after arg() has run, so percent escapes in it are not mistaken for
        // place markers.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->port()) + path));
        // An empty token leaves the header out altogether, which is how a test asks without
        // credentials.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        // Bounded: a stalled exchange fails the test instead of holding the run. On the request,
        // not the session, which the relay client shares with bounds of its own.
        request.setTransferTimeout(30000);
        QNetworkReply *reply = session.sendCustomRequest(request, method);
        // The reply finishes asynchronously, so a local event loop runs until it does. The
        // connection is made before exec(), or the loop would have nothing to end it.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // An exchange that ends without an HTTP answer, such as a timeout or a refused connection,
        // has no such attribute and gives 0, which matches no expected status.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    QTemporaryDir dir;
    RelayServer::Options options;
    // Milliseconds added to the real time. Atomic, so the clock may be read from another thread
    // while a test changes it.
    std::atomic<qint64> clockShift{0};
    std::unique_ptr<RelayServer> server;
    QNetworkAccessManager session;
};

} // namespace

TEST_F(RelayServerTest, BatchesListInIdOrderAfterTheCursor)
{
    const QString circle = freshCircle();
    RelayClient relay = client(circle);
    EXPECT_TRUE(finish(relay.list(std::nullopt, 10)).value->items.isEmpty()); // unknown circle: 404 -> empty

    QStringList ids;
    for (int i = 0; i < 7; ++i) {
        // Each batch has its own size and content: number 0 is 10 times 'a', number 2 is 12 times
        // 'c', number 6 is 16 times 'g'. A mix-up between batches would show in the checks below.
        const auto id = finish(relay.upload(QByteArray(10 + i, 'a' + i)));
        ASSERT_TRUE(id.value) << (id.error ? id.error->message().toStdString() : "");
        EXPECT_TRUE(RelayClient::isBatchId(*id.value));
        ids << *id.value;
    }
    // Ids are compared as plain strings, so their text order has to be the order of upload. Equal
    // neighbours also count as sorted, hence the separate check that all seven differ.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 7);

    auto page = finish(relay.list(std::nullopt, 3));
    ASSERT_TRUE(page.value);
    ASSERT_EQ(page.value->items.size(), 3);
    EXPECT_TRUE(page.value->more);
    EXPECT_EQ(page.value->items.at(0), (RelayClient::BatchInfo{ids.at(0), 10}));
    // The cursor is exclusive: after id 4 only 5 and 6 remain, and as two is fewer than the limit
    // of ten there is no further page.
    page = finish(relay.list(ids.at(4), 10));
    ASSERT_EQ(page.value->items.size(), 2);
    EXPECT_FALSE(page.value->more);
    EXPECT_EQ(page.value->items.at(0).id, ids.at(5));
    EXPECT_EQ(finish(relay.download(ids.at(2))).value, QByteArray(12, 'c'));

    // A rewound cursor lists from five minutes before.
    EXPECT_EQ(finish(relay.list(relayListCursor(ids.at(6)), 50)).value->items.size(), 7);
}

TEST_F(RelayServerTest, ACircleBelongsToItsFirstToken)
{
    const QString circle = freshCircle();
    RelayClient owner = client(circle);
    // The first write claims the circle for the owner's token; everything the stranger tries below
    // is measured against that.
    ASSERT_TRUE(finish(owner.upload("mine")).value);
    ASSERT_TRUE(finish(owner.list(std::nullopt, 5)).value);
    bool ok = false;
    std::optional<RelayError> error;
    QCoro::waitFor(finishVoid(owner.uploadBlob(QStringLiteral("abc123"), "image"), &ok, &error));
    ASSERT_TRUE(ok);

    RelayClient stranger = client(circle, QStringLiteral("another-token"));
    EXPECT_EQ(finish(stranger.list(std::nullopt, 5)).error, RelayError::forbidden());
    EXPECT_EQ(finish(stranger.upload("theirs")).error, RelayError::forbidden());
    EXPECT_EQ(finish(stranger.downloadBlob(QStringLiteral("abc123"))).error, RelayError::forbidden());
    // Reset before each call, so that a true left over from the previous one cannot pass for this
    // result.
    ok = false;
    QCoro::waitFor(finishVoid(stranger.deleteCircle(), &ok, &error));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, RelayError::forbidden());
    // No token at all is answered with 401, before any question of whose circle it is.
    EXPECT_EQ(rawStatus("GET", QStringLiteral("/v1/c/%1/batches").arg(circle), QByteArray()), 401);

    // Another circle with the stranger's token is its own, and sees nothing of the first.
    RelayClient other = client(freshCircle(), QStringLiteral("another-token"));
    ASSERT_TRUE(finish(other.upload("theirs")).value);
    EXPECT_EQ(finish(other.list(std::nullopt, 10)).value->items.size(), 1);
    // The blob is still there, so the stranger's refused deletion removed nothing.
    EXPECT_EQ(finish(owner.downloadBlob(QStringLiteral("abc123"))).value, QByteArray("image"));

    ok = false;
    QCoro::waitFor(finishVoid(owner.deleteCircle(), &ok, &error));
    EXPECT_TRUE(ok);
    // Once deleted, the circle is unknown even to its former owner: a second DELETE gets 404,
    // while the client's list turns the same state into an empty page.
    EXPECT_EQ(rawStatus("DELETE", QStringLiteral("/v1/c/%1").arg(circle)), 404);
    EXPECT_TRUE(finish(owner.list(std::nullopt, 5)).value->items.isEmpty());
}

// The batch of a key change closes its circle: whoever still holds the circle's token (a device
// it removed) can neither write into it nor delete it before the others have read where it went.
TEST_F(RelayServerTest, AClosedCircleTakesNoWritesAndOutlivesItsDrain)
{
    const QString circle = freshCircle();
    RelayClient relay = client(circle);
    ASSERT_TRUE(finish(relay.upload("before")).value);
    // The last argument marks this batch as the one that closes the circle. It is stored like any
    // other batch and must be listed last.
    const auto closing = finish(relay.upload("key change", {}, true));
    ASSERT_TRUE(closing.value);

    EXPECT_EQ(finish(relay.upload("late")).error, RelayError::http(409));
    // A second closing batch is refused too, so of two competing key changes only the first one
    // stored counts.
    EXPECT_EQ(finish(relay.upload("competing key change", {}, true)).error, RelayError::http(409));
    EXPECT_EQ(failureOf(relay.uploadBlob(QStringLiteral("abc123"), "image")), RelayError::http(409));
    EXPECT_EQ(failureOf(relay.deleteCircle()), RelayError::http(409));
    // Still read in full, in the order written.
    const auto listed = finish(relay.list(std::nullopt, 10));
    ASSERT_TRUE(listed.value);
    ASSERT_EQ(listed.value->items.size(), 2);
    EXPECT_EQ(listed.value->items.last().id, *closing.value);
    EXPECT_EQ(finish(relay.download(*closing.value)).value, QByteArray("key change"));
    // Another token gets what it always got.
    EXPECT_EQ(finish(client(circle, QStringLiteral("another-token")).upload("x")).error, RelayError::forbidden());

    // The shift is exactly the drain time. The real time passed since the closing batch comes on
    // top, so the drain is over and the deletion refused above now succeeds.
    clockShift += RelayStore::drainMs;
    EXPECT_EQ(failureOf(relay.deleteCircle()), std::nullopt);
    EXPECT_TRUE(finish(relay.list(std::nullopt, 10)).value->items.isEmpty());
}

// A database of the version before circles could close is brought up to date where it is: its
// circles stay open, keep their batches and close as new ones do.
TEST_F(RelayServerTest, ADatabaseFromBeforeClosingIsMigratedInPlace)
{
    // Without the environment variable the test uses an SQLite file of its own, and schema stays
    // empty. The rest of the test takes an empty schema as the sign for SQLite.
    QString url = dir.filePath(QStringLiteral("old.sqlite"));
    QString schema;
    if (const QString shared = qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE"); !shared.isEmpty()) {
        // A schema of its own, so the tests sharing the database keep theirs.
        schema = QStringLiteral("m") + QUuid::createUuid().toString(QUuid::Id128);
        QString error;
        auto admin = RelayStore::open(shared, [] { return qint64(0); }, &error);
        ASSERT_TRUE(admin) << error.toStdString();
        ASSERT_TRUE(admin->connection().execute("CREATE SCHEMA " + schema.toStdString()));
        // The search path travels in the connection URL, so each connection opened with it finds
        // the unqualified table names in the new schema. %3D is the escaped equals sign, as the
        // option is itself a value inside the query.
        url = shared + (shared.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + schema;
    }
    // A failed ASSERT returns from the test at once, so the schema is dropped by a guard that runs
    // on each way out after this point.
    const auto dropSchema = qScopeGuard([&] {
        if (schema.isEmpty())
            return;
        QString error;
        if (auto admin = RelayStore::open(qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE"), [] { return qint64(0); },
                                          &error))
            admin->connection().execute("DROP SCHEMA " + schema.toStdString() + " CASCADE");
    });
    // The two databases name their binary column type differently, and the literal for the stored
    // bytes further down differs likewise.
    const std::string blob = schema.isEmpty() ? "BLOB" : "BYTEA";
    {
        // The block closes this connection before the server under test opens the same database.
        QString error;
        auto old = RelayStore::open(url, [] { return qint64(0); }, &error);
        ASSERT_TRUE(old) << error.toStdString();
        // Tables come before the rows that fill them. The circle's counters have to agree with its
        // single batch: used_bytes 3 for the three bytes of "old", batch_count 1, and last_ms 5
        // with seq 1, the two numbers that make up the id 000000000000005-00000001.
        for (const std::string &statement : {
                 std::string("CREATE TABLE schema_version(version INTEGER NOT NULL)"),
                 std::string("INSERT INTO schema_version(version) VALUES(3)"),
                 std::string("CREATE TABLE circles(id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, last_ms BIGINT NOT "
                             "NULL DEFAULT 0, seq BIGINT NOT NULL DEFAULT 0, used_bytes BIGINT NOT NULL DEFAULT 0, "
                             "batch_count BIGINT NOT NULL DEFAULT 0, created_ms BIGINT NOT NULL DEFAULT 0)"),
                 "CREATE TABLE batches(circle TEXT NOT NULL, id TEXT NOT NULL, size BIGINT NOT NULL, data " + blob
                     + " NOT NULL, PRIMARY KEY(circle, id))",
                 // The circle of the token "secret-token", with one batch.
                 std::string("INSERT INTO circles(id, token_hash, last_ms, seq, used_bytes, batch_count, created_ms) "
                             "VALUES('c00000000000000000000000000000001', "
                             "'930bbdc51b6aed5c2a5678fd6e28dee7a05e8a4b643cfc0b4427c3efb86c0d94', 5, 1, 3, 1, 5)"),
                 "INSERT INTO batches(circle, id, size, data) VALUES('c00000000000000000000000000000001', "
                 "'000000000000005-00000001', 3, " + std::string(schema.isEmpty() ? "X'6f6c64'" : "'old'::bytea") + ")",
             })
            ASSERT_TRUE(old->connection().execute(statement)) << old->errorString().toStdString();
    }
    // Only the database changes; limits and clock stay. The assignment below destroys the server
    // from SetUp, and the new one gets a port of its own, so the client has to be made after
    // start().
    options.database = url;
    server = std::make_unique<RelayServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    RelayClient relay = client(QStringLiteral("c00000000000000000000000000000001"));
    const auto listed = finish(relay.list(std::nullopt, 10));
    ASSERT_TRUE(listed.value) << (listed.error ? listed.error->message().toStdString() : "");
    ASSERT_EQ(listed.value->items.size(), 1);
    // The old content is read through the new server, which shows that the rows were kept and not
    // just the tables.
    EXPECT_EQ(finish(relay.download(listed.value->items.first().id)).value, QByteArray("old"));
    ASSERT_TRUE(finish(relay.upload("new")).value);
    ASSERT_TRUE(finish(relay.upload("key change", {}, true)).value);
    EXPECT_EQ(finish(relay.upload("late")).error, RelayError::http(409));
}

TEST_F(RelayServerTest, BadRequestsGetAClearStatus)
{
    const QString circle = freshCircle();
    RelayClient relay = client(circle);
    // Sixty batches are ten more than maxListLimit, so a capped listing returns 50 and still
    // reports more.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(finish(relay.upload("x")).value);
    // A huge limit is capped, never honoured.
    const auto capped = finish(relay.list(std::nullopt, 1000000000));
    ASSERT_TRUE(capped.value);
    EXPECT_EQ(capped.value->items.size(), 50);
    EXPECT_TRUE(capped.value->more);
    // Malformed input gets 400, while a well-formed id that is not stored, or an unknown version
    // prefix, gets 404. arg() replaces only the lowest-numbered marker, %1, so escapes such as %27
    // and %20 reach the server as written. The path with a%2Fb must not go through arg(), which
    // would take its %2 for a marker.
    const struct
    {
        QString path;
        int status;
    } cases[] = {
        {QStringLiteral("/v1/c/%1/batches?limit=1000000000").arg(circle), 200},
        {QStringLiteral("/v1/c/%1/batches?limit=0").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/batches?limit=abc").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/batches?after=garbage").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/batches?after=%27%20OR%201=1").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/batches/..%2F..%2Fx").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/blobs/a..b").arg(circle), 400},
        {QStringLiteral("/v1/c/%1/batches/000000000000001-00000001").arg(circle), 404},
        {QStringLiteral("/v1/c/a%2Fb/batches"), 400},
        {QStringLiteral("/v2/c/%1/batches").arg(circle), 404},
    };
    for (const auto &c : cases) {
        // Names the path in a failure message, as the loop reports the same source line for each
        // case.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(rawStatus("GET", c.path), c.status);
    }
}

TEST_F(RelayServerTest, OversizedBodiesAreRefusedBeforeTheyArrive)
{
    const QString circle = freshCircle();
    const struct
    {
        // Written out by hand because a normal HTTP client would go on to send the body. The
        // second head announces no length, so the size cannot be judged beforehand and the answer
        // is 411.
        QByteArray head;
        QByteArray expected;
    } cases[] = {
        // Announced too big: refused on the headers alone, with nothing of the body sent.
        {"PUT /v1/c/" + circle.toLatin1() + "/batches HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\n"
         "Content-Length: 1000000000\r\n\r\n",
         "HTTP/1.1 413"},
        {"PUT /v1/c/" + circle.toLatin1() + "/batches HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\n"
         "Transfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        const QByteArray answer = rawAnswerHead(server->port(), c.head);
        EXPECT_TRUE(answer.startsWith(c.expected)) << answer.toStdString();
    }
    // Just within the limit still works.
    EXPECT_TRUE(finish(client(circle).upload(QByteArray(options.maxBatchBytes, 'x'))).value);
    // 65537 bytes, one more than the batch just accepted.
    const auto tooBig = finish(client(circle).upload(QByteArray(options.maxBatchBytes + 1, 'x')));
    ASSERT_TRUE(tooBig.error);
    EXPECT_EQ(tooBig.error->status(), 413);
}

TEST_F(RelayServerTest, TwoServersOverOneDatabaseListEveryBatchInOrder)
{
    // Copied options mean the same database, limits and clock, while port 0 again gives this
    // server a port of its own.
    RelayServer second(options);
    QString error;
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    const QString circle = freshCircle();
    RelayClient a = client(circle);
    RelayClient b(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(second.port())), circle,
                  QStringLiteral("secret-token"), &session, {});
    QStringList uploaded;
    for (int i = 0; i < 20; ++i) {
        // Uploads alternate between the servers and listings follow a different rhythm, so the
        // pairs vary: batch 0 is written on a and listed on b, batch 1 the other way round, batch
        // 2 is written and listed on a.
        RelayClient &node = i % 2 ? b : a;
        const auto id = finish(node.upload(QByteArray::number(i)));
        ASSERT_TRUE(id.value);
        uploaded << *id.value;
        // Listings on either node see everything so far, in order.
        const auto listed = finish((i % 3 ? a : b).list(std::nullopt, 100));
        ASSERT_TRUE(listed.value);
        QStringList ids;
        for (const auto &item : listed.value->items)
            ids << item.id;
        // Each upload ends before the next begins, so ids must ascend across both servers, even
        // when two fall into the same millisecond. Twenty batches stay below the list limit of 50,
        // so one page holds them all.
        EXPECT_EQ(ids, uploaded);
    }
}

TEST_F(RelayServerTest, ASecondServerProcessListsTheSameBatchesInOrder)
{
    // The other process takes its port from the command line, so a free one is found first. The
    // probe lives in a block of its own because the port must be released before the process can
    // bind it.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QProcess other;
    // The server program is expected in the same directory as the test binary.
    other.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"));
    other.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--database"), options.database,
                        QStringLiteral("--quiet")});
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start();
    ASSERT_TRUE(other.waitForStarted(10000));
    bool listening = false;
    // A started process is not yet a listening one, so the port is tried until it accepts a
    // connection: at most 100 rounds of up to 100 ms waiting and 50 ms sleep, about 15 seconds.
    for (int i = 0; i < 100 && !listening; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        listening = socket.waitForConnected(100);
        if (!listening)
            QThread::msleep(50);
    }
    ASSERT_TRUE(listening);

    const QString circle = freshCircle();
    RelayClient here = client(circle);
    RelayClient there(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), circle, QStringLiteral("secret-token"),
                      &session, {});
    QStringList uploaded;
    for (int i = 0; i < 20; ++i) {
        const auto id = finish((i % 2 ? there : here).upload(QByteArray::number(i)));
        ASSERT_TRUE(id.value) << i;
        uploaded << *id.value;
    }
    // Both servers must give the full list in upload order, including the batches that the other
    // process wrote.
    for (RelayClient *node : {&here, &there}) {
        const auto listed = finish(node->list(std::nullopt, 100));
        ASSERT_TRUE(listed.value);
        QStringList ids;
        for (const auto &item : listed.value->items)
            ids << item.id;
        EXPECT_EQ(ids, uploaded);
    }
    EXPECT_EQ(finish(there.upload("x")).value.has_value(), true);
    // The circle was claimed through the server in this process, yet the other one refuses a wrong
    // token: ownership is read from the shared database, not from memory.
    EXPECT_EQ(finish(RelayClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), circle, QStringLiteral("wrong"),
                                 &session, {})
                         .list(std::nullopt, 5))
                  .error,
              RelayError::forbidden());
    // Asks the process to end and gives it five seconds. If it is still running after that, or an
    // ASSERT left the test earlier, the QProcess destructor kills it.
    other.terminate();
    other.waitForFinished(5000);
}

TEST_F(RelayServerTest, LinkChannelIsWrittenOnceAndExpires)
{
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
    // Sixteen random bytes as 32 lower-case hex digits. The checks below break that form with
    // upper case and with 31 digits.
    const QString channel = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
    // A channel without an answer is not an error: the request succeeds, and the value it carries
    // tests as false.
    EXPECT_FALSE(*finish(LinkPairing::fetchAnswer(channel, base, &session)).value);

    // The empty token sends no Authorization header, and the answer is still 400 rather than 401:
    // link channels work without a token.
    EXPECT_EQ(rawStatus("PUT", QStringLiteral("/v1/link/") + channel.toUpper(), {}), 400);
    EXPECT_EQ(rawStatus("PUT", QStringLiteral("/v1/link/") + channel.left(31), {}), 400);
    EXPECT_EQ(rawStatus("PUT", QStringLiteral("/v1/link/") + channel, {}), 400); // empty body
    EXPECT_EQ(failureOf(LinkPairing::send(channel, QByteArray(2000, 1), base, &session)),
              RelayError::http(413));

    const QByteArray answer(93, 7);
    EXPECT_FALSE(failureOf(LinkPairing::send(channel, answer, base, &session)));
    // The second answer differs from the first in content only, so the fetch that follows shows
    // which was kept: the 93 bytes of 7, not of 8.
    EXPECT_EQ(failureOf(LinkPairing::send(channel, QByteArray(93, 8), base, &session)),
              RelayError::http(409));
    EXPECT_EQ(*finish(LinkPairing::fetchAnswer(channel, base, &session)).value, answer);

    // Ten minutes on, the answer is gone and the channel can be used again.
    clockShift = RelayStore::linkLifetimeMs + 1000;
    EXPECT_FALSE(*finish(LinkPairing::fetchAnswer(channel, base, &session)).value);
    EXPECT_FALSE(failureOf(LinkPairing::send(channel, QByteArray(93, 9), base, &session)));
}
