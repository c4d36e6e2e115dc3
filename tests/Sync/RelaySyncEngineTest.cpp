// Sync engines of several devices over one real relay on 127.0.0.1, behind the fault proxy.
#include "RelayBehindProxyTest.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CircleRekey.h"
#include "CryptoLabels.h"
#include "DataStore.h"
#include "Document.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "LinkPairing.h"
#include "FaultProxy.h"
#include "InMemorySecretStore.h"
#include "SyncDataSource.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "TestEnvironment.h"
#include "Eventually.h"

#include <QDir>
#include <QFile>
#include "DeviceKeys.h"
#include "SyncDevice.h"
#include "Uid.h"
#include "FamilyVault.h"
#include "SlowKeyring.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Fault = FaultProxy::Fault;

SyncValue S(const QString &t)
{
    return SyncValue::string(t);
}

// A device's records in memory, with switches for a failing read and a failing write.
class MemorySource : public SyncDataSource
{
public:
    SyncSnapshot records;
    bool readFails = false;
    QString writeFailsFor;
    int imported = 0;

    // The circle's roster travels as records of "devices", as the record source carries it.
    SyncState *roster = nullptr;

    QStringList entities() const override
    {
        QStringList out{QStringLiteral("notes"), QStringLiteral("people")};
        if (roster)
            out << QStringLiteral("devices");
        return out;
    }
    void assignUids() override {}
    SyncLocalSnapshot snapshot() override
    {
        SyncLocalSnapshot out;
        out.records = records;
        if (roster)
            for (const auto &row : roster->roster().value_or(QList<SyncDevice>{}))
                out.records[QStringLiteral("devices")].insert(stableUid(QStringLiteral("devices"), row.device),
                                                              row.fields());
        if (!readFails)
            for (const auto &e : entities())
                out.complete.insert(e);
        return out;
    }
    std::optional<SyncFields> fields(const QString &entity, const QString &uid) override
    {
        if (entity == QLatin1String("devices")) {
            for (const auto &row : roster ? roster->roster().value_or(QList<SyncDevice>{}) : QList<SyncDevice>{})
                if (stableUid(QStringLiteral("devices"), row.device) == uid)
                    return row.fields();
            return std::nullopt;
        }
        if (!records.value(entity).contains(uid))
            return std::nullopt;
        return records.value(entity).value(uid);
    }
    // The store's log is folded from the `foldFrom`th note applied on, until the test ends it.
    int notesApplied = 0;
    int foldFrom = -1;
    bool folding = false;
    bool logFolding() const override { return folding; }
    // Each note takes this long to write, as a long one with its text index does.
    int noteMicroseconds = 0;
    // The pieces a pull applies: how many began while the log was folded, the most notes one
    // held, and where the one under way when the fold began ended.
    int pieces = 0;
    int begunWhileFolding = 0;
    int mostNotesInAPiece = 0;
    int foldedPieceEnd = -1;
    bool beginApplying() override
    {
        ++pieces;
        begunWhileFolding += folding;
        m_notesAtBegin = notesApplied;
        return true;
    }
    bool finishApplying(bool keep) override
    {
        mostNotesInAPiece = std::max(mostNotesInAPiece, notesApplied - m_notesAtBegin);
        if (folding && foldedPieceEnd < 0)
            foldedPieceEnd = notesApplied;
        return keep;
    }

    void apply(const SyncChange &change) override
    {
        if (!writeFailsFor.isEmpty() && change.uid == writeFailsFor)
            throw SyncFailure(QStringLiteral("保存失败"));
        if (change.entity == QLatin1String("notes") && noteMicroseconds > 0) {
            QElapsedTimer writing;
            writing.start();
            while (writing.nsecsElapsed() < qint64(noteMicroseconds) * 1000) {
            }
        }
        if (change.entity == QLatin1String("notes") && ++notesApplied == foldFrom)
            folding = true;
        if (change.entity == QLatin1String("devices")) {
            if (!roster || change.kind == SyncChange::Kind::remove)
                return;
            SyncDevice incoming = SyncDevice::fromFields(change.fields, QString());
            for (const auto &row : roster->roster().value_or(QList<SyncDevice>{}))
                if (stableUid(QStringLiteral("devices"), row.device) == change.uid)
                    incoming.device = row.device;
            if (incoming.device.isEmpty())
                return;
            SyncFields all = roster->rosterEntry(incoming.device).value.value_or(SyncDevice{}).fields();
            for (auto it = change.fields.begin(); it != change.fields.end(); ++it)
                all.insert(it.key(), *it);
            roster->setRoster(SyncDevice::fromFields(all, incoming.device));
            return;
        }
        if (change.kind == SyncChange::Kind::remove) {
            records[change.entity].remove(change.uid);
            return;
        }
        auto &record = records[change.entity][change.uid];
        for (auto it = change.fields.begin(); it != change.fields.end(); ++it)
            record.insert(it.key(), *it);
    }
    void resolvePendingRefs() override {}
    std::optional<QByteArray> imageData(const QString &name) override
    {
        return files.contains(name) ? std::optional<QByteArray>(files.value(name)) : std::nullopt;
    }
    std::optional<QString> storeImage(const QByteArray &bytes) override
    {
        const QString name = QStringLiteral("f%1.jpg").arg(files.size() + 1);
        files.insert(name, bytes);
        return name;
    }
    bool eraseAll() override
    {
        records.clear();
        files.clear();
        return true;
    }
    // The hashes the records name, as the record source answers.
    QSet<QString> imageNames() override
    {
        QSet<QString> out;
        for (const auto &entity : std::as_const(records))
            for (const auto &fields : entity)
                if (const QString ref = fields.value(QStringLiteral("photo")).text(); ref.startsWith(u"sha256:"))
                    out.insert(ref.mid(7));
        return out;
    }
    void clearApiKeys() override {}
    void exportSecrets() override {}
    void setKeyExportHeld(bool) override {}
    void dropDeletedKeys() override {}
    void importSecrets() override { ++imported; }

    void note(const QString &uid, const QString &text, qint64 createdAt = 1)
    {
        records[QStringLiteral("notes")][uid] = {{QStringLiteral("text"), S(text)},
                                                 {QStringLiteral("createdAt"), SyncValue::integer(createdAt)}};
    }
    // A note with a picture: the file and its blob row, as the record source keeps them.
    void pictureNote(const QString &uid, const QByteArray &bytes)
    {
        const QString name = *storeImage(bytes);
        const QString hash = sha256Hex(bytes);
        roster->setBlob(hash, name, false);
        records[QStringLiteral("notes")][uid] = {{QStringLiteral("text"), S(uid)},
                                                 {QStringLiteral("photo"), S(QStringLiteral("sha256:") + hash)}};
    }
    // The picture a note names, when this device holds its file.
    std::optional<QByteArray> picture(const QString &uid)
    {
        const QString ref = records.value(QStringLiteral("notes")).value(uid).value(QStringLiteral("photo")).text();
        if (!ref.startsWith(u"sha256:"))
            return std::nullopt;
        const auto name = roster->blobName(ref.mid(7));
        return name.value ? imageData(*name.value) : std::nullopt;
    }
    QHash<QString, QByteArray> files;

    QString noteText(const QString &uid) const
    {
        return records.value(QStringLiteral("notes")).value(uid).value(QStringLiteral("text")).text();
    }
    bool hasNote(const QString &uid) const { return records.value(QStringLiteral("notes")).contains(uid); }

private:
    int m_notesAtBegin = 0;
};

// One device: its own data folder, keyring, state database and engine.
struct Device
{
    Device(const QString &name, quint16 port, QNetworkAccessManager *session)
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
        , state(SyncState::open(dir.filePath(QStringLiteral("sync.sqlite")), keyring))
    {
        start(name, port, session);
    }

    // As the program starts: keys read afresh from the keyring.
    void start(const QString &name, quint16 port, QNetworkAccessManager *session)
    {
        engine.reset();
        SyncEngine::Deps config;
        config.source = &source;
        config.state = state.get();
        config.secrets = secrets;
        config.pendingDeletion = pendingDeletion;
        config.device = SyncEngine::deviceId(defaults, state.get());
        config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        config.session = session;
        config.defaults = &defaults;
        config.clock = [this] { return clock; };
        config.sleep = [](std::chrono::milliseconds, CancelToken cancel) -> QCoro::Task<void> {
            cancel.throwIfCancelled();
            co_return;
        };
        config.deviceInfo = [name] { return SyncDeviceInfo{name, QStringLiteral("Test PC"), QStringLiteral("linux"), QStringLiteral("1.0")}; };
        source.roster = state.get();
        config.vault = vault;
        config.deviceKeys = std::make_shared<DeviceKeys>(vault, &defaults);
        config.family = &familyLink;
        engine = std::make_unique<SyncEngine>(config);
    }

    void sync() { QCoro::waitFor(engine->syncNow()); }
    QString circle() const { return engine->keys() ? engine->keys()->circleId : QString(); }

    QTemporaryDir dir;
    AppDefaults defaults;
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<KeyringSyncSecret> secrets = std::make_shared<KeyringSyncSecret>(keyring, QStringLiteral("sync_key"));
    std::shared_ptr<KeyringSyncSecret> pendingDeletion =
        std::make_shared<KeyringSyncSecret>(keyring, QStringLiteral("sync_key.deleting"));
    std::shared_ptr<KeyringFamilyVault> vault = std::make_shared<KeyringFamilyVault>(keyring);
    std::unique_ptr<SyncState> state;
    MemorySource source;
    qint64 clock = 1'700'000'000'000;
    FamilyCircleLink familyLink;
    std::unique_ptr<SyncEngine> engine;
};

QCoro::Task<void> removal(SyncEngine *engine, QString device, bool wipe, QString *error)
{
    try {
        co_await engine->removeDevice(device, wipe);
    } catch (...) {
        *error = SyncEngine::errorMessage(std::current_exception());
    }
}

// The text of a failed removal, empty when it went through.
QString removeDevice(Device &from, const Device &target, bool wipe = false)
{
    QString error;
    QCoro::waitFor(removal(from.engine.get(), target.engine->device(), wipe, &error));
    return error;
}

// Each device syncs in turn, twice over: what any of them holds reaches all the others.
void syncTwice(std::initializer_list<Device *> devices)
{
    for (int round = 0; round < 2; ++round)
        for (Device *x : devices)
            x->sync();
}

bool engineFinished(QCoro::Task<bool> task)
{
    bool out = false;
    QCoro::waitFor([](QCoro::Task<bool> t, bool *o) -> QCoro::Task<void> { *o = co_await std::move(t); }(std::move(task), &out));
    return out;
}

class SyncEngineTest : public RelayBehindProxyTest
{
protected:
    std::unique_ptr<Device> device(const QString &name)
    {
        return std::make_unique<Device>(name, proxy->port(), &session);
    }

    // `newcomer` comes in by a pairing with `host`: each pins the other's signing key.
    bool admit(Device &host, Device &newcomer, bool merge)
    {
        const auto key = newcomer.engine->deviceKeys()->signingPublicKey();
        EXPECT_TRUE(key && host.engine->admit(newcomer.engine->device(), *key, {}));
        return engineFinished(newcomer.engine->join(*host.engine->keys(), merge, host.engine->ownAnchor()));
    }

    // What a relay that ignored the close of a circle would hold.
    void reopenOnRelay(const QString &circleId)
    {
        QString error;
        auto store = RelayStore::open(relayTestDatabase(dir), [] { return qint64(0); }, &error);
        ASSERT_TRUE(store) << error.toStdString();
        ASSERT_TRUE(store->connection().execute("UPDATE circles SET closed_ms = 0 WHERE id = '" + circleId.toStdString()
                                                + "'"));
    }

    // What a relay that keeps a batch back holds: the circle without it.
    void withholdOnRelay(const QString &circleId, const QString &batchId)
    {
        QString error;
        auto store = RelayStore::open(relayTestDatabase(dir), [] { return qint64(0); }, &error);
        ASSERT_TRUE(store) << error.toStdString();
        ASSERT_TRUE(store->connection().execute("DELETE FROM batches WHERE circle = '" + circleId.toStdString()
                                                + "' AND id = '" + batchId.toStdString() + "'"));
    }

    // The ids of a circle's batches on the relay, in its order.
    QStringList batchesOnRelay(const SyncKeys &keys)
    {
        RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId, keys.authToken,
                        &session, {});
        QStringList ids;
        const auto listed = finish(raw.list(std::nullopt, 1000));
        for (const auto &item : listed.value->items)
            ids << item.id;
        return ids;
    }

    // A relay that keeps one device out: it drops that device's batches, which name their
    // writer in the clear.
    void dropBatchesOf(const SyncKeys &keys, const QString &device)
    {
        RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId, keys.authToken,
                        &session, {});
        for (const QString &id : batchesOnRelay(keys)) {
            const auto bytes = finish(raw.download(id)).value;
            const auto position = bytes ? BatchEnvelope::peek(*bytes) : std::nullopt;
            if (position && position->device == device)
                withholdOnRelay(keys.circleId, id);
        }
    }

    // The relay again, taking as many new circles from this machine as a test that makes a
    // circle after circle needs.
    void relayForManyCircles()
    {
        proxy.reset();
        server.reset();
        RelayServer::Options options;
        options.port = 0;
        options.database = relayTestDatabase(dir);
        options.newCirclesPerClient = 1000;
        server = std::make_unique<RelayServer>(options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        proxy = std::make_unique<FaultProxy>(server->port());
    }

    // What a relay that keeps batches back for a while holds aside: the rows it takes out of a
    // circle after `after`, to list them again later where they were.
    struct HeldRow
    {
        std::string id;
        qint64 size = 0;
        std::string data;
    };
    QList<HeldRow> holdOnRelay(const QString &circleId, const QString &after)
    {
        QString error;
        auto store = RelayStore::open(relayTestDatabase(dir), [] { return qint64(0); }, &error);
        EXPECT_TRUE(store) << error.toStdString();
        QList<HeldRow> rows;
        SqlStatement &read =
            store->connection().statement("SELECT id, size, data FROM batches WHERE circle = ?1 AND id > ?2 ORDER BY id");
        read.bindText(1, circleId.toStdString());
        read.bindText(2, after.toStdString());
        if (read.run())
            while (read.next())
                rows << HeldRow{std::string(read.text(0)), read.integer(1), std::string(read.blob(2))};
        read.reset();
        for (const auto &row : rows)
            withholdOnRelay(circleId, QString::fromStdString(row.id));
        return rows;
    }
    void listAgainOnRelay(const QString &circleId, const QList<HeldRow> &rows)
    {
        QString error;
        auto store = RelayStore::open(relayTestDatabase(dir), [] { return qint64(0); }, &error);
        ASSERT_TRUE(store) << error.toStdString();
        for (const auto &row : rows) {
            SqlStatement &insert =
                store->connection().statement("INSERT INTO batches(circle, id, size, data) VALUES(?1, ?2, ?3, ?4)");
            insert.bindText(1, circleId.toStdString());
            insert.bindText(2, row.id);
            insert.bind(3, row.size);
            insert.bindBlob(4, row.data);
            EXPECT_TRUE(insert.run());
            insert.reset();
        }
    }

    // A second engine of `d` over `source`: its state, keyring, id and device keys, and the relay
    // behind the proxy, with none of the rest of its own engine's wiring.
    SyncEngine::Deps engineOver(Device &d, SyncDataSource &source)
    {
        SyncEngine::Deps config;
        config.source = &source;
        config.state = d.state.get();
        config.secrets = d.secrets;
        config.device = SyncEngine::deviceId(d.defaults, d.state.get());
        config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port()));
        config.session = &session;
        config.deviceKeys = d.engine->deviceKeys();
        return config;
    }

    // Two devices in one circle: the first starts it, the second joins keeping its records.
    std::pair<std::unique_ptr<Device>, std::unique_ptr<Device>> pair()
    {
        auto a = device(QStringLiteral("书房电脑"));
        auto b = device(QStringLiteral("笔记本"));
        EXPECT_TRUE(engineFinished(a->engine->enable()));
        EXPECT_TRUE(admit(*a, *b, true));
        return {std::move(a), std::move(b)};
    }
};

} // namespace

TEST_F(SyncEngineTest, DeviceIdComesFromStateThenDefaultsThenChance)
{
    QTemporaryDir folder;
    AppDefaults defaults(folder.filePath(QStringLiteral("d.ini")));
    auto keyring = std::make_shared<InMemorySecretStore>();
    auto state = SyncState::open(QString(), keyring);

    state->setLocal(QStringLiteral("sync.device"), QStringLiteral("abcdef01"));
    EXPECT_EQ(SyncEngine::deviceId(defaults, state.get()), QStringLiteral("abcdef01"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("sync.device")));

    state->setLocal(QStringLiteral("sync.device"), QStringLiteral("abc"));
    defaults.setValue(QStringLiteral("sync.device"), QStringLiteral("12345678"));
    EXPECT_EQ(SyncEngine::deviceId(defaults, state.get()), QStringLiteral("12345678"));
    EXPECT_EQ(*state->local(QStringLiteral("sync.device")).value, QStringLiteral("12345678"));

    defaults.remove(QStringLiteral("sync.device"));
    state->setLocal(QStringLiteral("sync.device"), QStringLiteral("abc"));
    const QString fresh = SyncEngine::deviceId(defaults, state.get());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(fresh).hasMatch()) << qPrintable(fresh);
    EXPECT_EQ(defaults.string(QStringLiteral("sync.device")), fresh);
}

TEST_F(SyncEngineTest, EditsAndDeletesReachTheOtherDevice)
{
    auto a = device(QStringLiteral("书房电脑"));
    a->source.note(QStringLiteral("n1"), QStringLiteral("买牛奶"));
    ASSERT_TRUE(engineFinished(a->engine->enable()));
    EXPECT_TRUE(a->engine->isEnabled());
    EXPECT_EQ(a->engine->lastError(), QString());
    EXPECT_EQ(a->engine->pendingCount(), 0);
    EXPECT_TRUE(a->engine->lastSync().isValid());

    auto b = device(QStringLiteral("笔记本"));
    b->source.note(QStringLiteral("n2"), QStringLiteral("交电费"), 2);
    ASSERT_TRUE(admit(*a, *b, true));
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("买牛奶"));
    a->sync();
    EXPECT_EQ(a->source.noteText(QStringLiteral("n2")), QStringLiteral("交电费"));

    // An edit one way, a delete the other; the peers know each other by name.
    a->source.note(QStringLiteral("n2"), QStringLiteral("交电费和水费"), 2);
    a->sync();
    b->source.records[QStringLiteral("notes")].remove(QStringLiteral("n1"));
    b->sync();
    a->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("n2")), QStringLiteral("交电费和水费"));
    EXPECT_FALSE(a->source.hasNote(QStringLiteral("n1")));
    ASSERT_EQ(a->engine->peers().size(), 1);
    EXPECT_EQ(a->engine->peers().first().info.name, QStringLiteral("笔记本"));
    EXPECT_GE(a->source.imported, 1);

    // A third device joining by replacing its records gets exactly the circle's.
    auto c = device(QStringLiteral("平板"));
    c->source.note(QStringLiteral("x"), QStringLiteral("本机旧数据"));
    ASSERT_TRUE(admit(*a, *c, false));
    EXPECT_FALSE(c->source.hasNote(QStringLiteral("x")));
    EXPECT_EQ(c->source.noteText(QStringLiteral("n2")), QStringLiteral("交电费和水费"));
    a->sync();
    EXPECT_FALSE(a->source.hasNote(QStringLiteral("x")));
}

TEST_F(SyncEngineTest, ManyChangesTravelInBatchesAndSurviveAFailedUpload)
{
    auto [a, b] = pair();
    a->sync();
    for (int i = 0; i < 450; ++i)
        a->source.note(QStringLiteral("m%1").arg(i), QStringLiteral("第 %1 条").arg(i), i);
    a->engine->captureLocalChanges();
    EXPECT_EQ(a->engine->pendingCount(), 450);

    // The second upload fails for good: the first batch is gone from the outbox, the rest waits.
    proxy->script({Fault::pass(), Fault::answer(400)});
    a->sync();
    EXPECT_FALSE(a->engine->lastError().isEmpty());
    EXPECT_EQ(a->engine->pendingCount(), 250);
    a->sync();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    EXPECT_EQ(a->engine->lastError(), QString());

    b->sync();
    EXPECT_EQ(b->source.records.value(QStringLiteral("notes")).size(), 450);
    EXPECT_EQ(b->engine->progress(), QString()); // cleared at the end of the pass
}

// A fold of the store's log ends under the writer's lock: the pieces of a large pulled batch,
// and a batch after one whose commit set it off, wait for its end with the event loop running,
// rather than in their begin.
TEST_F(SyncEngineTest, APulledBatchWaitsWhileTheStoresLogIsFolded)
{
    const struct
    {
        const char *what;
        int notes;
        int batchSize;
        int foldFrom;
    } cases[] = {
        {"between the pieces of one batch", 100, 200, 10},
        {"before a small batch after the last piece of a large one", 120, 110, 101},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto [a, b] = pair();
        a->sync();
        b->sync();
        a->engine->batchSize = c.batchSize;
        for (int i = 0; i < c.notes; ++i)
            a->source.note(QStringLiteral("f%1").arg(i), QStringLiteral("第 %1 条").arg(i), i);
        a->sync();

        // A few notes to a piece.
        b->source.noteMicroseconds = 1000;
        b->source.foldFrom = c.foldFrom;
        b->source.pieces = 0;
        int appliedWhenFolded = -1;
        int turnsWhileFolded = 0;
        QTimer turns;
        turns.setInterval(5);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            if (!b->source.folding)
                return;
            if (++turnsWhileFolded == 10) {
                appliedWhenFolded = b->source.notesApplied;
                b->source.folding = false;
            }
        });
        turns.start();
        b->sync();
        EXPECT_EQ(b->engine->lastError(), QString());
        EXPECT_GT(b->source.pieces, 2);
        EXPECT_EQ(b->source.begunWhileFolding, 0) << "no piece begins while the log is folded";
        EXPECT_EQ(appliedWhenFolded, b->source.foldedPieceEnd) << "the piece under way ends, the next waits";
        EXPECT_LE(appliedWhenFolded, c.batchSize);
        EXPECT_EQ(b->source.records.value(QStringLiteral("notes")).size(), c.notes);
    }
}

// However few records a batch holds, each piece applied on the window's thread takes a few
// milliseconds: a piece of 25 long notes with their text index took a tenth of a second.
TEST_F(SyncEngineTest, APulledBatchOfSlowRecordsGoesInPiecesOfAFewMilliseconds)
{
    auto [a, b] = pair();
    a->sync();
    b->sync();
    for (int i = 0; i < 25; ++i)
        a->source.note(QStringLiteral("s%1").arg(i), QStringLiteral("第 %1 条").arg(i), i);
    a->sync();

    b->source.noteMicroseconds = 4000;
    b->source.pieces = 0;
    b->sync();
    EXPECT_EQ(b->engine->lastError(), QString());
    EXPECT_EQ(b->source.records.value(QStringLiteral("notes")).size(), 25);
    EXPECT_LE(b->source.mostNotesInAPiece, 2);
    EXPECT_GE(b->source.pieces, 12);
}

// Each device's batches form a signed chain: a batch the relay serves again, one it hides, and
// a second version of one (a device restored from a copy, or its key in other hands) are told
// apart from the honest log and shown; only the hidden one's successor is taken.
TEST_F(SyncEngineTest, ARepeatedHiddenOrSplitLogIsShown)
{
    auto [a, b] = pair();
    syncTwice({a.get(), b.get()});
    const SyncKeys keys = *a->engine->keys();
    RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId, keys.authToken,
                    &session, {});
    const QString head = QStringLiteral("chain.own.%1.%2").arg(keys.circleId, a->engine->device());
    const auto lastBatch = [&] { return finish(raw.list(std::nullopt, 500)).value->items.last().id; };

    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    a->sync();
    const QByteArray first = *finish(raw.download(lastBatch())).value;
    // Where a's log stood before its latest batch: writing from there again splits it.
    std::optional<QString> previousHead;
    b->sync();
    EXPECT_EQ(b->engine->integrityAlert(), QString());

    const struct
    {
        const char *what;
        std::function<void()> tamper;
        QString text;
        QString alert;
        bool taken;
    } cases[] = {
        {"replayed", [] {}, QStringLiteral("二"),
         QStringLiteral("又发了一遍"), true},
        {"hidden",
         [&] {
             QStringList parts = a->state->local(head).value->split(u' ');
             parts[1] = QString::number(parts[1].toULongLong() + 1);
             a->state->setLocal(head, parts.join(u' '));
         },
         QStringLiteral("三"), QStringLiteral("少了"), true},
        {"split", [&] { a->state->setLocal(head, previousHead); }, QStringLiteral("四"), QStringLiteral("两个不同的版本"),
         false},
    };
    QString shown = QStringLiteral("一");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.tamper();
        previousHead = a->state->local(head).value;
        a->source.note(QStringLiteral("n1"), c.text, 5);
        a->sync();
        // The relay serves the first batch again after the newer one.
        if (QString(c.what) == QStringLiteral("replayed")) {
            ASSERT_TRUE(finish(raw.upload(first)).value);
        }
        b->sync();
        if (c.taken)
            shown = c.text;
        EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), shown);
        EXPECT_TRUE(b->engine->integrityAlert().contains(c.alert)) << b->engine->integrityAlert().toStdString();
        EXPECT_TRUE(b->engine->integrityAlert().contains(QStringLiteral("书房电脑")));
        b->engine->acknowledgeIntegrityAlert();
        EXPECT_EQ(b->engine->integrityAlert(), QString());
    }
}

// A batch the relay keeps from one device, or shows it in a version of its own, comes out with
// the next batch of any device that took it: each batch names what its writer had taken of the
// others' logs.
TEST_F(SyncEngineTest, ABatchKeptFromOneDeviceIsToldByAnotherDevicesNextBatch)
{
    const struct
    {
        const char *what;
        bool split;
        QString alert;
    } cases[] = {
        {"withheld", false, QStringLiteral("少了")},
        {"another version", true, QStringLiteral("两个不同的版本")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto [a, b] = pair();
        auto tablet = device(QStringLiteral("平板"));
        ASSERT_TRUE(admit(*a, *tablet, true));
        syncTwice({a.get(), b.get(), tablet.get()});
        const SyncKeys keys = *a->engine->keys();
        RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId,
                        keys.authToken, &session, {});
        const auto lastBatch = [&] { return finish(raw.list(std::nullopt, 500)).value->items.last().id; };
        const QString head = QStringLiteral("chain.own.%1.%2").arg(keys.circleId, a->engine->device());
        const auto before = a->state->local(head).value;

        a->source.note(QStringLiteral("n1"), QStringLiteral("平板看到的"), 5);
        a->sync();
        const QString shown = lastBatch();
        tablet->sync();
        ASSERT_EQ(tablet->source.noteText(QStringLiteral("n1")), QStringLiteral("平板看到的"));
        if (c.split) {
            // The same place in a's log written again, as a device restored from a copy would.
            a->state->setLocal(head, before);
            a->source.note(QStringLiteral("n1"), QStringLiteral("笔记本看到的"), 6);
            a->sync();
        }
        withholdOnRelay(keys.circleId, shown);
        b->sync();
        ASSERT_EQ(b->engine->integrityAlert(), QString());

        tablet->source.note(QStringLiteral("n2"), QStringLiteral("平板的笔记"));
        tablet->sync();
        b->sync();
        EXPECT_EQ(b->source.noteText(QStringLiteral("n2")), QStringLiteral("平板的笔记"));
        EXPECT_TRUE(b->engine->integrityAlert().contains(c.alert)) << b->engine->integrityAlert().toStdString();
        EXPECT_TRUE(b->engine->integrityAlert().contains(QStringLiteral("书房电脑")));
    }
}

// A device of the version before writes batches that name nothing of the others' logs: they are
// taken as ever, and the device is named as one to update until a batch of its names them.
TEST_F(SyncEngineTest, ADeviceOfTheVersionBeforeIsReadAndAskedToUpdate)
{
    auto [a, b] = pair();
    syncTwice({a.get(), b.get()});
    const SyncKeys keys = *a->engine->keys();
    const QString headKey = QStringLiteral("chain.own.%1.%2").arg(keys.circleId, a->engine->device());
    const QStringList head = a->state->local(headKey).value->split(u' ');
    const BatchPosition place{a->engine->device(), QByteArray::fromHex(head[0].toLatin1()), head[1].toULongLong() + 1};
    const SyncOp note{newUid(7), QStringLiteral("notes"), QStringLiteral("n1"), *a->engine->nextStamp(),
                      a->engine->device(), SyncFields{{QStringLiteral("text"), S(QStringLiteral("旧版本写的"))}}};
    const QByteArray text = QByteArray::fromStdString(nlohmann::json{{"v", 2},
                                                                     {"d", place.device.toStdString()},
                                                                     {"c", head[0].toStdString()},
                                                                     {"n", place.seq},
                                                                     {"p", head[2].toStdString()},
                                                                     {"ops", nlohmann::json::array({opDictionary(note)})}}
                                                          .dump());
    auto signer = a->engine->deviceKeys();
    const SealedBatch older = BatchEnvelope::sealPacked(keys, place, compressBatch(text), [signer](const QByteArray &m) {
        return signer->sign(m);
    });
    RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId, keys.authToken,
                    &session, {});
    ASSERT_TRUE(finish(raw.upload(older.envelope)).value);
    a->state->setLocal(headKey, QStringLiteral("%1 %2 %3").arg(head[0]).arg(place.seq).arg(QString::fromLatin1(older.hash.toHex())));

    b->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("旧版本写的"));
    EXPECT_EQ(b->engine->olderWriters(), QStringList{QStringLiteral("书房电脑")});
    a->source.note(QStringLiteral("n2"), QStringLiteral("更新以后写的"));
    a->sync();
    b->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("n2")), QStringLiteral("更新以后写的"));
    EXPECT_TRUE(b->engine->olderWriters().isEmpty());
    EXPECT_EQ(b->engine->integrityAlert(), QString());
}

TEST_F(SyncEngineTest, UnreadableBatchesAreSkippedAndBadPagesStopThePull)
{
    auto [a, b] = pair();
    const SyncKeys keys = *a->engine->keys();
    RelayClient raw(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port())), keys.circleId, keys.authToken,
                    &session, {});
    const QByteArray batch = *encodeBatch(QStringLiteral("evil0001"), std::nullopt, {});
    const QList<QByteArray> hostile = {
        sealEnvelope(compressBatch(batch), randomBytes(32)),           // another circle's key
        sealEnvelope(qCompress(batch).mid(4), keys.encKey),            // a zlib header
        sealEnvelope(compressBatch(QByteArray(8 << 20, '[')), keys.encKey), // not a batch
        sealEnvelope(compressBatch(batch), keys.encKey).left(20),      // truncated
        QByteArray(1, 2) + randomBytes(40),                            // another version
    };
    for (const auto &bytes : hostile)
        ASSERT_TRUE(finish(raw.upload(bytes)).value);
    a->source.note(QStringLiteral("ok"), QStringLiteral("正常的一条"));
    a->sync();

    b->sync();
    EXPECT_EQ(b->engine->lastError(), QString());
    EXPECT_EQ(b->source.noteText(QStringLiteral("ok")), QStringLiteral("正常的一条"));
    EXPECT_GE(*b->state->batchCount(), qint64(hostile.size()));
    // Every unreadable batch counts as handled: the next pull downloads nothing.
    const int before = proxy->requestCount();
    b->sync();
    for (int i = before; i < proxy->requestCount(); ++i)
        EXPECT_FALSE(proxy->requests().at(i).startsWith("GET /v1/c/" + keys.circleId.toLatin1() + "/batches/"))
            << proxy->requests().at(i).constData();

    // A listing that repeats itself or goes backwards stops the pull with an error.
    const QByteArray page = R"({"items":[{"id":"000000000000001-00000001","size":1}],"more":true})";
    proxy->script({Fault::garbage(page), Fault::garbage(page)});
    b->state->setMeta(QStringLiteral("cursor"), QStringLiteral("000000000900000-00000001"));
    b->sync();
    EXPECT_FALSE(b->engine->lastError().isEmpty());
}

TEST_F(SyncEngineTest, AFailedReadOrWriteFailsThePassAndLosesNothing)
{
    auto [a, b] = pair();
    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    a->source.note(QStringLiteral("n2"), QStringLiteral("二"));
    a->sync();
    b->sync();
    ASSERT_TRUE(b->source.hasNote(QStringLiteral("n2")));

    // A store that could not be read is never taken for an empty one.
    a->source.readFails = true;
    a->source.records.clear();
    a->sync();
    EXPECT_FALSE(a->engine->lastError().isEmpty());
    EXPECT_EQ(a->engine->pendingCount(), 0);
    b->sync();
    EXPECT_TRUE(b->source.hasNote(QStringLiteral("n1")));
    a->source.readFails = false;
    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    a->source.note(QStringLiteral("n2"), QStringLiteral("二"));

    // A batch whose write fails stays unseen and is applied by a later pass.
    a->source.note(QStringLiteral("n2"), QStringLiteral("二改"));
    a->sync();
    const qint64 seen = *b->state->batchCount();
    b->source.writeFailsFor = QStringLiteral("n2");
    b->sync();
    EXPECT_EQ(b->engine->lastError(), QStringLiteral("保存失败"));
    EXPECT_EQ(*b->state->batchCount(), seen);
    EXPECT_EQ(b->source.noteText(QStringLiteral("n2")), QStringLiteral("二"));
    b->source.writeFailsFor.clear();
    b->sync();
    EXPECT_EQ(b->engine->lastError(), QString());
    EXPECT_EQ(b->source.noteText(QStringLiteral("n2")), QStringLiteral("二改"));
}

TEST_F(SyncEngineTest, UndecodableOutboxRowsAreSetAside)
{
    auto [a, b] = pair();
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(a->state->run(QStringLiteral("INSERT INTO outbox(id, op) VALUES(?, ?)"),
                                  {QStringLiteral("bad%1").arg(i), QStringLiteral("{not an op")}));
    a->source.note(QStringLiteral("after"), QStringLiteral("坏记录之后的一条"));
    a->sync();
    EXPECT_EQ(a->engine->lastError(), QString());
    b->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("after")), QStringLiteral("坏记录之后的一条"));
    EXPECT_EQ(SyncEngine::diagnosticsOf(*a->state).unreadableOutbox, 250);

    // The detail sheet's job reads the same figures through a connection of its own, on a
    // worker, sealed model keys included (their key read from the keyring there).
    const SyncOp key{QStringLiteral("k1"), QStringLiteral("providerKeys"), QStringLiteral("u1"),
                     QStringLiteral("000000000000001-0000-aaaa"), a->engine->device(), SyncFields{{QStringLiteral("key"), S(QStringLiteral("sk-1"))}}};
    ASSERT_TRUE(a->state->enqueue(key));
    QFuture<SyncEngine::Diagnostics> job = QtConcurrent::run(a->engine->diagnosticsJob());
    const SyncEngine::Diagnostics offThread = job.result();
    EXPECT_EQ(offThread, SyncEngine::diagnosticsOf(*a->state));
    EXPECT_EQ(offThread.unreadableOutbox, 250);
    EXPECT_FALSE(offThread.outbox.isEmpty());
}

TEST_F(SyncEngineTest, ALockedKeyringIsNeverTakenForNoSecret)
{
    auto a = device(QStringLiteral("书房电脑"));
    ASSERT_TRUE(engineFinished(a->engine->enable()));
    const QByteArray secret = a->engine->keys()->secret;

    // A restart with the keyring locked: off for now, says why, makes no new circle.
    a->keyring->setLocked(true);
    Device again(QStringLiteral("书房电脑"), proxy->port(), &session);
    again.keyring = a->keyring;
    again.secrets = std::make_shared<KeyringSyncSecret>(a->keyring, QStringLiteral("sync_key"));
    SyncEngine::Deps config;
    config.source = &again.source;
    config.state = again.state.get();
    config.secrets = again.secrets;
    config.device = QStringLiteral("00000001");
    config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port()));
    config.session = &session;
    config.deviceKeys = std::make_shared<DeviceKeys>(std::make_shared<KeyringFamilyVault>(a->keyring));
    SyncEngine engine(config);
    EXPECT_FALSE(engine.isEnabled());
    EXPECT_EQ(engine.lastError(), SyncEngine::keyringUnavailableText());
    EXPECT_FALSE(engineFinished(engine.enable()));
    QCoro::waitFor(engine.syncNow());
    EXPECT_EQ(engine.lastError(), SyncEngine::keyringUnavailableText());

    a->keyring->setLocked(false);
    EXPECT_EQ(again.secrets->load().secret, secret);
    QCoro::waitFor(engine.syncNow());
    EXPECT_TRUE(engine.isEnabled());
    EXPECT_EQ(engine.keys()->secret, secret);
    EXPECT_EQ(engine.lastError(), QString());
}

// This device's keys went missing from its keyring (not locked away: gone). A key made anew in
// their place would be one no other device pinned, so every write from here would be dropped
// without a word: none is made, the device says its keys are lost, and only pairing again, which
// the user asks for, brings new ones.
TEST_F(SyncEngineTest, KeysGoneFromTheKeyringAreLostAndMadeAnewOnlyToPairAgain)
{
    auto [a, b] = pair();
    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    syncTwice({a.get(), b.get()});
    ASSERT_TRUE(b->source.hasNote(QStringLiteral("n1")));

    const QString service = KeyringFamilyVault::service();
    for (const char *item : {"dsig", "dsk"}) {
        SCOPED_TRACE(item);
        // Without the signing key nothing this device writes counts; without the other, what
        // it writes still does, up to the next key change, whose box it could not open.
        const bool signs = QByteArray(item) == "dsig";
        ASSERT_TRUE(b->keyring->remove(service, QString::fromLatin1(item)));
        b->start(QStringLiteral("笔记本"), proxy->port(), &session);
        b->source.note(QStringLiteral("n2"), QStringLiteral("二"));
        b->sync();
        EXPECT_TRUE(b->engine->deviceKeysLost());
        EXPECT_EQ(b->engine->lastError(), SyncEngine::keysLostText());
        EXPECT_EQ(b->vault->load(QString::fromLatin1(item)).status, FamilyVault::Status::missing);
        EXPECT_TRUE(b->engine->isEnabled());
        a->sync();
        EXPECT_EQ(a->source.hasNote(QStringLiteral("n2")), !signs);

        // A locked keyring is not a lost key: nothing is said to be lost, nothing made.
        b->keyring->setLocked(true);
        b->start(QStringLiteral("笔记本"), proxy->port(), &session);
        b->sync();
        EXPECT_FALSE(b->engine->deviceKeysLost());
        EXPECT_EQ(b->engine->lastError(), SyncEngine::keyringUnavailableText());
        EXPECT_FALSE(engineFinished(b->engine->pairAgain()));
        b->keyring->setLocked(false);

        // Pairing again: new keys for what was missing, the device out here with its records under
        // a new id, and let in again like a new device.
        const QString before = b->engine->device();
        b->start(QStringLiteral("笔记本"), proxy->port(), &session);
        b->sync();
        ASSERT_TRUE(b->engine->deviceKeysLost());
        ASSERT_TRUE(engineFinished(b->engine->pairAgain()));
        EXPECT_FALSE(b->engine->deviceKeysLost());
        EXPECT_FALSE(b->engine->isEnabled());
        EXPECT_EQ(b->engine->lastError(), QString());
        EXPECT_EQ(b->vault->load(QString::fromLatin1(item)).status, FamilyVault::Status::found);
        EXPECT_TRUE(b->source.hasNote(QStringLiteral("n2")));
        EXPECT_NE(b->engine->device(), before);
        ASSERT_TRUE(admit(*a, *b, true));
        syncTwice({a.get(), b.get()});
        EXPECT_TRUE(a->source.hasNote(QStringLiteral("n2")));
        a->source.records[QStringLiteral("notes")].remove(QStringLiteral("n2"));
        b->source.records[QStringLiteral("notes")].remove(QStringLiteral("n2"));
        syncTwice({a.get(), b.get()});
    }
}

TEST_F(SyncEngineTest, TurningOffAndDeletingTheCircle)
{
    auto [a, b] = pair();
    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    a->sync();
    b->sync();

    QCoro::waitFor(b->engine->turnOff(true));
    EXPECT_FALSE(b->engine->isEnabled());
    EXPECT_EQ(b->secrets->load().status, SyncSecretStore::Status::missing);
    EXPECT_TRUE(b->source.hasNote(QStringLiteral("n1")));
    EXPECT_EQ(*b->state->batchCount(), 0);

    // The relay is unreachable: sync goes off, the deletion stays pending and is retried.
    proxy->script(QList<Fault>(12, Fault::answer(503)));
    EXPECT_FALSE(engineFinished(a->engine->deleteCircle()));
    proxy->script({});
    EXPECT_FALSE(a->engine->isEnabled());
    EXPECT_EQ(a->pendingDeletion->load().status, SyncSecretStore::Status::found);
    QCoro::waitFor(a->engine->retryPendingDeletion());
    EXPECT_EQ(a->pendingDeletion->load().status, SyncSecretStore::Status::missing);
}

TEST_F(SyncEngineTest, TheNetworkIsWatchedOnlyOnceSyncIsOn)
{
    auto a = device(QStringLiteral("书房电脑"));
    a->engine->startPathMonitor();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QNetworkInformation::instance(), nullptr);

    ASSERT_TRUE(engineFinished(a->engine->enable()));
    if (QNetworkInformation::availableBackends().isEmpty())
        GTEST_SKIP() << "no network state backend on this system";
    ASSERT_EVENTUALLY(QNetworkInformation::instance() != nullptr);
}

TEST(SyncEngineTexts, ErrorsAndNames)
{
    EXPECT_EQ(SyncEngine::errorMessage(std::make_exception_ptr(RelayError::http(4040))),
              QStringLiteral("同步服务器暂时不可用（4040）"));
    EXPECT_EQ(SyncEngine::errorMessage(std::make_exception_ptr(RelayError::forbidden())),
              QStringLiteral("同步密钥与服务器记录不符，请重新加入同步圈"));
    EXPECT_EQ(SyncEngine::errorMessage(std::make_exception_ptr(SyncFailure(QStringLiteral("x")))), QStringLiteral("x"));
    const struct
    {
        RelayError error;
        bool transient;
    } cases[] = {
        {RelayError::http(499), false},
        {RelayError::http(500), true},
        {RelayError::forbidden(), false},
        {RelayError::badResponse(), false},
        {RelayError::network(QNetworkReply::TimeoutError, {}), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncEngine::isTransientFailure(std::make_exception_ptr(c.error)), c.transient);
    EXPECT_EQ(SyncEngine::entityDisplayName(QStringLiteral("planEntries")), QStringLiteral("还款计划"));
    EXPECT_EQ(SyncEngine::entityDisplayName(QStringLiteral("plans")), QStringLiteral("还款计划"));
    EXPECT_EQ(SyncEngine::entityDisplayName(QStringLiteral("Devices")), QStringLiteral("设置与其他"));
    EXPECT_EQ(SyncEngine::entityDisplayName(QStringLiteral("secrets")), QStringLiteral("设置与其他"));
}

TEST_F(SyncEngineTest, ANewDeviceIsAdmittedThroughTheLinkChannel)
{
    auto a = device(QStringLiteral("书房电脑"));
    auto b = device(QStringLiteral("新电脑"));
    const auto pair = AssetCrypto::x25519KeyPair();
    LinkRequest request{randomBytes(16), pair.publicKey, QStringLiteral("新电脑"),
                        QDateTime::fromMSecsSinceEpoch(a->clock, Qt::UTC),
                        *b->engine->deviceKeys()->signingPublicKey(), b->engine->device()};
    auto send = [&](const LinkRequest &r) {
        LinkSendResult out;
        QCoro::waitFor([](SyncEngine *e, LinkRequest r, LinkSendResult *o) -> QCoro::Task<void> {
            *o = co_await e->admitDevice(r);
        }(a->engine.get(), r, &out));
        return out;
    };
    EXPECT_EQ(send(request).message, QStringLiteral("这台设备还没有开启同步"));
    ASSERT_TRUE(engineFinished(a->engine->enable()));
    a->source.note(QStringLiteral("n1"), QStringLiteral("旧电脑上的笔记"));
    a->sync();

    // Too old, from the future, or with a key that yields no secret: refused before any request.
    const int before = proxy->requestCount();
    LinkRequest old = request;
    old.issuedAt = old.issuedAt->addSecs(-421);
    EXPECT_EQ(send(old).kind, LinkSendResult::expired);
    LinkRequest future = request;
    future.issuedAt = future.issuedAt->addSecs(61);
    EXPECT_EQ(send(future).kind, LinkSendResult::expired);
    LinkRequest zero = request;
    zero.peerKey = QByteArray(32, 0);
    EXPECT_EQ(send(zero).message, QStringLiteral("二维码里的公钥无效"));
    LinkRequest outdated = request;
    outdated.outdated = true;
    EXPECT_EQ(send(outdated).message, QStringLiteral("这台新设备的版本太旧：请先把它更新到最新版本，再让它显示二维码。"));
    LinkRequest otherKey = request;
    otherKey.signingKey = randomBytes(32);
    EXPECT_EQ(proxy->requestCount(), before);

    const QUrl base(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
    const QString channel = LinkPairing::channelName(request.channel);
    EXPECT_FALSE(*finish(LinkPairing::fetchAnswer(channel, base, &session)).value);
    LinkRequest edge = request;
    edge.issuedAt = edge.issuedAt->addSecs(-420);
    EXPECT_EQ(send(edge).kind, LinkSendResult::sent);
    EXPECT_EQ(send(request).kind, LinkSendResult::used);

    // The key the QR code showed is pinned: another one for the same device is refused.
    EXPECT_EQ(send(otherKey).message, QStringLiteral("二维码里的设备密钥和这台设备先前的不一样，没有连接。"));

    const auto answer = finish(LinkPairing::fetchAnswer(channel, base, &session)).value;
    ASSERT_TRUE(answer && *answer);
    EXPECT_FALSE(LinkPairing::openAnswer((*answer)->chopped(1), pair.privateKey, request.channel));
    EXPECT_FALSE(LinkPairing::openAnswer(**answer + "x", pair.privateKey, request.channel));
    EXPECT_FALSE(LinkPairing::openAnswer(**answer, AssetCrypto::x25519KeyPair().privateKey, request.channel));
    EXPECT_FALSE(LinkPairing::openAnswer(**answer, pair.privateKey, randomBytes(16)));
    const auto admission = LinkPairing::openAnswer(**answer, pair.privateKey, request.channel);
    ASSERT_TRUE(admission);
    EXPECT_EQ(admission->secret, a->engine->keys()->secret);
    EXPECT_EQ(admission->admitter, *a->engine->ownAnchor());

    ASSERT_TRUE(engineFinished(b->engine->join(*SyncKeys::fromSecret(admission->secret), false, admission->admitter)));
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("旧电脑上的笔记"));
    // The new device's writes are taken on the word of the one that let it in.
    b->source.note(QStringLiteral("n2"), QStringLiteral("新电脑上的笔记"));
    b->sync();
    a->sync();
    EXPECT_EQ(a->source.noteText(QStringLiteral("n2")), QStringLiteral("新电脑上的笔记"));
}

TEST_F(SyncEngineTest, InstalledKeysKeepTheBookkeeping)
{
    auto [a, b] = pair();
    b->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    b->engine->captureLocalChanges();
    const int pending = b->engine->pendingCount();
    int changes = 0;
    QObject::connect(b->engine.get(), &SyncEngine::keysChanged, [&] { ++changes; });
    b->engine->installKeys(a->engine->keys());
    EXPECT_EQ(changes, 0);
    b->engine->installKeys(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(b->engine->isEnabled());
    EXPECT_EQ(b->secrets->load().status, SyncSecretStore::Status::missing);
    EXPECT_EQ(*b->state->outboxCount(), pending);
    QCoro::waitFor(b->engine->pullWithKeys(std::nullopt));
}

TEST_F(SyncEngineTest, StoreRecordsTravelBetweenTwoStores)
{
    // Two devices over their own record stores, with the record source in place of the memory one.
    struct StoreDevice
    {
        StoreDevice(Device &d) : store(DataStore::inMemory()), source(*store, d.state.get(), d.dir.filePath(QStringLiteral("images"))) {}
        std::unique_ptr<DataStore> store;
        RecordSyncSource source;
    };
    auto make = [&](Device &d, StoreDevice &s) { return std::make_unique<SyncEngine>(engineOver(d, s.source)); };
    Device da(QStringLiteral("甲"), proxy->port(), &session), db(QStringLiteral("乙"), proxy->port(), &session);
    StoreDevice sa(da), sb(db);
    auto a = make(da, sa);
    auto b = make(db, sb);

    auto person = std::make_shared<Person>(Person::RebuildTag{});
    person->setId(1);
    person->setName(QStringLiteral("妈妈"));
    person->setHeightCm(158.5);
    sa.store->context().insert(person);
    sa.store->save();
    ASSERT_TRUE(engineFinished(a->enable()));
    ASSERT_TRUE(a->admit(b->device(), *b->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(engineFinished(b->join(*a->keys(), true, a->ownAnchor())));
    EXPECT_EQ(b->lastError(), QString());
    const auto people = sb.store->context().fetch<Person>();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first()->name(), QStringLiteral("妈妈"));
    EXPECT_EQ(people.first()->heightCm(), 158.5);
    EXPECT_EQ(people.first()->uid(), person->uid());

    people.first()->setName(QStringLiteral("老妈"));
    sb.store->save();
    QCoro::waitFor(b->syncNow());
    QCoro::waitFor(a->syncNow());
    EXPECT_EQ(person->name(), QStringLiteral("老妈"));
    // Both devices know each other through their roster records.
    EXPECT_EQ(a->peers().size(), 1);

    // A picture travels as a sealed blob and lands in the other device's own file.
    const QByteArray photo("the bytes of a passport photo");
    QDir().mkpath(sa.source.imageDir());
    QFile file(sa.source.imageDir() + QStringLiteral("/p.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(photo);
    file.close();
    auto doc = std::make_shared<Document>(Document::RebuildTag{});
    doc->setId(1);
    doc->setName(QStringLiteral("护照"));
    doc->setImagePath(QStringLiteral("p.jpg"));
    sa.store->context().insert(doc);
    sa.store->save();
    QCoro::waitFor(a->syncNow());
    QCoro::waitFor(b->syncNow());
    const auto docs = sb.store->context().fetch<Document>();
    ASSERT_EQ(docs.size(), 1);
    ASSERT_TRUE(docs.first()->imagePath());
    EXPECT_EQ(sb.source.imageData(*docs.first()->imagePath()), photo);

    // A picture the relay refuses as too large is counted and not sent again.
    QFile big(sa.source.imageDir() + QStringLiteral("/big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1000, 'x'));
    big.close();
    doc->setExtraImages({QStringLiteral("big.jpg")});
    sa.store->save();
    proxy->script({Fault::answer(413)});
    QCoro::waitFor(a->syncNow());
    EXPECT_EQ(a->lastError(), QString());
    EXPECT_EQ(a->diagnosticsJob()().tooLargeImages, 1);
    const int before = proxy->requestCount();
    QCoro::waitFor(a->syncNow());
    for (int i = before; i < proxy->requestCount(); ++i)
        EXPECT_FALSE(proxy->requests().at(i).contains("/blobs/")) << proxy->requests().at(i).constData();
}

TEST_F(SyncEngineTest, AKeyringThatMayBlockIsReadOffTheGuiThread)
{
    auto keyring = std::make_shared<SlowKeyring>();
    Device d(QStringLiteral("书房电脑"), proxy->port(), &session);
    SyncEngine::Deps config;
    config.source = &d.source;
    config.state = d.state.get();
    config.secrets = std::make_shared<KeyringSyncSecret>(keyring, QStringLiteral("sync_key"));
    config.device = QStringLiteral("0000000a");
    config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port()));
    config.session = &session;
    config.deviceKeys = d.engine->deviceKeys();
    {
        SyncEngine engine(config);
        EXPECT_FALSE(engine.isEnabled());
        ASSERT_TRUE(engineFinished(engine.enable()));
        EXPECT_TRUE(engine.isEnabled());
    }
    SyncEngine again(config);
    QCoro::waitFor(again.syncNow());
    EXPECT_TRUE(again.isEnabled());
    EXPECT_EQ(again.lastError(), QString());
    EXPECT_FALSE(keyring->onGuiThread);
}

TEST_F(SyncEngineTest, ACircleDeletionKeepsAndReadsItsKeyOffTheGuiThread)
{
    auto a = device(QStringLiteral("书房电脑"));
    ASSERT_TRUE(engineFinished(a->engine->enable()));
    Device d(QStringLiteral("笔记本"), proxy->port(), &session);
    auto keyring = std::make_shared<SlowKeyring>();
    auto pending = std::make_shared<KeyringSyncSecret>(keyring, QStringLiteral("sync_key.deleting"));
    auto secrets = std::make_shared<MemorySyncSecret>();
    ASSERT_TRUE(secrets->save(a->engine->keys()->secret));
    SyncEngine::Deps config;
    config.source = &d.source;
    config.state = d.state.get();
    config.secrets = secrets;
    config.pendingDeletion = pending;
    config.device = QStringLiteral("0000000b");
    config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port()));
    config.session = &session;
    config.sleep = [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<void> { co_return; };
    SyncEngine engine(config);
    ASSERT_TRUE(engine.isEnabled());
    const auto deletions = [this] {
        return std::count_if(proxy->requests().cbegin(), proxy->requests().cend(),
                             [](const QByteArray &request) { return request.startsWith("DELETE "); });
    };
    // Looked at past the slow keyring's checks, which note only the engine's calls.
    const auto kept = [&] {
        return keyring->InMemorySecretStore::read(KeyringSyncSecret::service(), QStringLiteral("sync_key.deleting")).status;
    };

    // Nothing pending, as at most starts: one look at the keyring, nothing sent.
    QCoro::waitFor(engine.retryPendingDeletion());
    EXPECT_EQ(keyring->asked, 1);
    EXPECT_EQ(deletions(), 0);

    // The relay is unreachable: the key is kept, and a later start deletes the circle, then the key.
    proxy->script(QList<Fault>(12, Fault::answer(503)));
    EXPECT_FALSE(engineFinished(engine.deleteCircle()));
    proxy->script({});
    EXPECT_FALSE(engine.isEnabled());
    EXPECT_EQ(kept(), SecretStore::Status::ok);
    const auto tried = deletions();
    QCoro::waitFor(engine.retryPendingDeletion());
    EXPECT_EQ(deletions(), tried + 1);
    EXPECT_EQ(kept(), SecretStore::Status::notFound);
    EXPECT_TRUE(engineFinished(engine.deleteCircle()));
    EXPECT_FALSE(keyring->onGuiThread);
}

TEST_F(SyncEngineTest, ARemovedDeviceIsCutOffWhileTheOthersFollowIntoTheNewCircle)
{
    auto [a, b] = pair();
    auto d = device(QStringLiteral("旧平板"));
    ASSERT_TRUE(admit(*a, *d, true));
    // Every roster entry, with its device key, reaches every device.
    syncTwice({a.get(), b.get(), d.get()});
    a->source.note(QStringLiteral("n1"), QStringLiteral("移除之前"));
    a->sync();
    const QString oldCircle = a->circle();
    EXPECT_TRUE(a->engine->isSettled());

    EXPECT_EQ(removeDevice(*a, *a), QStringLiteral("不能移除本设备"));
    EXPECT_EQ(removeDevice(*a, *d), QString());
    EXPECT_NE(a->circle(), oldCircle);
    // Listed as being removed until its own re-key has been read back from the circle it
    // left; settled only then.
    EXPECT_TRUE(a->engine->pendingRemovals().isEmpty() || a->engine->pendingRemovals() == QStringList{d->engine->device()});
    a->sync();
    EXPECT_TRUE(a->engine->isSettled());
    EXPECT_TRUE(a->engine->pendingRemovals().isEmpty());

    b->sync();
    EXPECT_EQ(b->circle(), a->circle());
    EXPECT_TRUE(b->engine->isSettled());
    b->source.note(QStringLiteral("n2"), QStringLiteral("跟随之后"));
    b->sync();
    a->sync();
    EXPECT_EQ(a->source.noteText(QStringLiteral("n2")), QStringLiteral("跟随之后"));
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("移除之前"));

    // The removed device finds no copy for itself: it leaves, keeps its records, and says who removed it.
    d->sync();
    EXPECT_FALSE(d->engine->keys());
    EXPECT_FALSE(d->engine->isEnabled());
    EXPECT_EQ(d->engine->removedBy(), QStringLiteral("书房电脑"));
    EXPECT_TRUE(d->source.hasNote(QStringLiteral("n1")));
    // Nothing it writes later reaches the others.
    d->source.note(QStringLiteral("n3"), QStringLiteral("不该出现"));
    d->sync();
    a->sync();
    EXPECT_FALSE(a->source.hasNote(QStringLiteral("n3")));
}

// Pictures live in the circle's blob store: a key change carries them into the new circle,
// also one whose file this device lost (fetched back from the circle it leaves), and one a
// device that had not followed yet put into the left circle reaches the others once it does.
TEST_F(SyncEngineTest, PicturesAreCarriedThroughAKeyChange)
{
    auto [a, b] = pair();
    auto c = device(QStringLiteral("平板"));
    auto d = device(QStringLiteral("旧手机"));
    ASSERT_TRUE(admit(*a, *c, true));
    ASSERT_TRUE(admit(*a, *d, true));
    const QByteArray first("the bytes of the first picture");
    const QByteArray second("the bytes of the second picture");
    const QByteArray late("a picture taken before following");
    a->source.pictureNote(QStringLiteral("p1"), first);
    b->source.pictureNote(QStringLiteral("p2"), second);
    syncTwice({a.get(), b.get(), c.get(), d.get()});
    ASSERT_EQ(a->source.picture(QStringLiteral("p2")), second);
    ASSERT_EQ(c->source.picture(QStringLiteral("p1")), first);
    // The relay never sees a picture's content hash: it could tell a file it knows by it.
    for (const QByteArray &request : proxy->requests()) {
        if (request.contains("/blobs/")) {
            EXPECT_FALSE(request.contains(sha256Hex(first).toLatin1()) || request.contains(sha256Hex(second).toLatin1()))
                << request.left(request.indexOf('\r')).constData();
        }
    }
    // A has lost its copy of the second picture: the key change fetches it from the old circle.
    a->source.files.clear();
    a->source.files.insert(*a->state->blobName(sha256Hex(first)).value, first);

    ASSERT_EQ(removeDevice(*a, *d), QString());
    const QString newCircle = a->circle();
    EXPECT_EQ(a->source.picture(QStringLiteral("p2")), second);
    // C writes into the old circle before it follows.
    c->clock += 60'000;
    c->source.pictureNote(QStringLiteral("p3"), late);
    c->engine->captureLocalChanges();
    QCoro::waitFor(c->engine->push(*c->engine->keys()));
    ASSERT_NE(c->circle(), newCircle);

    // A device new to the circle gets every picture from the new circle alone.
    auto e = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(admit(*a, *e, true));
    EXPECT_EQ(e->source.picture(QStringLiteral("p1")), first);
    EXPECT_EQ(e->source.picture(QStringLiteral("p2")), second);

    syncTwice({b.get(), c.get(), a.get(), e.get()});
    for (Device *x : {a.get(), b.get(), c.get(), e.get()}) {
        SCOPED_TRACE(x->engine->selfInfo().name.toStdString());
        EXPECT_EQ(x->circle(), newCircle);
        EXPECT_EQ(x->source.picture(QStringLiteral("p1")), first);
        EXPECT_EQ(x->source.picture(QStringLiteral("p2")), second);
        EXPECT_EQ(x->source.picture(QStringLiteral("p3")), late);
        EXPECT_TRUE(QCoro::waitFor(x->engine->missingImageHashes()).isEmpty());
        EXPECT_EQ(x->engine->lastError(), QString());
    }
}

namespace {

QString rotateOnce(CircleRekeyer *rekeyer)
{
    QString error;
    QCoro::waitFor([](CircleRekeyer *r, QString *e) -> QCoro::Task<void> {
        try {
            co_await r->rotate(std::nullopt);
        } catch (...) {
            *e = SyncEngine::errorMessage(std::current_exception());
        }
    }(rekeyer, &error));
    return error;
}

// A pull of the current circle through the re-keyer alone, without the rest of a pass.
QString pullCurrentOnce(CircleRekeyer *rekeyer)
{
    QString error;
    QCoro::waitFor([](CircleRekeyer *r, QString *e) -> QCoro::Task<void> {
        try {
            co_await r->pullCurrent();
        } catch (...) {
            *e = SyncEngine::errorMessage(std::current_exception());
        }
    }(rekeyer, &error));
    return error;
}

// What a removed device still holds (its keys, the left circle's secret, its own signing key)
// no longer makes its word count: an earlier-stamped key change of its own, an order to erase,
// a note under its name, and an entry it plants for a device nobody let in are all dropped.
TEST_F(SyncEngineTest, ARemovedDeviceCannotTakeTheCircleBackNorMakeAnotherEraseItself)
{
    auto [a, b] = pair();
    auto d = device(QStringLiteral("丢失的笔记本"));
    ASSERT_TRUE(admit(*a, *d, true));
    syncTwice({a.get(), b.get(), d.get()});
    b->source.note(QStringLiteral("n1"), QStringLiteral("b 的笔记"));
    b->sync();
    a->sync();
    const SyncKeys left = *d->engine->keys();

    // While still listed it may only speak for itself: an erase order in another's name is ignored.
    const auto rosterOp = [&](const SyncDevice &entry) {
        return SyncOp{newUid(1), QStringLiteral("devices"), stableUid(QStringLiteral("devices"), entry.device),
                      *d->engine->nextStamp(), d->engine->device(), entry.fields()};
    };
    SyncDevice victim{};
    victim.device = b->engine->device();
    victim.removed = true;
    victim.wipe = true;
    victim.removedBy = a->engine->device();
    QCoro::waitFor(d->engine->uploadOps({rosterOp(victim)}, left));
    b->sync();
    EXPECT_TRUE(b->engine->keys());
    EXPECT_TRUE(b->source.hasNote(QStringLiteral("n1")));

    ASSERT_EQ(removeDevice(*a, *d), QString());
    const QString newCircle = a->circle();
    ASSERT_NE(newCircle, left.circleId);
    const auto entry = a->engine->rekeyer()->oldCircles().find(left.circleId);
    ASSERT_TRUE(entry && entry->winH);

    // The removed device answers from the circle it was in, never having read its removal.
    const auto forged = SyncKeys::fromSecret(randomBytes(32));
    QList<QPair<QString, QString>> recipients;
    for (const auto &trusted : d->engine->trust().all())
        recipients << qMakePair(trusted.device, trusted.publicKey);
    SyncOp rekey = CircleRekeyer::makeRekeyOp(*forged, recipients, std::nullopt,
                                              QStringLiteral("000000000000001-0000-") + d->engine->device(),
                                              d->engine->device(), QByteArray(CryptoLabels::circleRekey));
    ASSERT_LT(rekey.hlc, *entry->winH);
    SyncDevice wipe = victim;
    wipe.removedBy = d->engine->device();
    SyncDevice plant{};
    plant.device = QStringLiteral("eeeeeeee");
    plant.pk = d->engine->deviceKeys()->publicKey().value_or(QString());
    SyncOp lateNote{newUid(2), QStringLiteral("notes"), QStringLiteral("n9"), *d->engine->nextStamp(),
                    d->engine->device(), SyncFields{{QStringLiteral("text"), S(QStringLiteral("被移除者写的"))}}};
    // The relay closed the circle behind the key change; one that takes the writes anyway
    // changes nothing either.
    bool refused = false;
    QCoro::waitFor([](SyncEngine *engine, SyncOp op, SyncKeys keys, bool *closed) -> QCoro::Task<void> {
        try {
            const QList<SyncOp> ops{op};
            co_await engine->uploadOps(ops, keys);
        } catch (const RelayError &error) {
            *closed = RelayClient::isClosed(error);
        }
    }(d->engine.get(), lateNote, left, &refused));
    EXPECT_TRUE(refused);
    reopenOnRelay(left.circleId);
    QCoro::waitFor(d->engine->uploadOps({rekey, rosterOp(wipe), rosterOp(plant), lateNote}, left));

    b->sync();
    b->sync();
    EXPECT_EQ(b->circle(), newCircle);
    EXPECT_NE(b->circle(), forged->circleId);
    EXPECT_TRUE(b->engine->isEnabled());
    EXPECT_TRUE(b->source.hasNote(QStringLiteral("n1")));
    EXPECT_FALSE(b->source.hasNote(QStringLiteral("n9")));
    EXPECT_FALSE(b->engine->trust().find(QStringLiteral("eeeeeeee")));
    a->sync();
    EXPECT_EQ(a->circle(), newCircle);
    EXPECT_FALSE(a->source.hasNote(QStringLiteral("n9")));
}

} // namespace

// Devices that have not followed a key change yet keep writing into the circle left behind;
// what they wrote there after the change, and what was still queued when they followed,
// must hold in the new circle against the older copies it brings.
TEST_F(SyncEngineTest, ChangesWrittenIntoTheLeftCircleHoldAfterFollowing)
{
    auto [a, b] = pair();
    auto c = device(QStringLiteral("平板"));
    auto d = device(QStringLiteral("旧手机"));
    ASSERT_TRUE(admit(*a, *c, true));
    ASSERT_TRUE(admit(*a, *d, true));
    a->source.note(QStringLiteral("n1"), QStringLiteral("要删的"));
    a->source.note(QStringLiteral("n2"), QStringLiteral("原文"), 2);
    a->source.note(QStringLiteral("n3"), QStringLiteral("排队前"), 3);
    a->source.note(QStringLiteral("n4"), QStringLiteral("被移除者改不了"), 4);
    syncTwice({a.get(), b.get(), c.get(), d.get()});
    ASSERT_EQ(removeDevice(*a, *d), QString());
    const QString newCircle = a->circle();

    // Later than the key change: B deletes and edits into the old circle, then follows in
    // the same pass; C's edit is still queued when it follows.
    for (Device *x : {b.get(), c.get(), d.get()})
        x->clock += 60'000;
    b->source.records[QStringLiteral("notes")].remove(QStringLiteral("n1"));
    b->source.note(QStringLiteral("n2"), QStringLiteral("改过"), 2);
    d->source.note(QStringLiteral("n4"), QStringLiteral("移除后的修改"), 4);
    d->sync();
    b->sync();
    EXPECT_EQ(b->circle(), newCircle);
    // A pull that captures first follows without pushing: the edit is queued at the switch.
    c->source.note(QStringLiteral("n3"), QStringLiteral("排队中的修改"), 3);
    EXPECT_EQ(pullCurrentOnce(c->engine->rekeyer()), QString());
    EXPECT_EQ(c->circle(), newCircle);

    syncTwice({a.get(), b.get(), c.get()});
    for (Device *x : {a.get(), b.get(), c.get()}) {
        SCOPED_TRACE(x->engine->selfInfo().name.toStdString());
        EXPECT_FALSE(x->source.hasNote(QStringLiteral("n1")));
        EXPECT_EQ(x->source.noteText(QStringLiteral("n2")), QStringLiteral("改过"));
        EXPECT_EQ(x->source.noteText(QStringLiteral("n3")), QStringLiteral("排队中的修改"));
        // The removed device's late write is never carried over.
        EXPECT_EQ(x->source.noteText(QStringLiteral("n4")), QStringLiteral("被移除者改不了"));
        EXPECT_EQ(x->engine->lastError(), QString());
    }
    EXPECT_FALSE(d->engine->keys());
}

// After A removes D, the relay drops A's closing batches and takes writes into the circle again:
// B stays there and D reads what B writes. A, reading the circle it left, finds B writing past
// its key change without having taken it, says so and sends the change again; B follows it
// there, and D is cut off from what B writes from then on.
TEST_F(SyncEngineTest, AKeyChangeTheRelayHidesIsSentAgainOnceAKeptDeviceWritesPastIt)
{
    auto [a, b] = pair();
    auto d = device(QStringLiteral("旧平板"));
    ASSERT_TRUE(admit(*a, *d, true));
    syncTwice({a.get(), b.get(), d.get()});
    const SyncKeys left = *a->engine->keys();
    const QStringList before = batchesOnRelay(left);

    ASSERT_EQ(removeDevice(*a, *d), QString());
    ASSERT_NE(a->circle(), left.circleId);
    for (const QString &id : batchesOnRelay(left))
        if (!before.contains(id))
            withholdOnRelay(left.circleId, id);
    reopenOnRelay(left.circleId);

    b->sync();
    ASSERT_EQ(b->circle(), left.circleId);
    for (Device *x : {a.get(), b.get(), d.get()})
        x->clock += 60'000;
    b->source.note(QStringLiteral("n1"), QStringLiteral("扣下之后写的"));
    b->sync();
    d->sync();
    ASSERT_TRUE(d->source.hasNote(QStringLiteral("n1")));

    a->sync();
    EXPECT_TRUE(a->engine->integrityAlert().contains(QStringLiteral("『笔记本』"))) << a->engine->integrityAlert().toStdString();
    EXPECT_TRUE(a->engine->integrityAlert().contains(QStringLiteral("重新发了一遍")));
    EXPECT_EQ(a->source.noteText(QStringLiteral("n1")), QStringLiteral("扣下之后写的"));
    b->sync();
    EXPECT_EQ(b->circle(), a->circle());
    EXPECT_TRUE(b->engine->integrityAlert().contains(QStringLiteral("少了『书房电脑』"))) << b->engine->integrityAlert().toStdString();
    d->sync();
    EXPECT_FALSE(d->engine->keys());

    b->source.note(QStringLiteral("n2"), QStringLiteral("跟上之后写的"));
    b->sync();
    a->sync();
    d->sync();
    EXPECT_EQ(a->source.noteText(QStringLiteral("n2")), QStringLiteral("跟上之后写的"));
    EXPECT_FALSE(d->source.hasNote(QStringLiteral("n2")));
}

// A relay that keeps one device out altogether can only be seen by its silence: each device
// writes at least every twelve hours, and one listed device that has said nothing for a day
// while the others went on is told once, with when it was last heard of in the device list.
TEST_F(SyncEngineTest, ADeviceSilentForADayWhileTheCircleGoesOnIsToldOnce)
{
    auto [a, b] = pair();
    auto c = device(QStringLiteral("平板"));
    ASSERT_TRUE(admit(*a, *c, true));
    syncTwice({a.get(), b.get(), c.get()});
    const SyncKeys keys = *a->engine->keys();
    const qint64 start = a->clock;
    const auto seenOf = [&](const Device &x) {
        for (const auto &peer : b->engine->peers())
            if (peer.id == x.engine->device())
                return peer.seen.toMSecsSinceEpoch();
        return qint64(-1);
    };

    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        for (Device *x : {a.get(), b.get(), c.get()})
            x->clock = start + step * 13 * 3'600'000LL;
        a->source.note(QStringLiteral("n1"), QStringLiteral("第 %1 次").arg(step), step);
        a->sync();
        dropBatchesOf(keys, a->engine->device());
        c->sync();
        b->sync();
        // C wrote nothing but is heard; A is heard of no more.
        EXPECT_EQ(seenOf(*c) / 1000, c->clock / 1000);
        EXPECT_LE(seenOf(*a), start);
        const QString alert = b->engine->integrityAlert();
        EXPECT_FALSE(alert.contains(QStringLiteral("平板"))) << alert.toStdString();
        if (step == 1) {
            EXPECT_EQ(alert, QString());
        } else if (step == 2) {
            EXPECT_TRUE(alert.contains(QStringLiteral("『书房电脑』已经 1 天没有同步了"))) << alert.toStdString();
            b->engine->acknowledgeIntegrityAlert();
        } else {
            EXPECT_EQ(alert, QString());
        }
    }
}

// A and B remove different devices at about the same time. A's change reaches the relay first
// and wins though B's stamp is smaller; A never leaves the circle it went to for B's, and B
// removes its device again in A's circle.
TEST_F(SyncEngineTest, ARaceIsWonByTheFirstOnTheRelayAndALostRemovalIsMadeAgain)
{
    auto [a, b] = pair();
    auto c = device(QStringLiteral("平板"));
    auto d = device(QStringLiteral("旧手机"));
    ASSERT_TRUE(admit(*a, *c, true));
    ASSERT_TRUE(admit(*a, *d, true));
    syncTwice({a.get(), b.get(), c.get(), d.get()});
    const QString oldCircle = a->circle();

    a->clock += 60'000;
    ASSERT_EQ(removeDevice(*a, *d), QString());
    const QString aWent = a->circle();
    ASSERT_EQ(removeDevice(*b, *c), QString());
    for (int round = 0; round < 3; ++round)
        for (Device *x : {a.get(), b.get()})
            x->sync();
    EXPECT_NE(a->circle(), oldCircle);
    EXPECT_EQ(a->circle(), b->circle());
    for (Device *x : {a.get(), b.get()}) {
        SCOPED_TRACE(x->engine->selfInfo().name.toStdString());
        const auto left = x->engine->rekeyer()->oldCircles().find(oldCircle);
        ASSERT_TRUE(left && left->winC);
        EXPECT_EQ(*left->winC, aWent);
        EXPECT_TRUE(x->engine->isSettled());
    }
    EXPECT_TRUE(b->engine->pendingRemovals().isEmpty());

    // Neither removed device is in the circle the two ended in.
    c->sync();
    d->sync();
    EXPECT_FALSE(c->engine->keys());
    EXPECT_FALSE(d->engine->keys());
    a->source.note(QStringLiteral("n1"), QStringLiteral("比赛之后"));
    a->sync();
    b->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("比赛之后"));
}

// Two key changes made at once, neither device having read the other's: the one the relay took
// first is the circle's. The other device finds its own refused, follows the first without ever
// having been in its own circle, and its queued edit goes on there.
TEST_F(SyncEngineTest, TwoKeyChangesAtOnceEndInTheFirstAndLoseNoEdit)
{
    auto [a, b] = pair();
    syncTwice({a.get(), b.get()});
    const QString oldCircle = a->circle();
    b->source.note(QStringLiteral("n1"), QStringLiteral("晚写的"));
    ASSERT_EQ(rotateOnce(a->engine->rekeyer()), QString());
    const QString first = a->circle();
    ASSERT_NE(first, oldCircle);
    ASSERT_EQ(rotateOnce(b->engine->rekeyer()), QString());
    EXPECT_EQ(b->circle(), first);
    const auto left = b->engine->rekeyer()->oldCircles().find(oldCircle);
    ASSERT_TRUE(left && left->myC && left->winC);
    EXPECT_NE(*left->myC, first);
    EXPECT_EQ(*left->winC, first);

    syncTwice({a.get(), b.get()});
    EXPECT_EQ(a->circle(), first);
    EXPECT_EQ(b->circle(), first);
    EXPECT_EQ(a->source.noteText(QStringLiteral("n1")), QStringLiteral("晚写的"));
    EXPECT_EQ(b->engine->lastError(), QString());
}

namespace {

QString rankOf(const SyncOp &op)
{
    return Rekey::parse(op).value_or(Rekey{}).rank;
}

} // namespace

// A relay that lists a competing key change after the one the devices followed (one that let the
// circle be written after it closed) decides nothing by its order: of the two, the lower rank is
// every device's. The devices end in one circle, with what they wrote in the other.
TEST_F(SyncEngineTest, AKeyChangeListedAfterTheFollowedOneCountsByItsRankAlone)
{
    relayForManyCircles();
    for (const bool lower : {true, false}) {
        SCOPED_TRACE(lower ? "ranked below" : "ranked above");
        auto [a, b] = pair();
        auto c = device(QStringLiteral("平板"));
        ASSERT_TRUE(admit(*a, *c, true));
        syncTwice({a.get(), b.get(), c.get()});
        const SyncKeys left = *b->engine->keys();
        ASSERT_EQ(rotateOnce(a->engine->rekeyer()), QString());
        const QString first = a->circle();
        b->sync();
        ASSERT_EQ(b->circle(), first);
        for (Device *x : {a.get(), b.get(), c.get()})
            x->clock += 60'000;
        a->source.note(QStringLiteral("n1"), QStringLiteral("书房电脑在第一个圈里写的"));
        b->source.note(QStringLiteral("n2"), QStringLiteral("笔记本在第一个圈里写的"));
        a->sync();
        b->sync();

        reopenOnRelay(left.circleId);
        const auto decided = a->engine->rekeyer()->oldCircles().find(left.circleId);
        ASSERT_TRUE(decided && decided->winRank);
        QList<QPair<QString, QString>> recipients;
        for (const auto &trusted : c->engine->trust().all())
            recipients << qMakePair(trusted.device, trusted.publicKey);
        std::optional<SyncKeys> competing;
        SyncOp rekey;
        do {
            competing = SyncKeys::fromSecret(randomBytes(32));
            rekey = CircleRekeyer::makeRekeyOp(*competing, recipients, std::nullopt,
                                               QStringLiteral("000000000000001-0000-") + c->engine->device(),
                                               c->engine->device(), QByteArray(CryptoLabels::circleRekey),
                                               left.circleId);
        } while ((rankOf(rekey) < *decided->winRank) != lower);
        QCoro::waitFor(c->engine->uploadOps({rekey}, left));

        for (int round = 0; round < 3; ++round)
            for (Device *x : {b.get(), c.get(), a.get()})
                x->sync();
        const QString expected = lower ? competing->circleId : first;
        for (Device *x : {a.get(), b.get(), c.get()}) {
            SCOPED_TRACE(x->engine->selfInfo().name.toStdString());
            EXPECT_EQ(x->circle(), expected);
            EXPECT_EQ(x->source.noteText(QStringLiteral("n1")), QStringLiteral("书房电脑在第一个圈里写的"));
            EXPECT_EQ(x->source.noteText(QStringLiteral("n2")), QStringLiteral("笔记本在第一个圈里写的"));
            EXPECT_EQ(x->engine->lastError(), QString());
        }
        for (Device *x : {a.get(), b.get()})
            EXPECT_TRUE(x->engine->integrityAlert().contains(QStringLiteral("分成了两个"))) << x->engine->integrityAlert().toStdString();
    }
}

// Two honest key changes at once: the relay hides A's from B while B places its own, then lists
// A's again where it was, before B's, where B's reading has passed. The device that sees both
// takes the lower rank; when that is its own, it shows it to B in B's circle, and B moves. Both
// end in one circle with what each wrote on its side, edits of records both held included.
TEST_F(SyncEngineTest, ACircleTheRelaySplitsComesTogetherByRankWithNoEditLost)
{
    // Each try at the ranks asked for makes three circles.
    relayForManyCircles();
    for (const bool aLower : {true, false}) {
        SCOPED_TRACE(aLower ? "A's change ranked lower" : "B's change ranked lower");
        std::unique_ptr<Device> a, b;
        QString aCircle, bCircle, old;
        QList<HeldRow> held;
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 40) << "no such pair of ranks";
            std::tie(a, b) = pair();
            a->source.note(QStringLiteral("n0"), QStringLiteral("原文"), 1);
            a->source.note(QStringLiteral("n00"), QStringLiteral("原文"), 2);
            syncTwice({a.get(), b.get()});
            old = a->circle();
            const QString before = batchesOnRelay(*a->engine->keys()).last();
            ASSERT_EQ(rotateOnce(a->engine->rekeyer()), QString());
            aCircle = a->circle();
            held = holdOnRelay(old, before);
            reopenOnRelay(old);
            ASSERT_EQ(rotateOnce(b->engine->rekeyer()), QString());
            bCircle = b->circle();
            ASSERT_NE(bCircle, old);
            ASSERT_NE(bCircle, aCircle);
            const auto rankA = a->engine->rekeyer()->oldCircles().find(old)->winRank;
            const auto rankB = b->engine->rekeyer()->oldCircles().find(old)->winRank;
            ASSERT_TRUE(rankA && rankB);
            if ((*rankA < *rankB) == aLower)
                break;
        }
        listAgainOnRelay(old, held);

        for (Device *x : {a.get(), b.get()})
            x->clock += 60'000;
        a->source.note(QStringLiteral("n0"), QStringLiteral("书房电脑改的"), 1);
        a->source.note(QStringLiteral("na"), QStringLiteral("书房电脑分开后写的"), 3);
        b->source.note(QStringLiteral("n00"), QStringLiteral("笔记本改的"), 2);
        b->source.note(QStringLiteral("nb"), QStringLiteral("笔记本分开后写的"), 4);
        for (int round = 0; round < 4; ++round)
            for (Device *x : {a.get(), b.get()})
                x->sync();

        const QString winner = aLower ? aCircle : bCircle;
        for (Device *x : {a.get(), b.get()}) {
            SCOPED_TRACE(x->engine->selfInfo().name.toStdString());
            EXPECT_EQ(x->circle(), winner);
            EXPECT_EQ(x->source.noteText(QStringLiteral("n0")), QStringLiteral("书房电脑改的"));
            EXPECT_EQ(x->source.noteText(QStringLiteral("n00")), QStringLiteral("笔记本改的"));
            EXPECT_EQ(x->source.noteText(QStringLiteral("na")), QStringLiteral("书房电脑分开后写的"));
            EXPECT_EQ(x->source.noteText(QStringLiteral("nb")), QStringLiteral("笔记本分开后写的"));
            EXPECT_EQ(x->engine->lastError(), QString());
        }
        // Told where the split is seen, once.
        for (Device *x : aLower ? std::initializer_list<Device *>{a.get(), b.get()} : std::initializer_list<Device *>{a.get()}) {
            const QString alert = x->engine->integrityAlert();
            EXPECT_EQ(alert.count(QStringLiteral("分成了两个")), 1) << alert.toStdString();
        }
    }
}

// Six key changes while a device was away: one pull follows five of them, the pass's drain
// the sixth.
TEST_F(SyncEngineTest, AChainOfSixKeyChangesIsFollowedFiveDeepAndThenToItsEnd)
{
    auto [a, b] = pair();
    syncTwice({a.get(), b.get()});
    QStringList circles;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(rotateOnce(a->engine->rekeyer()), QString());
        circles << a->circle();
    }
    a->source.note(QStringLiteral("n1"), QStringLiteral("链的尽头"));
    a->sync();

    EXPECT_EQ(pullCurrentOnce(b->engine->rekeyer()), QString());
    EXPECT_EQ(b->circle(), circles.at(4));
    EXPECT_FALSE(b->engine->isSettled());
    // The pass's read of the circles left behind takes up the rest of the chain.
    b->sync();
    EXPECT_EQ(b->circle(), circles.at(5));
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("链的尽头"));
    b->sync();
    EXPECT_TRUE(b->engine->isSettled());
}

TEST_F(SyncEngineTest, ALockedKeyringChangesNoCircleKey)
{
    auto [a, b] = pair();
    a->sync();
    b->sync();
    a->sync();
    const QString before = a->circle();
    a->keyring->setLocked(true);
    EXPECT_FALSE(removeDevice(*a, *b).isEmpty());
    a->keyring->setLocked(false);
    EXPECT_EQ(a->circle(), before);
    EXPECT_EQ(a->engine->pendingRemovals(), QStringList{b->engine->device()});
    // The next pass finishes the pending removal.
    a->sync();
    EXPECT_NE(a->circle(), before);
    EXPECT_TRUE(a->engine->pendingRemovals().isEmpty());
    b->sync();
    EXPECT_FALSE(b->engine->keys());
}

namespace {

// Family sharing as the personal engine sees it: every call is logged; the family circle is
// on unless told otherwise, and removals fail while `removalFails`.
struct RecordingFamily : FamilyCircleLink::Side
{
    QStringList log;
    bool enabled = true;
    bool removalFails = false;
    FamilyCircleLink *link = nullptr;

    ~RecordingFamily()
    {
        if (link)
            link->leave(*this);
    }
    void attach(Device &device)
    {
        link = &device.familyLink;
        link->enter(*this);
    }

    QCoro::Task<void> adoptSecrets(SyncEngine &) override
    {
        log << QStringLiteral("adoptSecrets");
        co_return;
    }
    QCoro::Task<void> removeOwnDevice(QString id) override
    {
        log << QStringLiteral("removeOwnDevice ") + id;
        if (removalFails)
            throw std::runtime_error("family busy");
        co_return;
    }
    QCoro::Task<void> followPersonalRun() override
    {
        log << QStringLiteral("sync");
        throw std::runtime_error("family relay down"); // never the personal engine's error
        co_return;
    }
    bool isEnabled() const override { return enabled; }
    void clearPendingLeave() override { log << QStringLiteral("clearPendingLeave"); }
    QCoro::Task<void> refreshOwnDevice() override
    {
        log << QStringLiteral("refreshOwnDevice");
        co_return;
    }
    QCoro::Task<void> changeDevice(QString id) override
    {
        log << QStringLiteral("changeDevice ") + id;
        co_return;
    }
    QCoro::Task<void> followLeave(bool keep) override
    {
        log << QStringLiteral("followLeave %1").arg(keep);
        co_return;
    }
    QCoro::Task<void> scheduleClear(bool wipe) override
    {
        log << QStringLiteral("scheduleClear %1").arg(wipe);
        co_return;
    }
    QCoro::Task<void> applyPendingClear() override
    {
        log << QStringLiteral("applyPendingClear");
        co_return;
    }
    QStringList take() { return std::exchange(log, {}); }
};

} // namespace

TEST_F(SyncEngineTest, FamilyStepsFollowEveryPersonalRunAndNeverFailIt)
{
    auto a = device(QStringLiteral("书房电脑"));
    RecordingFamily family;
    family.attach(*a);
    // Without keys only the family's own pass runs.
    a->sync();
    EXPECT_EQ(family.take(), QStringList{QStringLiteral("sync")});

    ASSERT_TRUE(engineFinished(a->engine->enable()));
    family.take();
    a->source.note(QStringLiteral("n1"), QStringLiteral("一条"));
    a->sync();
    EXPECT_EQ(family.take(), (QStringList{QStringLiteral("clearPendingLeave"), QStringLiteral("adoptSecrets"),
                                          QStringLiteral("sync")}));
    EXPECT_EQ(a->engine->lastError(), QString());
    EXPECT_TRUE(a->engine->lastSync().isValid());

    // A capture for a last update leaves a family leave unsettled.
    a->engine->captureLocalChanges(false);
    EXPECT_TRUE(family.take().isEmpty());

    a->engine->renameDevice(QStringLiteral("新名字"));
    ASSERT_EVENTUALLY(family.log.contains(QStringLiteral("refreshOwnDevice")));
}

TEST_F(SyncEngineTest, RemovedDevicesLeaveTheFamilyCircleToo)
{
    auto [a, b] = pair();
    auto d = device(QStringLiteral("旧平板"));
    ASSERT_TRUE(admit(*a, *d, true));
    syncTwice({a.get(), b.get(), d.get()});
    RecordingFamily family, onB, onD;
    family.attach(*a);
    onB.attach(*b);
    onD.attach(*d);
    d->source.note(QStringLiteral("n1"), QStringLiteral("留在旧平板"));
    d->sync();

    // The family removal fails once: the id stays listed and the next run tries again.
    family.removalFails = true;
    EXPECT_EQ(removeDevice(*a, *d), QString());
    EXPECT_TRUE(family.take().contains(QStringLiteral("removeOwnDevice ") + d->engine->device()));
    EXPECT_EQ(a->state->local(QStringLiteral("roster.familyRemovals")).value, d->engine->device());
    family.removalFails = false;
    a->sync();
    EXPECT_TRUE(family.take().contains(QStringLiteral("removeOwnDevice ") + d->engine->device()));
    EXPECT_FALSE(a->state->local(QStringLiteral("roster.familyRemovals")).value);
    a->sync();
    EXPECT_FALSE(family.take().join(u' ').contains(QStringLiteral("removeOwnDevice")));

    // Removed without a wipe: the removed device leaves the family circle keeping a copy.
    onD.take();
    d->sync();
    EXPECT_FALSE(d->engine->isEnabled());
    EXPECT_TRUE(onD.take().contains(QStringLiteral("followLeave 1")));
    EXPECT_TRUE(d->source.hasNote(QStringLiteral("n1")));
    EXPECT_EQ(d->engine->removedBy(), QStringLiteral("书房电脑"));
    EXPECT_FALSE(d->engine->removalErased());

    // Removed with a wipe: the family data is cleared around the erase.
    b->sync();
    b->source.note(QStringLiteral("n2"), QStringLiteral("笔记本上的"));
    b->sync();
    a->sync();
    onB.take();
    EXPECT_EQ(removeDevice(*a, *b, true), QString());
    b->sync();
    const QStringList steps = onB.take();
    EXPECT_FALSE(b->engine->isEnabled());
    EXPECT_FALSE(b->source.hasNote(QStringLiteral("n2")));
    // The erased device says which device had it erased, until the user has read it.
    EXPECT_EQ(b->engine->removedBy(), QStringLiteral("书房电脑"));
    EXPECT_TRUE(b->engine->removalErased());
    b->engine->acknowledgeRemoval();
    EXPECT_FALSE(b->engine->removalErased());
    const auto clear = steps.indexOf(QStringLiteral("scheduleClear 0"));
    ASSERT_GE(clear, 0) << steps.join(u',').toStdString();
    EXPECT_GT(steps.indexOf(QStringLiteral("applyPendingClear")), clear);
    EXPECT_FALSE(steps.contains(QStringLiteral("followLeave 1")));
}

// Leaving: the last update tells the others this device left by itself (a departure, not
// a removal), is bounded in time, and waits for nothing without keys.
TEST_F(SyncEngineTest, TheLastUpdateIsADepartureWithinItsTimeLimit)
{
    auto [a, b] = pair();
    a->sync();
    b->sync();
    a->sync();
    b->source.note(QStringLiteral("n1"), QStringLiteral("最后一条"));
    EXPECT_TRUE(engineFinished(b->engine->flushBeforeLeaving(std::chrono::seconds(15))));
    a->sync();
    EXPECT_EQ(a->source.noteText(QStringLiteral("n1")), QStringLiteral("最后一条"));
    const auto entry = a->state->rosterEntry(b->engine->device()).value;
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->removed);
    EXPECT_EQ(entry->removedBy, b->engine->device());
    EXPECT_TRUE(a->engine->isEnabled());

    // A relay too slow for the limit: not sent, and the caller learns it.
    b->source.note(QStringLiteral("n2"), QStringLiteral("太慢"));
    proxy->script(QList<Fault>(8, Fault::trickle()));
    EXPECT_FALSE(engineFinished(b->engine->flushBeforeLeaving(std::chrono::milliseconds(200))));
    proxy->script({});

    auto off = device(QStringLiteral("没开同步"));
    EXPECT_TRUE(engineFinished(off->engine->flushBeforeLeaving(std::chrono::milliseconds(1))));

    const struct {
        int workMs;
        bool expected;
    } limits[] = {{10, true}, {2000, false}};
    for (const auto &c : limits) {
        QElapsedTimer timer;
        timer.start();
        const bool done = engineFinished(SyncEngine::withTimeLimit(
            [ms = c.workMs](CancelToken cancel) -> QCoro::Task<void> {
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < ms) {
                    cancel.throwIfCancelled();
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                }
            },
            std::chrono::milliseconds(100)));
        EXPECT_EQ(done, c.expected);
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

// The program may end while a pass waits between the slices of its reading: the pass then
// ends with the engine and touches nothing of it.
TEST_F(SyncEngineTest, APassOutlivedByItsEngineEndsWithoutTouchingIt)
{
    auto a = device(QStringLiteral("书房电脑"));
    ASSERT_TRUE(engineFinished(a->engine->enable()));
    a->source.note(QStringLiteral("n1"), QStringLiteral("买牛奶"));
    QCoro::Task<void> pass = a->engine->syncNow();
    a->engine.reset();
    // The memory the engine held is handed out again at once, as in a busy program, so a
    // pass that went on reading it would fail here instead of only now and then.
    auto reused = std::make_unique<char[]>(sizeof(SyncEngine));
    std::fill_n(reused.get(), sizeof(SyncEngine), char(0x55));
    QCoro::waitFor(std::move(pass));
}

// Erasing everywhere keeps sync on and takes the records off every device.
TEST_F(SyncEngineTest, ErasingEverywhereReachesEveryDevice)
{
    auto [a, b] = pair();
    a->source.note(QStringLiteral("n1"), QStringLiteral("一"));
    a->source.note(QStringLiteral("n2"), QStringLiteral("二"));
    a->sync();
    b->sync();
    ASSERT_TRUE(b->source.hasNote(QStringLiteral("n2")));
    EXPECT_TRUE(QCoro::waitFor(a->engine->eraseEverywhere()));
    EXPECT_TRUE(a->engine->isEnabled());
    a->sync();
    b->sync();
    EXPECT_FALSE(b->source.hasNote(QStringLiteral("n1")));
    EXPECT_FALSE(b->source.hasNote(QStringLiteral("n2")));
}

// A new device id: queued ops follow it with their stamps, the clock goes on, and the
// renewed id is used by no device of the circle.
TEST_F(SyncEngineTest, QueuedOpsFollowANewDeviceId)
{
    auto [a, b] = pair();
    a->sync();
    b->sync();
    a->source.note(QStringLiteral("n1"), QStringLiteral("排队中"));
    const auto queued = a->engine->captureLocalChanges();
    ASSERT_EQ(queued.size(), 1);
    const QString old = a->engine->device();
    a->engine->changeDeviceId(old);
    a->engine->changeDeviceId(QStringLiteral("0badc0de"));
    // Behind the note, the device's word under its new id that the old one ends.
    const auto rows = a->state->outboxAfter(0, 10);
    ASSERT_TRUE(rows && rows->size() == 2 && rows->first().op && rows->last().op);
    EXPECT_EQ(rows->first().op->device, QStringLiteral("0badc0de"));
    EXPECT_EQ(rows->last().op->entity, QStringLiteral("trust"));
    EXPECT_EQ(rows->first().op->hlc, queued.first().hlc);
    EXPECT_GT(*a->engine->nextStamp(), queued.first().hlc);

    QCoro::waitFor(a->engine->renewDeviceId());
    EXPECT_NE(a->engine->device(), QStringLiteral("0badc0de"));
    EXPECT_NE(a->engine->device(), b->engine->device());
    EXPECT_EQ(a->state->local(QStringLiteral("sync.device")).value, a->engine->device());
    // The list of devices tells this device's old entry by the id it left.
    EXPECT_EQ(a->engine->formerDeviceIds(), QSet<QString>{QStringLiteral("0badc0de")});
    a->sync();
    b->sync();
    EXPECT_EQ(b->source.noteText(QStringLiteral("n1")), QStringLiteral("排队中"));
}

// Fields added after devices had synced: the shadow's value comes back into the store
// once, except over a list this device already filled.
TEST_F(SyncEngineTest, LateFieldsAreAdoptedFromTheShadowOnce)
{
    auto [a, b] = pair();
    const QString p1 = QStringLiteral("p1"), p2 = QStringLiteral("p2");
    auto &people = a->source.records[QStringLiteral("people")];
    people[p1] = {{QStringLiteral("name"), S(QStringLiteral("甲"))}, {QStringLiteral("city"), S(QStringLiteral("杭州"))}};
    people[p2] = {{QStringLiteral("name"), S(QStringLiteral("乙"))},
                  {QStringLiteral("medications"), SyncValue::array({S(QStringLiteral("旧药"))})}};
    a->sync();
    // An older build wrote these records without the new fields.
    people[p1].remove(QStringLiteral("city"));
    people[p2][QStringLiteral("medications")] = SyncValue::array({S(QStringLiteral("新药"))});
    a->state->setMeta(QStringLiteral("adopted.people.city"), std::nullopt);
    a->state->setMeta(QStringLiteral("adopted.people.medications"), std::nullopt);
    a->engine->captureLocalChanges();
    EXPECT_EQ(people[p1].value(QStringLiteral("city")).text(), QStringLiteral("杭州"));
    EXPECT_EQ(people[p2].value(QStringLiteral("medications")).items().first().text(), QStringLiteral("新药"));
    EXPECT_EQ(a->state->meta(QStringLiteral("adopted.people.city")).value, QStringLiteral("1"));
    // Once adopted, a later removal of the field is an edit like any other.
    people[p1].remove(QStringLiteral("city"));
    a->engine->captureLocalChanges();
    EXPECT_FALSE(people[p1].contains(QStringLiteral("city")));
}

TEST_F(SyncEngineTest, ACaptureReadInSlicesLosesNoEditAndSendsNoAppliedChangeBack)
{
    Device d(QStringLiteral("甲"), proxy->port(), &session);
    auto store = DataStore::inMemory();
    RecordSyncSource source(*store, d.state.get(), d.dir.filePath(QStringLiteral("images")));
    SyncEngine engine(engineOver(d, source));
    // A page per slice: many slices, the event loop running between them.
    engine.captureSlice = std::chrono::milliseconds(0);
    QList<std::shared_ptr<Person>> people;
    for (int i = 0; i < 600; ++i) {
        auto person = std::make_shared<Person>(Person::RebuildTag{});
        person->setId(i + 1);
        person->setName(QStringLiteral("亲友 %1").arg(i));
        store->context().insert(person);
        people << person;
    }
    ASSERT_TRUE(store->save());
    ASSERT_TRUE(engineFinished(engine.enable()));
    ASSERT_EQ(engine.lastError(), QString());
    ASSERT_EQ(engine.pendingCount(), 0);

    // The capture in slices, with `during` done at the `tick`th turn of the event loop (3: a
    // few slices into the reading, past the first page of people), and at every turn after
    // it when `always`; the ops it queued.
    const auto queuedOps = [](SyncEngine &on) { return on.state().outboxOps(1'000'000).value_or(QList<SyncOp>()); };
    const auto captureWith = [&](SyncEngine &on, int tick, const std::function<void()> &during, bool always = false) {
        QSet<QString> before;
        for (const auto &op : queuedOps(on))
            before.insert(op.id);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks < tick)
                return;
            during();
            if (!always)
                timer.stop();
        });
        timer.start();
        QCoro::waitFor([](SyncEngine *e) -> QCoro::Task<void> {
            auto capturing = e->captureLocalChangesInSteps();
            co_await capturing;
        }(&on));
        timer.stop();
        EXPECT_TRUE(always ? ticks >= tick : ticks == tick);
        QList<SyncOp> ops;
        for (const auto &op : queuedOps(on))
            if (!before.contains(op.id))
                ops << op;
        return ops;
    };
    const auto opsOf = [](const QList<SyncOp> &ops, const QString &uid) {
        QList<SyncOp> out;
        for (const auto &op : ops)
            if (op.uid == uid)
                out << op;
        return out;
    };

    // A remote change applied while the records are read is not sent back as a local one.
    const QString first = people.first()->uid();
    const SyncOp remote{newUid(), QStringLiteral("people"), first, QStringLiteral("001800000000000-0000-remote01"),
                        QStringLiteral("remote01"), SyncFields{{QStringLiteral("name"), S(QStringLiteral("远方改的"))}}};
    auto ops = captureWith(engine, 3, [&] { engine.applyBatchOps({remote}, QStringLiteral("remote01")); });
    EXPECT_TRUE(opsOf(ops, first).isEmpty());
    EXPECT_EQ(people.first()->name(), QStringLiteral("远方改的"));
    EXPECT_TRUE(engine.captureLocalChanges().isEmpty());
    EXPECT_EQ(engine.pendingCount(), 0);

    // A local edit made while the records are read is sent, once.
    const QString second = people.at(1)->uid();
    ops = captureWith(engine, 3, [&] {
        people.at(1)->setName(QStringLiteral("本机改的"));
        store->save();
    });
    ops << engine.captureLocalChanges();
    const auto edits = opsOf(ops, second);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.first().fields->value(QStringLiteral("name")), S(QStringLiteral("本机改的")));
    EXPECT_EQ(ops.size(), 1);
    EXPECT_EQ(engine.pendingCount(), 1);

    // Written at every turn: after its tries the capture reads at once, and what it sent
    // and what follows it end at the last edit.
    const QString third = people.at(2)->uid();
    QStringList names;
    ops = captureWith(
        engine, 1,
        [&] {
            names << QStringLiteral("改了 %1 次").arg(names.size() + 1);
            people.at(2)->setName(names.last());
            store->save();
        },
        true);
    ASSERT_GE(names.size(), 3);
    ASSERT_EQ(opsOf(ops, third).size(), 1);
    EXPECT_EQ(ops.size(), 1);
    EXPECT_TRUE(names.contains(ops.first().fields->value(QStringLiteral("name")).text()));
    ops = engine.captureLocalChanges();
    EXPECT_EQ(opsOf(ops, third).size(), ops.size());
    EXPECT_EQ(d.state->shadow(QStringLiteral("people"), third).value->value(QStringLiteral("name")),
              S(names.last()));

    // A source read at once reports no writes: a change applied right after its one slice
    // is still not taken for a local revert.
    auto m = device(QStringLiteral("乙"));
    m->source.note(QStringLiteral("n1"), QStringLiteral("买牛奶"));
    ASSERT_TRUE(engineFinished(m->engine->enable()));
    ASSERT_EQ(m->engine->pendingCount(), 0);
    const SyncOp fromAfar{newUid(), QStringLiteral("notes"), QStringLiteral("n1"),
                          QStringLiteral("001800000000000-0000-remote01"), QStringLiteral("remote01"),
                          SyncFields{{QStringLiteral("text"), S(QStringLiteral("买豆浆"))}}};
    ops = captureWith(*m->engine, 1, [&] { m->engine->applyBatchOps({fromAfar}, QStringLiteral("remote01")); });
    EXPECT_TRUE(ops.isEmpty());
    EXPECT_EQ(m->source.noteText(QStringLiteral("n1")), QStringLiteral("买豆浆"));
    EXPECT_EQ(m->engine->pendingCount(), 0);
}
