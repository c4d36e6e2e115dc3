/*
 * Checks that the relay keeps what it acknowledged, at three levels. A separate server process is
 * killed during uploads, and its database is read back through a second process. The RelayWriter
 * tests hold SQLite's write lock from a connection of their own, so that submitted jobs pile up,
 * then roll back and look at how the jobs were grouped, ordered and answered. The last test runs a
 * RelayServer and watches its write-ahead log file shrink to nothing.
 */
#include "BlockingClient.h"
#include "RelayServer.h"
#include "RelayStore.h"
#include "RelayWriter.h"
#include "ServerProcess.h"
#include "SqliteConnection.h"
#include "TestEnvironment.h"

#include "Eventually.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Empty when the variable is not set; the kill test then uses a SQLite file in its temporary
// directory.
QString sharedDatabase()
{
    return qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE");
}

// A new name per call, so runs that share one database do not find each other's batches.
QByteArray freshCircle()
{
    return "c" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
}

// Every batch of a circle in the relay's order: (id, size).
std::vector<std::pair<std::string, qint64>> listAll(BlockingClient &client, const QByteArray &circle,
                                                    const QByteArray &token)
{
    std::vector<std::pair<std::string, qint64>> out;
    QByteArray after;
    // Each page asks for up to 1000 items after the last id seen. The page count is bounded, so
    // the loop ends even if the server kept reporting more.
    for (int page = 0; page < 1000; ++page) {
        const auto listed = client.request("GET", "/v1/c/" + circle + "/batches?limit=1000"
                                                      + (after.isEmpty() ? QByteArray() : "&after=" + after),
                                           token);
        // A failed page returns what was gathered so far; the caller notices by the missing
        // batches.
        if (listed.status != 200)
            return out;
        const auto body = nlohmann::json::parse(listed.body.toStdString());
        for (const auto &item : body["items"])
            out.emplace_back(item["id"].get<std::string>(), item["size"].get<qint64>());
        // Without a single item there is no last id to go on from, so an empty list ends here
        // whatever "more" says.
        if (!body["more"].get<bool>() || out.empty())
            return out;
        after = QByteArray::fromStdString(out.back().first);
    }
    return out;
}

// Skips the first 16 characters of an id and reads the rest as a hexadecimal number: 16 characters
// followed by "1f" give 31. A shorter id makes substr throw.
qint64 sequenceOf(const std::string &id)
{
    return std::stoll(id.substr(16), nullptr, 16);
}

} // namespace

// The server killed outright while clients upload: whatever it acknowledged is there when it
// comes back, whole, and each circle's batches follow one another without a gap.
TEST(RelayKilledTest, NoAcknowledgedUploadIsLostOrTorn)
{
    QTemporaryDir dir;
    const QString database = sharedDatabase().isEmpty() ? dir.filePath(QStringLiteral("relay.sqlite")) : sharedDatabase();
    // Port 0 lets the system choose a free port, which start() returns. The same arguments start
    // the second process, so it opens the same database.
    const QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
                                   QStringLiteral("--quiet")};
    ServerProcess server;
    const quint16 port = server.start(arguments);
    ASSERT_NE(port, 0) << server.said().toStdString();

    // Six clients share three circles, two on each (0 and 3 on the first), so numbering is also
    // tested with writers competing for one circle.
    const std::vector<QByteArray> circles = {freshCircle(), freshCircle(), freshCircle()};
    const QByteArray token = "killed-token";
    std::mutex mutex;
    std::map<std::string, QByteArray> acknowledged; // id -> body
    std::atomic<int> uploads{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            BlockingClient client(port);
            for (int i = 0; i < 100'000; ++i) {
                const QByteArray circle = circles[std::size_t(c) % circles.size()];
                // Sizes differ, so a torn or mixed-up batch shows.
                const QByteArray body = QByteArray::number(c) + '-' + QByteArray::number(i) + '-'
                    + QByteArray(100 + (i * 37 + c) % 3000, char('a' + (i + c) % 26));
                const auto answer = client.request("PUT", "/v1/c/" + circle + "/batches", token, body);
                // This is how a client normally ends: once the server is killed, the request
                // brings no 201. An upload cut off here is not recorded, as nobody was told it was
                // stored.
                if (answer.status != 201)
                    return;
                const std::string id = nlohmann::json::parse(answer.body.toStdString())["id"].get<std::string>();
                std::lock_guard lock(mutex);
                // The key is circle and id joined by a slash, entered only after the 201 was read.
                // The lock is needed because six threads write to this map.
                acknowledged[circle.toStdString() + '/' + id] = body;
                ++uploads;
            }
        });
    }
    // Waits for enough acknowledged uploads, so the kill falls in the middle of steady writing.
    ASSERT_EVENTUALLY(uploads >= 300, 20000);
    // The kill comes before the joins, since the clients go on uploading until a request fails.
    // After the joins the map is read without the lock.
    server.kill();
    for (auto &client : clients)
        client.join();

    ServerProcess again;
    const quint16 port2 = again.start(arguments);
    ASSERT_NE(port2, 0) << again.said().toStdString();
    BlockingClient reader(port2);
    std::size_t found = 0;
    for (const QByteArray &circle : circles) {
        SCOPED_TRACE(circle.toStdString());
        const auto listed = listAll(reader, circle, token);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const auto &[id, size] = listed[i];
            if (i > 0) {
                ASSERT_LT(listed[i - 1].first, id);
                // Holds for unacknowledged batches too: a number used up by a write that was not
                // stored would show as a gap.
                ASSERT_EQ(sequenceOf(id), sequenceOf(listed[i - 1].first) + 1) << "a gap before " << id;
            }
            const auto downloaded = reader.request("GET", "/v1/c/" + circle + "/batches/" + QByteArray::fromStdString(id),
                                                   token);
            ASSERT_EQ(downloaded.status, 200);
            ASSERT_EQ(downloaded.body.size(), size);
            // A batch may be stored although its answer never reached the client, so an unknown id
            // is no error. Only known ones are compared and counted.
            const auto known = acknowledged.find(circle.toStdString() + '/' + id);
            if (known != acknowledged.end()) {
                EXPECT_EQ(downloaded.body, known->second);
                ++found;
            }
        }
    }
    // Ids in a listing strictly increase, so none is counted twice, and equal numbers mean that
    // each acknowledged upload was found.
    EXPECT_EQ(found, acknowledged.size()) << "acknowledged uploads missing after the kill";
}

namespace {

// Migrates only if opening succeeded. The result can be null, since a failed expectation does not
// stop the caller.
std::unique_ptr<RelayStore> openStore(const QString &file)
{
    QString error;
    auto store = RelayStore::open(file, [] { return QDateTime::currentMSecsSinceEpoch(); }, &error);
    EXPECT_TRUE(store && store->migrate(&error)) << error.toStdString();
    return store;
}

// A connection of the test's own to the relay's SQLite file.
QSqlDatabase sideConnection(const QString &file, const QString &name)
{
    // Qt keeps connections by name. Callers hold the handle and its queries in an inner block,
    // because removeDatabase() must come after the last of them is gone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    EXPECT_TRUE(db.open());
    return db;
}

} // namespace

// Writes that queue up are stored in one transaction; one that the database refuses (as a
// failing disk would) and ones the rules refuse leave every other write of their group stored
// and answered as it would have been alone.
TEST(RelayWriterTest, AFailedWriteTakesNoOtherOfItsGroupWithIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relay.sqlite"));
    std::unique_ptr<RelayStore> store = openStore(file);
    ASSERT_TRUE(store);
    // The limit of 2500 lies below the 2600-byte write in the table; the other writes come nowhere
    // near it.
    store->setQuota({2500, 100});
    {
        QSqlDatabase db = sideConnection(file, QStringLiteral("refusing"));
        QSqlQuery q(db);
        // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
        // test can see whether the writer keeps the rest of the group.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_thirteen BEFORE INSERT ON batches WHEN NEW.size = 13 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")))
            << q.lastError().text().toStdString();
        // The writer waits for this lock while the writes queue up behind it.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));

        using R = RelayStore::Result;
        // The order matters: the first row ties circle "one" to hash-a, which is why hash-b is
        // forbidden later. Accepted rows stand on both sides of the refused ones.
        const struct
        {
            const char *name;
            std::string circle;
            std::string token;
            int size;
            R expected;
        } cases[] = {
            {"the first of a circle", "one", "hash-a", 10, R::ok},
            {"refused by the database", "one", "hash-a", 13, R::failed},
            {"another circle", "two", "hash-a", 11, R::ok},
            {"after the refused one", "one", "hash-a", 12, R::ok},
            {"another's token", "one", "hash-b", 14, R::forbidden},
            {"past the quota", "two", "hash-a", 2600, R::quota},
            {"the last", "two", "hash-a", 15, R::ok},
        };
        std::mutex mutex;
        // An empty entry means not answered yet. The vector has its full size beforehand, and it
        // and the mutex are declared before the writer, so they outlive its callbacks.
        std::vector<std::optional<R>> results(std::size(cases));
        RelayWriter::Limits limits;
        // Both writer limits are 1 GiB, so a refusal can come only from the store or the database.
        limits.maxStorageBytes = 1 << 30;
        limits.maxQueuedBytes = 1 << 30;
        RelayWriter writer(std::move(store), limits);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            RelayWriter::Job job;
            job.kind = RelayWriter::Job::Kind::upload;
            job.key = cases[i].circle;
            job.tokenHash = cases[i].token;
            job.body = HttpBody(QByteArray(cases[i].size, 'x'));
            job.done = [&, i](const RelayWriter::Outcome &outcome) {
                std::lock_guard lock(mutex);
                results[i] = outcome.result;
            };
            // True means that the job was queued; its result arrives later through done.
            ASSERT_TRUE(writer.submit(std::move(job)));
        }
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        ASSERT_EVENTUALLY(std::all_of(results.begin(), results.end(), [&](const auto &r) {
            std::lock_guard lock(mutex);
            return r.has_value();
        }));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(*results[i], cases[i].expected);
        }
        // Only the four accepted writes count, 48 bytes; the sizes 13, 14 and 2600 must leave no
        // trace in the total.
        EXPECT_EQ(writer.storedBytes(), 10 + 11 + 12 + 15);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("refusing"));
    std::unique_ptr<RelayStore> reader = openStore(file);
    std::vector<qint64> sizes;
    bool more = false;
    // The writer took the first store over, so a new one reads the file. Circle "one" must hold 10
    // and 12 in that order, without the refused 13 and 14.
    ASSERT_EQ(reader->list("one", "hash-a", "", 100, [&](std::string_view, qint64 size) { sizes.push_back(size); }, &more),
              RelayStore::Result::ok);
    EXPECT_EQ(sizes, (std::vector<qint64>{10, 12}));
}

// A client that sends many large writes waits for its own: another's small write is stored in
// the next transaction, and no client fills more than its share of the queue.
TEST(RelayWriterTest, OneClientsManyWritesWaitForItsOwn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relay.sqlite"));
    std::unique_ptr<RelayStore> store = openStore(file);
    ASSERT_TRUE(store);
    {
        QSqlDatabase db = sideConnection(file, QStringLiteral("holding"));
        QSqlQuery q(db);
        // The writer waits for this lock while the writes queue up behind it.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        RelayWriter::Limits limits;
        limits.maxStorageBytes = 1 << 30;
        // An eighth of this is 4 MiB, the share of one client that the submissions below are
        // measured against.
        limits.maxQueuedBytes = 32 * 1024 * 1024;
        RelayWriter writer(std::move(store), limits);
        // Let go of before the writer goes, whatever fails.
        auto release = qScopeGuard([&] { q.exec(QStringLiteral("ROLLBACK")); });
        std::mutex mutex;
        std::vector<std::string> stored;
        const auto job = [&](const std::string &client, const std::string &circle, int size) {
            RelayWriter::Job out;
            out.kind = RelayWriter::Job::Kind::upload;
            out.key = circle;
            out.tokenHash = "hash-" + client;
            out.client = client;
            out.body = HttpBody(QByteArray(size, 'x'));
            // The name is captured by value because client and circle are gone when the callback
            // runs. A refused write gets a suffix, so it cannot match the names expected below.
            out.done = [&, name = client + '/' + circle](const RelayWriter::Outcome &outcome) {
                std::lock_guard lock(mutex);
                stored.push_back(outcome.result == RelayStore::Result::ok ? name : name + " refused");
            };
            return out;
        };
        ASSERT_TRUE(writer.submit(job("stranger", "s0", 100 * 1024)));
        // Gives the writer time to take up s0 alone and block on the lock; the jobs that follow
        // then queue behind it.
        QThread::msleep(50);
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(writer.submit(job("stranger", "s" + std::to_string(i), 100 * 1024)));
        ASSERT_TRUE(writer.submit(job("owner", "mine", 1024)));
        // A share of an eighth of the queue each.
        EXPECT_FALSE(writer.submit(job("stranger", "s21", 3 * 1024 * 1024)));
        // The stranger has at least 2000 KiB waiting, and 3 MiB more would pass 4096 KiB. The same
        // 3 MiB from a client with nothing queued fits.
        EXPECT_TRUE(writer.submit(job("other", "big", 3 * 1024 * 1024)));
        release.dismiss();
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        ASSERT_EVENTUALLY([&] {
            std::lock_guard lock(mutex);
            // The stranger's 21 writes, the owner's one and the big one; s21 was turned away at
            // submit.
            return stored.size() == 23;
        }());
        EXPECT_EQ(stored.at(0), "stranger/s0");
        // Submitted after 21 writes of the stranger, yet stored right behind the one already under
        // way.
        EXPECT_EQ(stored.at(1), "owner/mine");
        EXPECT_EQ(std::count(stored.begin(), stored.end(), "other/big"), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holding"));
}

// Another writer of this process (the account service's) waiting for the lock has it after
// the write at hand: the writer commits what it has rather than hold the lock for its whole
// group.
TEST(RelayWriterTest, AWriterOfThisProcessWaitingHasTheLockBetweenWrites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relay.sqlite"));
    std::unique_ptr<RelayStore> store = openStore(file);
    ASSERT_TRUE(store);
    {
        QSqlDatabase db = sideConnection(file, QStringLiteral("waiting"));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        RelayWriter::Limits limits;
        limits.maxStorageBytes = 1 << 30;
        limits.maxQueuedBytes = 1 << 30;
        RelayWriter writer(std::move(store), limits);
        auto release = qScopeGuard([&] { q.exec(QStringLiteral("ROLLBACK")); });
        std::atomic<int> done{0};
        // Announces a waiting writer for as long as the object lives. The optional lets the test
        // end that in the middle, with reset().
        std::optional<SqliteConnection::WantsWriteLock> waiting;
        waiting.emplace();
        const quint64 before = writer.commits();
        for (int i = 0; i < 10; ++i) {
            RelayWriter::Job job;
            job.kind = RelayWriter::Job::Kind::upload;
            job.key = "circle";
            job.tokenHash = "hash";
            job.body = HttpBody(QByteArray(100, 'x'));
            job.done = [&](const RelayWriter::Outcome &) { ++done; };
            ASSERT_TRUE(writer.submit(std::move(job)));
        }
        release.dismiss();
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        ASSERT_EVENTUALLY(done == 10);
        // Ten writes take ten commits, although they were queued together: with someone waiting,
        // the writer lets go of the lock after each.
        EXPECT_EQ(writer.commits() - before, 10u);
        // Nobody waiting, writes that queue up are stored together again.
        waiting.reset();
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const quint64 alone = writer.commits();
        for (int i = 0; i < 10; ++i) {
            RelayWriter::Job job;
            job.kind = RelayWriter::Job::Kind::upload;
            job.key = "circle";
            job.tokenHash = "hash";
            job.body = HttpBody(QByteArray(100, 'y'));
            job.done = [&](const RelayWriter::Outcome &) { ++done; };
            ASSERT_TRUE(writer.submit(std::move(job)));
        }
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        ASSERT_EVENTUALLY(done == 20);
        // Two are allowed because the writer may take up the first job by itself before the other
        // nine are queued.
        EXPECT_LE(writer.commits() - alone, 2u);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("waiting"));
}

// The write-ahead log is checkpointed while writes come and emptied once they pause.
TEST(RelayLogTest, TheLogIsEmptiedOnceWritesPause)
{
    QTemporaryDir dir;
    RelayServer::Options options;
    options.port = 0;
    options.database = dir.filePath(QStringLiteral("relay.sqlite"));
    // Short enough for the pause after the last upload to trigger the emptying well within the
    // wait below.
    options.truncateLogAfterIdleMs = 300;
    RelayServer server(options);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    BlockingClient client(server.port());
    // About 800 kB of bodies pass through the log, so there is something to empty.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(client.request("PUT", "/v1/c/logged/batches", "t", QByteArray(4000, 'l')).status, 201);
    QFileInfo log(options.database + QStringLiteral("-wal"));
    // QFileInfo caches what it read, so each poll refreshes it first. The file must exist with
    // size 0; a missing log does not count as emptied.
    ASSERT_EVENTUALLY((log.refresh(), log.exists() && log.size() == 0), 10000);
    // Everything is in the database itself.
    BlockingClient reader(server.port());
    const auto listed = listAll(reader, "logged", "t");
    EXPECT_EQ(listed.size(), 200u);
}
