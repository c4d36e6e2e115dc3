// The capture of local changes over a large shadow, the relay server against the same
// inserts and selects made directly through Qt SQL, the detail sheet's figures, and whole
// syncs between devices over a relay process: a first sync, and a follow after a key change.
#include "AppDefaults.h"
#include "DataStore.h"
#include "DeviceEngineDeps.h"
#include "Document.h"
#include "InMemorySecretStore.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "RelayProcess.h"
#include "Uid.h"
#include "RelayClient.h"
#include "RelayServer.h"
#include "ServerDatabase.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "SyncMerger.h"
#include "SyncState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

// A relay run moves 10,000 batches of 16 KiB, about 156 MiB in each direction. The batch size also
// serves as the check that a downloaded body arrived whole.
constexpr int kRecords = 50'000;
constexpr int kChanged = 100;
constexpr int kBatches = 10'000;
constexpr int kBatchBytes = 16 * 1024;

// Holds every database the benchmarks make outside a device's own directory. It is deleted at
// exit, after the application object in main is gone.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Every open of the shared fixtures passes this same store, so a database written under one
// SyncState can be reopened by a later one with the secrets it was made with. Inside BenchDevice
// the name means that device's own member instead.
std::shared_ptr<InMemorySecretStore> keyring()
{
    static auto store = std::make_shared<InMemorySecretStore>();
    return store;
}

// Covers strings, an integer, a float, a boolean and an array, so encoding and comparing meet each
// of these kinds. Only the note depends on the version: record(5, 1) and record(5, 2) differ in
// that single field.
SyncFields record(int i, int version)
{
    return {
        {QStringLiteral("name"), SyncValue::string(QStringLiteral("记录 %1").arg(i))},
        {QStringLiteral("note"), SyncValue::string(QStringLiteral("一段不太长的备注，第 %1 版").arg(version))},
        {QStringLiteral("amount"), SyncValue::integer(i * 100)},
        {QStringLiteral("rate"), SyncValue::floating(i / 7.0)},
        {QStringLiteral("done"), SyncValue::boolean(i % 2)},
        {QStringLiteral("createdAt"), SyncValue::integer(1'700'000'000'000 + i)},
        {QStringLiteral("tags"), SyncValue::array({SyncValue::string(QStringLiteral("a")), SyncValue::string(QStringLiteral("b"))})},
    };
}

// Builds the 50,000-record shadow on the first call by capturing a snapshot into a new database,
// then hands out its path. The SyncState used for this is destroyed on return, so each caller
// opens its own.
QString shadowPath()
{
    static bool made = false;
    const QString path = folder().filePath(QStringLiteral("sync.sqlite"));
    if (made)
        return path;
    made = true;
    auto state = SyncState::open(path, keyring());
    SyncLocalSnapshot snapshot;
    // Everything is written as version 0. The capture benchmark counts from version 1, so each
    // record it rewrites differs from the fixture.
    for (int i = 0; i < kRecords; ++i)
        snapshot.records[QStringLiteral("notes")].insert(QStringLiteral("u%1").arg(i), record(i, 0));
    snapshot.complete.insert(QStringLiteral("notes"));
    SyncMerger merger(*state, QStringLiteral("bench"));
    if (!merger.capture(snapshot, {QStringLiteral("notes")}))
        qFatal("fixture capture failed: %s", qPrintable(merger.errorString()));
    // Clears the queue the capture may have filled, leaving the shadow as the starting point for
    // the benchmarks.
    state->run(QStringLiteral("DELETE FROM outbox"));
    return path;
}

void BM_ShadowLoad50000(benchmark::State &state)
{
    const QString path = shadowPath();
    // A new SyncState each time means the shadow is read from the file and not from an instance
    // that has already loaded it. Opening and closing are part of the figure.
    for (auto _ : state) {
        auto sync = SyncState::open(path, keyring());
        benchmark::DoNotOptimize(sync->shadowMap());
    }
}

void BM_Capture100ChangedOf50000(benchmark::State &state)
{
    auto sync = SyncState::open(shadowPath(), keyring());
    SyncMerger merger(*sync, QStringLiteral("bench"));
    SyncLocalSnapshot snapshot;
    snapshot.records = *sync->shadowMap(); // the loaded shadow, once
    snapshot.complete.insert(QStringLiteral("notes"));
    int version = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto &notes = snapshot.records[QStringLiteral("notes")];
        for (int i = 0; i < kChanged; ++i) {
            // Picks 100 scattered records per round. Version 1 rewrites u7919, u8418 and so on,
            // and i = 99 wraps from 57,320 to u7320. Since 499 shares no factor with 50,000, the
            // 100 numbers of a round are all different.
            const int n = (version * 7919 + i * 499) % kRecords;
            notes[QStringLiteral("u%1").arg(n)] = record(n, version);
        }
        ++version;
        state.ResumeTiming();
        const auto ops = merger.capture(snapshot, {QStringLiteral("notes")});
        // Guards against timing a capture that found nothing: at least 50 of the 100 changes must
        // come back as ops.
        if (!ops || ops->size() < kChanged / 2)
            state.SkipWithError("capture failed");
    }
}

// Sends the batches strictly one after another, each upload awaited before the next. Any exception
// ends the run and is reported through ok alone. The body is taken by value so the coroutine frame
// owns it; client and ok must outlive the task, which holds because the caller blocks in waitFor.
QCoro::Task<void> uploadAll(RelayClient *client, QByteArray body, int count, bool *ok)
{
    try {
        for (int i = 0; i < count; ++i)
            co_await client->upload(body);
        *ok = true;
    } catch (...) {
        *ok = false;
    }
}

// Walks the listing in pages of up to 1,000, downloading each item before asking for the next
// page, so 10,000 batches take at least ten pages. Only bodies of the full batch size are counted,
// which lets the caller detect both missing and cut-off items.
QCoro::Task<void> downloadAll(RelayClient *client, int *count, bool *ok)
{
    try {
        std::optional<QString> after;
        for (;;) {
            const auto page = co_await client->list(after, 1000);
            for (const auto &item : page.items) {
                const QByteArray bytes = co_await client->download(item.id);
                *count += bytes.size() == kBatchBytes ? 1 : 0;
            }
            // An empty page ends the walk even if it claims more, since it has no last item to
            // continue from.
            if (!page.more || page.items.isEmpty())
                break;
            // The last id of a page is the cursor for the next one.
            after = page.items.last().id;
        }
        *ok = true;
    } catch (...) {
        *ok = false;
    }
}

void BM_Relay10000Uploads_ListAndDownload(benchmark::State &state)
{
    static int run = 0;
    for (auto _ : state) {
        // ONDRAVA_BENCH_RELAY_DATABASE (a postgresql:// URL) runs it over PostgreSQL, with the
        // reader on a second server process.
        const QString shared = qEnvironmentVariable("ONDRAVA_BENCH_RELAY_DATABASE");
        // The server runs inside this process. Port 0 lets the system choose, so the address below
        // is built from server.port() once it has started. Without a shared database, each run
        // gets its own SQLite file.
        RelayServer::Options options;
        options.port = 0;
        options.database = shared.isEmpty() ? folder().filePath(QStringLiteral("relay-%1.sqlite").arg(++run)) : shared;
        RelayServer server(options);
        QString error;
        if (!server.start(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        QNetworkAccessManager session;
        const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        QUrl readerBase = base;
        QProcess second;
        if (!shared.isEmpty()) {
            // The second server is a separate program that needs its port on the command line, so
            // a probe socket finds a free one and is closed before the launch.
            quint16 port = 0;
            {
                QTcpServer probe;
                probe.listen(QHostAddress::LocalHost, 0);
                port = probe.serverPort();
            }
            second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"),
                         {QStringLiteral("--port"), QString::number(port), QStringLiteral("--database"), shared,
                          QStringLiteral("--quiet")});
            second.waitForStarted();
            // The process having started does not mean it is listening yet, so connections are
            // tried until one succeeds or 100 attempts are used up.
            for (int i = 0; i < 100; ++i) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                if (socket.waitForConnected(100))
                    break;
                QThread::msleep(50);
            }
            readerBase = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        }
        // The time in the name gives each run a circle of its own. In a shared database the reader
        // then lists only this run's batches, which the exact count below relies on.
        const QString circle = QStringLiteral("bench%1").arg(QDateTime::currentMSecsSinceEpoch());
        RelayClient writer(base, circle, QStringLiteral("token"), &session, {});
        RelayClient reader(readerBase, circle, QStringLiteral("token"), &session, {});
        bool ok = false;
        // waitFor runs an event loop until the task ends, so network events are still handled
        // while this function waits. The download starts only after the last upload.
        QCoro::waitFor(uploadAll(&writer, QByteArray(kBatchBytes, 'x'), kBatches, &ok));
        int count = 0;
        bool readOk = false;
        QCoro::waitFor(downloadAll(&reader, &count, &readOk));
        if (!ok || !readOk || count != kBatches)
            state.SkipWithError("relay run failed");
        if (second.state() != QProcess::NotRunning) {
            second.terminate();
            second.waitForFinished(5000);
        }
    }
}

void BM_DirectQtSql10000_InsertsAndSelects(benchmark::State &state)
{
    // Over the relay run's database: with ONDRAVA_BENCH_RELAY_DATABASE the same statements go
    // to PostgreSQL, so the two figures compare like with like.
    const QString shared = qEnvironmentVariable("ONDRAVA_BENCH_RELAY_DATABASE");
    static int run = 0;
    for (auto _ : state) {
        // The same name serves as the connection name and the table name. Process id and run
        // number keep it unique, as in direct_4242_1, so runs sharing one database do not meet in
        // a table.
        const QString name = QStringLiteral("direct_%1_%2").arg(QCoreApplication::applicationPid()).arg(++run);
        {
            // The inner block exists so that db and all the queries are gone before
            // removeDatabase; Qt requires that no copy or query still uses a connection when it is
            // removed.
            QString error;
            auto opened = openServerDatabase(
                shared.isEmpty() ? folder().filePath(name + QStringLiteral(".sqlite")) : shared, !shared.isEmpty(),
                name, &error);
            if (!opened) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            QSqlDatabase db = *opened;
            QSqlQuery q(db);
            if (shared.isEmpty())
                q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("CREATE TABLE %1(circle TEXT, id TEXT, size BIGINT, data %2, PRIMARY KEY(circle, id))")
                       .arg(name, shared.isEmpty() ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")));
            const QByteArray body(kBatchBytes, 'x');
            for (int i = 0; i < kBatches; ++i) {
                // Every row has its own transaction and its own prepare, so each insert pays for a
                // commit instead of sharing one across the batch run.
                db.transaction();
                q.prepare(QStringLiteral("INSERT INTO %1(circle, id, size, data) VALUES(?, ?, ?, ?)").arg(name));
                q.addBindValue(QStringLiteral("bench"));
                // Fixed-width ids sort as text in the order of insertion: i = 255 gives
                // 000000000000001-000000ff.
                q.addBindValue(QString::asprintf("%015d-%08x", 1, i));
                q.addBindValue(kBatchBytes);
                q.addBindValue(body);
                q.exec();
                db.commit();
            }
            int count = 0;
            QSqlQuery list(db);
            // Ids are listed first and the bodies fetched one by one, the same two steps as
            // downloadAll takes, except that the whole list comes in one query.
            list.exec(QStringLiteral("SELECT id FROM %1 WHERE circle = 'bench' ORDER BY id").arg(name));
            QStringList ids;
            while (list.next())
                ids << list.value(0).toString();
            QSqlQuery one(db);
            for (const auto &id : ids) {
                one.prepare(QStringLiteral("SELECT data FROM %1 WHERE circle = ? AND id = ?").arg(name));
                one.addBindValue(QStringLiteral("bench"));
                one.addBindValue(id);
                one.exec();
                if (one.next() && one.value(0).toByteArray().size() == kBatchBytes)
                    ++count;
            }
            // A table in a shared database would outlast the run, while an SQLite file goes with
            // the temporary folder.
            if (!shared.isEmpty())
                q.exec(QStringLiteral("DROP TABLE %1").arg(name));
            if (count != kBatches)
                state.SkipWithError("direct run failed");
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// Incoming upserts of people and documents (each document naming a person) into a store that
// already holds `records` people: the cost per op must not grow with the store.
void BM_ApplyUpserts(benchmark::State &state)
{
    // The size of the existing store comes from the benchmark's argument. The work timed is the
    // same for each size, so the figures can be compared directly.
    const int records = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QString error;
        auto store = DataStore::open(dir.filePath(QStringLiteral("bench.store")), &error);
        auto sync = SyncState::open(QString(), keyring());
        for (int i = 0; i < records; ++i) {
            // The existing people are built with the timer stopped, and id and uid are set by
            // hand.
            auto person = std::make_shared<Person>(Person::RebuildTag{});
            person->setId(i + 1);
            person->setUid(newUid());
            person->setName(QStringLiteral("亲友 %1").arg(i));
            store->context().insert(person);
        }
        store->save();
        RecordSyncSource source(*store, sync.get(), dir.filePath(QStringLiteral("images")));
        // These uids are made before timing starts because each is used twice, once for the person
        // and again in the document that names that person.
        QStringList people;
        for (int i = 0; i < 1000; ++i)
            people << newUid();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            // The person is applied before the document that refers to it, so the reference points
            // at a record already received.
            source.apply(SyncChange::upsert(QStringLiteral("people"), people.at(i),
                                            {{QStringLiteral("name"), SyncValue::string(QStringLiteral("新 %1").arg(i))}},
                                            true));
            const QString doc = newUid();
            source.apply(SyncChange::upsert(QStringLiteral("documents"), doc,
                                            {{QStringLiteral("name"), SyncValue::string(QStringLiteral("证件 %1").arg(i))},
                                             {QStringLiteral("personUid"), SyncValue::string(people.at(i))}},
                                            true));
            // The engine reads every applied record back for its shadow.
            benchmark::DoNotOptimize(source.fields(QStringLiteral("documents"), doc));
        }
        // Detaching the source and destroying the store are not part of the cost per op. The timer
        // has to run again before the pass ends, since the library stops it itself when the loop
        // is over.
        state.PauseTiming();
        source.setState(nullptr);
        store.reset();
        state.ResumeTiming();
    }
    // Each iteration applies 2,000 upserts, 1,000 people and 1,000 documents, so the library can
    // report a rate per op.
    state.SetItemsProcessed(state.iterations() * 2000);
}

// The longest time the event loop went without serving a 5 ms probe timer: what a hang
// watchdog on the GUI thread would see.
struct GapProbe
{
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    void start()
    {
        timer.setInterval(5);
        // The callback refers to this object, so the probe has to stay where it is while the timer
        // runs. Ticks at 5, 10 and 48 ms leave a worst gap of 38. An idle loop still shows about
        // 5, the interval itself.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        clock.start();
        last = 0;
        worst = 0;
        timer.start();
    }
    qint64 stop()
    {
        timer.stop();
        // The stretch since the last tick counts too, or a block lasting right up to the stop
        // would be missed: with the last tick at 10 ms and a stop at 60, the result is at least
        // 50.
        return std::max(worst, clock.elapsed() - last);
    }
};

// The sync detail sheet's figures over 200,000 synced records and 100,000 queued ops: what
// the sheet computes on the GUI thread when it opens and at every refresh during a sync.
SyncState &detailState()
{
    // Filled by the first caller and then shared by the detail benchmarks. The pointer is static
    // so the post routine can close the database while the application object is being destroyed.
    static std::unique_ptr<SyncState> sync;
    if (sync)
        return *sync;
    sync = SyncState::open(folder().filePath(QStringLiteral("detail.sqlite")), keyring());
    // Closed with the application, while the thread pool its log's checkpoints run on is there.
    qAddPostRoutine([] { sync.reset(); });
    static const QStringList entities = {QStringLiteral("notes"), QStringLiteral("people"),
                                         QStringLiteral("documents"), QStringLiteral("reminders")};
    // One transaction covers all 300,000 inserts, which spares a commit per row. The first failure
    // leaves the lambda with false, and the check below then ends the program.
    const bool filled = sync->transaction([&] {
        for (int i = 0; i < 200'000; ++i)
            if (!sync->run(QStringLiteral("INSERT INTO shadow(e, u, f) VALUES(?, ?, ?)"),
                           {entities.at(i % 4), QStringLiteral("u%1").arg(i), QStringLiteral("{}")}))
                return false;
        for (int i = 0; i < 100'000; ++i) {
            // Op i names the same entity and uid as shadow row i, so the ops cover the first
            // 100,000 records, 25,000 for each of the four entities. The counter in the stamp is
            // padded to at least four digits: 7 gives 0007, and 12345 stays as it is.
            const SyncOp op{QStringLiteral("op%1").arg(i), entities.at(i % 4), QStringLiteral("u%1").arg(i),
                            QStringLiteral("000000000000001-%1-bench").arg(i, 4, 10, QLatin1Char('0')),
                            QStringLiteral("bench"), record(i, 1)};
            if (!sync->enqueue(op))
                return false;
        }
        return true;
    });
    if (!filled)
        qFatal("detail fixture failed");
    return *sync;
}

void BM_DetailSnapshot(benchmark::State &state)
{
    // Fetching the state here fills the fixture before the timed loop. The engine gets a plain
    // pointer to it, which stays valid because the static owner outlives this function.
    SyncEngine::Deps config;
    config.state = &detailState();
    config.secrets = std::make_shared<MemorySyncSecret>();
    config.device = QStringLiteral("bench001");
    SyncEngine engine(config);
    // The job is made and called at once on this thread, so the figure is the full time the thread
    // would be held.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.diagnosticsJob()());
}

// What the sheet does instead: the GUI thread only makes the job (measured), a worker runs it
// over its own connection; the longest event-loop block while it runs and its arrival.
void BM_DetailSnapshotOffGuiThread(benchmark::State &state)
{
    SyncEngine::Deps config;
    config.state = &detailState();
    config.secrets = std::make_shared<MemorySyncSecret>();
    config.device = QStringLiteral("bench001");
    SyncEngine engine(config);
    for (auto _ : state) {
        GapProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        // Only making the job and handing it to the pool falls between the clock's start and
        // onGui. The job is moved, so the worker owns it.
        auto job = engine.diagnosticsJob();
        QFuture<SyncEngine::Diagnostics> running = QtConcurrent::run(std::move(job));
        const qint64 onGui = clock.nsecsElapsed();
        // Events are processed while the worker runs so the probe's timer can fire; blocking on
        // the future instead would itself show up as one long gap.
        while (!running.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Counters are assigned and not added up, so the report shows the values of the last
        // iteration.
        state.counters["gui_thread_us"] = double(onGui) / 1000.0;
        state.counters["arrival_ms"] = double(clock.elapsed());
        state.counters["worst_gui_block_ms"] = double(probe.stop());
        benchmark::DoNotOptimize(running.result());
    }
}

// The same outbox figures by decoding every queued op, for comparison.
void BM_DetailOutboxDecodingEveryRow(benchmark::State &state)
{
    SyncState &sync = detailState();
    for (auto _ : state) {
        QHash<QString, qint64> counts;
        // The sequence number of the last row seen is the cursor. With 100,000 queued ops in pages
        // of up to 1,000, the loop ends on the empty page after the last one.
        qint64 after = 0;
        for (;;) {
            const auto rows = sync.outboxAfter(after, 1000);
            if (!rows || rows->isEmpty())
                break;
            for (const auto &row : *rows) {
                // The cursor moves on even for a row without a decoded op; a page made up only of
                // such rows would otherwise be fetched again without end.
                after = row.seq;
                if (row.op)
                    counts[row.op->entity] += 1;
            }
        }
        benchmark::DoNotOptimize(counts);
    }
}


// ---- two application stores over a relay server process --------------------------------

// One device as the application has it: a record store on disk, its pictures folder, a
// bookkeeping database, a keyring of its own and the personal engine over the record source.
struct BenchDevice
{
    // Each part is built on the ones before it: the source needs the store and the state, and the
    // engine needs the source, the state, the keyring and the defaults. The network session
    // belongs to the caller and is shared between devices, so it has to outlive them.
    BenchDevice(const QString &name, quint16 port, QNetworkAccessManager *session)
        : name(name)
        , defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        QString error;
        store = DataStore::open(dir.filePath(QStringLiteral("records.store")), &error);
        state = SyncState::open(dir.filePath(QStringLiteral("sync.sqlite")), keyring);
        source = std::make_unique<RecordSyncSource>(*store, state.get(), imageDir());
        SyncEngine::Deps config = deviceEngineDeps(*source, *state, keyring, defaults, port, session);
        // The lambda captures the constructor's parameter by value, so the engine's copy of it
        // does not depend on a reference to the caller's string.
        config.deviceInfo = [name] {
            return SyncDeviceInfo{name, QStringLiteral("Bench PC"), QStringLiteral("linux"), QStringLiteral("1.0")};
        };
        engine = std::make_unique<SyncEngine>(config);
    }
    ~BenchDevice()
    {
        // The engine goes first because it works through the source and the state. The source is
        // then detached from the state before the members are destroyed.
        engine.reset();
        source->setState(nullptr);
    }
    QString imageDir() const { return dir.filePath(QStringLiteral("images")); }
    // Blocks in a nested event loop until the pass has ended. No outcome is returned, so callers
    // judge it by the records or keys afterwards.
    void sync() { QCoro::waitFor(engine->syncNow()); }
    // Lets `newcomer` into this device's circle, as its user does here before the other joins.
    bool admit(BenchDevice &newcomer)
    {
        // Without a signing key for the newcomer the answer is false and nothing is admitted. The
        // newcomer is identified by its engine's device id, and its name goes along with the key.
        const auto signing = newcomer.engine->deviceKeys()->signingPublicKey();
        return signing && engine->admit(newcomer.engine->device(), *signing, newcomer.name);
    }
    // Joins the circle of `sponsor`, which has let this device in.
    bool join(BenchDevice &sponsor)
    {
        // The sponsor must already hold circle keys, by enabling or joining, since they are
        // dereferenced here. Values reach the coroutine as parameters because its frame copies
        // those, whereas captures would stay in the lambda object.
        bool ok = false;
        QCoro::waitFor([](SyncEngine *e, SyncKeys k, std::optional<DeviceAnchor> anchor, bool *o) -> QCoro::Task<void> {
            *o = co_await e->join(k, true, anchor);
        }(engine.get(), *sponsor.engine->keys(), sponsor.engine->ownAnchor(), &ok));
        return ok;
    }

    // `people` people and `pictures` documents, each document with a picture file of its own.
    void fill(int people, int pictures)
    {
        QDir().mkpath(imageDir());
        for (int i = 0; i < people; ++i) {
            auto person = std::make_shared<Person>(Person::RebuildTag{});
            person->setId(i + 1);
            person->setUid(newUid());
            person->setName(QStringLiteral("亲友 %1").arg(i));
            store->context().insert(person);
        }
        for (int i = 0; i < pictures; ++i) {
            // The buffer starts uninitialized and the loop below writes all 102,400 bytes of it.
            // With 300 pictures that makes about 29 MiB to transfer.
            QByteArray photo(100 * 1024, Qt::Uninitialized);
            for (qsizetype j = 0; j < photo.size(); ++j)
                photo[j] = char((j * 2654435761u + i * 40503u) >> 13);
            // Writing the number into the first 16 bytes guarantees that no two pictures are
            // equal, whatever the pattern gives: picture 7 starts with "7" and 15 spaces. The size
            // does not change.
            photo.replace(0, 16, QByteArray::number(i).leftJustified(16, ' '));
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            QFile file(imageDir() + u'/' + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(photo);
            auto doc = std::make_shared<Document>(Document::RebuildTag{});
            doc->setId(i + 1);
            doc->setUid(newUid());
            doc->setName(QStringLiteral("证件 %1").arg(i));
            // The document stores the bare file name, not the full path; the source was given the
            // picture folder when it was built.
            doc->setImagePath(name);
            store->context().insert(doc);
        }
        store->save();
    }
    // Counts people and documents together, so fill(9700, 300) makes 10,000.
    qsizetype records() { return store->context().count<Person>() + store->context().count<Document>(); }
    // Counts documents whose picture can actually be read through the source. One that has arrived
    // with a path but without its file is left out, which tells a complete sync from one with
    // pictures still to come.
    int pictures()
    {
        int n = 0;
        for (const auto &doc : store->context().fetch<Document>())
            if (doc->imagePath() && source->imageData(*doc->imagePath()))
                ++n;
        return n;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // engine, source, state and store are gone before the directory that holds their files is
    // deleted.
    QString name;
    QTemporaryDir dir;
    AppDefaults defaults;
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<DataStore> store;
    std::unique_ptr<SyncState> state;
    std::unique_ptr<RecordSyncSource> source;
    std::unique_ptr<SyncEngine> engine;
};

// A fresh device joins a circle holding 10,000 records, 300 of them with a picture: the whole
// first sync, and the longest the receiving device's event loop was held.
void BM_FirstSync10000With300Pictures(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RelayProcess relay;
        // The relay gets a database named after the current time, so it starts without circles or
        // batches from an earlier run.
        if (!relay.start(folder().filePath(QStringLiteral("first-%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())))) {
            state.SkipWithError("relay did not start");
            return;
        }
        QNetworkAccessManager session;
        BenchDevice sender(QStringLiteral("书房电脑"), relay.port, &session);
        sender.fill(9'700, 300);
        bool enabled = false;
        // The sender has finished enabling before the receiver exists. An error it recorded counts
        // as failure too, since the receiver could then find an incomplete circle.
        QCoro::waitFor([](SyncEngine *e, bool *o) -> QCoro::Task<void> { *o = co_await e->enable(); }(
            sender.engine.get(), &enabled));
        if (!enabled || !sender.engine->lastError().isEmpty()) {
            state.SkipWithError("sender did not enable");
            return;
        }
        BenchDevice receiver(QStringLiteral("新电脑"), relay.port, &session);
        if (!sender.admit(receiver)) {
            state.SkipWithError("receiver not let in");
            return;
        }
        // Both devices live on this thread, so the probe sees whatever either of them does on it.
        // The relay's work stays out because it is a process of its own.
        GapProbe probe;
        probe.start();
        QElapsedTimer total;
        total.start();
        state.ResumeTiming();
        const bool joined = receiver.join(sender);
        // Pictures the join left for later come with the next pass.
        if (joined && !QCoro::waitFor(receiver.engine->missingImageHashes()).isEmpty())
            receiver.sync();
        state.PauseTiming();
        // Time and worst gap are taken before anything is counted, so reading 10,000 records and
        // 300 pictures back does not add to them.
        const qint64 elapsed = total.elapsed();
        const qint64 worst = probe.stop();
        state.counters["total_ms"] = double(elapsed);
        state.counters["worst_gui_block_ms"] = double(worst);
        state.counters["records"] = double(receiver.records());
        state.counters["pictures"] = double(receiver.pictures());
        if (!joined || receiver.records() != 10'000 || receiver.pictures() != 300) {
            // A skipped run ends here: the library refuses to time it on.
            state.SkipWithError(qPrintable(QStringLiteral("first sync incomplete (%1 records, %2 pictures): %3")
                                               .arg(receiver.records())
                                               .arg(receiver.pictures())
                                               .arg(receiver.engine->lastError())));
            return;
        }
        // The timer must be running when the pass ends. The devices and the relay are torn down
        // after this line, so the library's own time includes that, while total_ms does not.
        state.ResumeTiming();
    }
}

// After one device removes another (a new circle key), a device that stays follows with one
// pass over the 10,000 records it already has; beside it a fresh device's first sync of the
// same records from the new circle.
void BM_FollowAfterRekeyBesideFirstSync10000(benchmark::State &state)
{
    for (auto _ : state) {
        // Set-up is not excluded from the library's time here; the figures to compare are the
        // follow_ms and first_sync_ms counters, each taken with its own clock.
        RelayProcess relay;
        if (!relay.start(folder().filePath(QStringLiteral("rekey-%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch())))) {
            state.SkipWithError("relay did not start");
            return;
        }
        QNetworkAccessManager session;
        BenchDevice a(QStringLiteral("书房电脑"), relay.port, &session);
        BenchDevice b(QStringLiteral("笔记本"), relay.port, &session);
        BenchDevice d(QStringLiteral("旧平板"), relay.port, &session);
        a.fill(10'000, 0);
        bool enabled = false;
        QCoro::waitFor([](SyncEngine *e, bool *o) -> QCoro::Task<void> { *o = co_await e->enable(); }(a.engine.get(), &enabled));
        // The order is needed: a device has to be admitted before it can join, and a must be
        // enabled before it can admit anyone. The chain stops at the first step that fails.
        if (!enabled || !a.admit(b) || !b.join(a) || !a.admit(d) || !d.join(a)) {
            state.SkipWithError("circle not made");
            return;
        }
        // Two rounds, because a syncs first in each: what b and d publish in the first round
        // reaches a only in the second.
        for (int round = 0; round < 2; ++round)
            for (BenchDevice *x : {&a, &b, &d})
                x->sync();
        QString error;
        // The removal reports failure by throwing. The exception is turned into text inside the
        // coroutine, and an empty text afterwards means it went through.
        QCoro::waitFor([](SyncEngine *e, QString id, QString *err) -> QCoro::Task<void> {
            try {
                co_await e->removeDevice(id, false);
            } catch (...) {
                *err = SyncEngine::errorMessage(std::current_exception());
            }
        }(a.engine.get(), d.engine->device(), &error));
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        b.sync();
        const qint64 follow = clock.elapsed();
        // Having keys is not enough: b must hold the circle a is in after the removal, or the pass
        // just timed did not follow the change.
        const bool followed = b.engine->keys() && b.engine->keys()->circleId == a.engine->keys()->circleId;
        // Created only now, so it joins the new circle. Admitting it comes before the clock
        // restarts, which leaves the join alone in the first-sync time.
        BenchDevice fresh(QStringLiteral("新电脑"), relay.port, &session);
        const bool admitted = a.admit(fresh);
        clock.restart();
        const bool joined = admitted && fresh.join(a);
        const qint64 first = clock.elapsed();
        state.counters["follow_ms"] = double(follow);
        state.counters["first_sync_ms"] = double(first);
        // A follow of 2,000 ms beside a first sync of 8,000 gives 0.25. A first sync that rounds
        // to 0 ms yields 0 instead of a division by zero.
        state.counters["ratio"] = first > 0 ? double(follow) / double(first) : 0.0;
        if (!followed || !joined || b.records() != 10'000 || fresh.records() != 10'000)
            state.SkipWithError("follow or first sync incomplete");
    }
}
} // namespace

// Iteration counts are fixed throughout, as single runs are long and the library would otherwise
// choose its own number. BM_ApplyUpserts runs twice, with 1,000 and then 50,000 existing people.
BENCHMARK(BM_DetailSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DetailSnapshotOffGuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DetailOutboxDecodingEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyUpserts)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShadowLoad50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Capture100ChangedOf50000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Relay10000Uploads_ListAndDownload)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DirectQtSql10000_InsertsAndSelects)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstSync10000With300Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FollowAfterRekeyBesideFirstSync10000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Has to exist before the benchmarks run: they use event loops, the application's directory
    // and the post routine that closes the detail database. That routine runs when this object is
    // destroyed at the end of main, before the static folder is removed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
