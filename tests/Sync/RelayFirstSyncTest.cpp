// The first pass of a large store over the project's relay on 127.0.0.1: written and sent a
// slice at a time, and taken up again where it stopped.
#include "RelayBehindProxyTest.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "DeviceEngineDeps.h"
#include "DeviceKeys.h"
#include "Document.h"
#include "InMemorySecretStore.h"
#include "MessageRecord.h"
#include "Note.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "SyncEngine.h"
#include "SyncState.h"

#include "Eventually.h"
#include "SyncValue.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Fault = FaultProxy::Fault;

// One device as the application has it: its record store on disk, its bookkeeping database
// and the personal engine over the record source.
struct StoreDevice
{
    StoreDevice(const QString &name, quint16 port, QNetworkAccessManager *session)
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        QString error;
        store = DataStore::open(dir.filePath(QStringLiteral("records.store")), &error);
        state = SyncState::open(dir.filePath(QStringLiteral("sync.sqlite")), keyring);
        source = std::make_unique<RecordSyncSource>(*store, state.get(), dir.filePath(QStringLiteral("images")));
        config = deviceEngineDeps(*source, *state, keyring, defaults, port, session);
        config.sleep = [](std::chrono::milliseconds, CancelToken cancel) -> QCoro::Task<void> {
            cancel.throwIfCancelled();
            co_return;
        };
        config.deviceInfo = [name] {
            return SyncDeviceInfo{name, QStringLiteral("Test PC"), QStringLiteral("linux"), QStringLiteral("1.0")};
        };
        makeEngine();
    }
    // The engine over the same files, as after a start of the program.
    void makeEngine()
    {
        engine = std::make_unique<SyncEngine>(config);
        // A page a slice: many slices, as a large store has.
        engine->captureSlice = std::chrono::milliseconds(0);
    }
    ~StoreDevice()
    {
        engine.reset();
        source->setState(nullptr);
    }
    void fill(int notes, int repeat = 1)
    {
        for (int i = 1; i <= notes; ++i) {
            const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-i);
            store->context().insert(std::make_shared<Note>(i, QStringLiteral("笔记 %1").arg(i),
                                                           QStringLiteral("第 %1 条笔记的内容。").arg(i).repeated(repeat),
                                                           QString(), false, at, at));
        }
        ASSERT_TRUE(store->save());
    }
    // A database file with its log, in bytes.
    static qint64 withLog(const QString &path)
    {
        return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    }
    qint64 logSize() const { return QFileInfo(dir.filePath(QStringLiteral("sync.sqlite-wal"))).size(); }
    qint64 notes() { return store->context().count<Note>(); }

    QTemporaryDir dir;
    AppDefaults defaults;
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<DataStore> store;
    std::unique_ptr<SyncState> state;
    std::unique_ptr<RecordSyncSource> source;
    SyncEngine::Deps config;
    std::unique_ptr<SyncEngine> engine;
};

class FirstSyncTest : public RelayBehindProxyTest
{
protected:
    std::unique_ptr<StoreDevice> device(const QString &name)
    {
        return std::make_unique<StoreDevice>(name, proxy->port(), &session);
    }
};

bool finished(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// Counts, by the thread that runs them, the statements holding `needle` (ending with it when
// `atEnd`) on every database connection opened while it lives; two may live at once.
class StatementThreads
{
public:
    explicit StatementThreads(const char *needle, bool atEnd = false)
        : m_slot(s_live++)
    {
        s_needle[m_slot] = needle;
        s_atEnd[m_slot] = atEnd;
        s_main = std::this_thread::get_id();
        s_onMain[m_slot] = 0;
        s_elsewhere[m_slot] = 0;
        if (m_slot == 0)
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    ~StatementThreads()
    {
        if (--s_live == 0)
            sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
        s_needle[m_slot] = nullptr;
    }
    int onMain() const { return s_onMain[m_slot]; }
    int elsewhere() const { return s_elsewhere[m_slot]; }

private:
    static int watch(sqlite3 *db, char **, const void *)
    {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void *, void *statement, void *) {
                const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
                for (int slot = 0; sql && slot < 2; ++slot) {
                    const char *needle = s_needle[slot];
                    const char *found = needle ? std::strstr(sql, needle) : nullptr;
                    if (found && (!s_atEnd[slot] || std::strlen(found) == std::strlen(needle)))
                        ++(std::this_thread::get_id() == s_main ? s_onMain[slot] : s_elsewhere[slot]);
                }
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
    const int m_slot;
    static inline int s_live = 0;
    static inline std::atomic<const char *> s_needle[2] = {nullptr, nullptr};
    static inline bool s_atEnd[2] = {false, false};
    static inline std::thread::id s_main;
    static inline std::atomic_int s_onMain[2] = {0, 0};
    static inline std::atomic_int s_elsewhere[2] = {0, 0};
};

// Counts, by the thread that runs them and by table, the statements that add rows to a database
// file whose name ends with `file` (INSERT, REPLACE), on every connection opened while it lives.
class FileWrites
{
public:
    explicit FileWrites(const char *file)
    {
        s_file = file;
        s_main = std::this_thread::get_id();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    }
    ~FileWrites() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch)); }
    int onMain(const QString &table) const { return count(true, table); }
    int elsewhere(const QString &table) const { return count(false, table); }
    QString summary() const
    {
        const std::lock_guard held(s_lock);
        QStringList out;
        for (auto it = s_counts.cbegin(); it != s_counts.cend(); ++it)
            out << QStringLiteral("%1 %2: %3").arg(it.key().first ? u"main" : u"worker", it.key().second).arg(*it);
        return out.join(QStringLiteral(", "));
    }

private:
    static int count(bool main, const QString &table)
    {
        const std::lock_guard held(s_lock);
        return s_counts.value({main, table});
    }
    static int watch(sqlite3 *db, char **, const void *)
    {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void *, void *statement, void *) {
                auto *stmt = static_cast<sqlite3_stmt *>(statement);
                const char *name = sqlite3_db_filename(sqlite3_db_handle(stmt), "main");
                if (!name || !QByteArray(name).endsWith(s_file))
                    return 0;
                static const QRegularExpression write(
                    QStringLiteral("^\\s*(?:INSERT(?:\\s+OR\\s+\\w+)?|REPLACE)\\s+INTO\\s+(\\w+)"),
                    QRegularExpression::CaseInsensitiveOption);
                const auto match = write.match(QString::fromUtf8(sqlite3_sql(stmt)));
                if (match.hasMatch()) {
                    const std::lock_guard held(s_lock);
                    ++s_counts[{std::this_thread::get_id() == s_main, match.captured(1)}];
                }
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
    static inline QByteArray s_file;
    static inline std::thread::id s_main;
    static inline std::mutex s_lock;
    static inline QHash<QPair<bool, QString>, int> s_counts;
};

} // namespace

// Batches the devices sent to the relay in requests `from` to `to`.
int uploadsSince(const FaultProxy &proxy, int from, int to = INT_MAX)
{
    int n = 0;
    for (int i = from; i < std::min(to, proxy.requestCount()); ++i) {
        const QByteArray line = proxy.requests().at(i).left(proxy.requests().at(i).indexOf('\r'));
        if (line.startsWith("PUT ") && line.contains("/batches"))
            ++n;
    }
    return n;
}

// The first pass never queues the whole store: what a slice captures goes to the relay a batch
// at a time as it comes. When the relay goes away midway, what was sent stays sent and what
// was captured stays queued; the next pass takes up from there, and the relay ends up with
// every record once.
TEST_F(FirstSyncTest, AFirstPassSendsAsItCapturesAndResumesWhereItStopped)
{
    constexpr int kNotes = 3'000;
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(kNotes);
    a->engine->batchSize = 100;

    int most = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, a->engine->pendingCount()); });
    // The relay answers a dozen requests, then is gone.
    QList<Fault> failing(12, Fault::pass());
    failing << QList<Fault>(400, Fault::drop());
    proxy->script(failing);
    watch.start();
    ASSERT_TRUE(finished(a->engine->enable()));
    watch.stop();
    EXPECT_FALSE(a->engine->lastError().isEmpty()) << "the pass ran into the missing relay";
    // Only the dozen the relay answered reached it.
    const int first = uploadsSince(*proxy, 0, 12);
    EXPECT_GE(first, 5) << "batches went out while the capture ran";
    EXPECT_LT(first, kNotes / 100);
    EXPECT_LE(most, 3 * a->engine->batchSize) << "the outbox held only what was not sent yet";

    // Taken up again: the rest goes, nothing twice.
    proxy->script({});
    const int from = proxy->requestCount();
    QCoro::waitFor(a->engine->syncNow());
    EXPECT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    EXPECT_LE(first + uploadsSince(*proxy, from), kNotes / 100 + 5) << "every record went once";

    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    EXPECT_TRUE(fresh->engine->lastError().isEmpty()) << fresh->engine->lastError().toStdString();
    EXPECT_EQ(fresh->notes(), kNotes);
}

// After a first pass of many records the bookkeeping is smaller than the records it
// describes: its log is cut to its first frame once the pass ends, the pages of the drained
// queue go back to the disk, and the shadow holds the records' values without their field
// names and their long texts as digests.
TEST_F(FirstSyncTest, AFirstPassLeavesABookkeepingSmallerThanTheStore)
{
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(4'000, 8);
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    ASSERT_EQ(a->engine->pendingCount(), 0);
    const auto freePages = [&] {
        return a->state->query(QStringLiteral("PRAGMA freelist_count"))->first().first().toInt();
    };
    ASSERT_EVENTUALLY(freePages() == 0 && a->logSize() < 16 * 1024, 10'000)
        << "; " << freePages() << " free pages, a log of " << a->logSize() << " bytes";
    const qint64 store = StoreDevice::withLog(a->dir.filePath(QStringLiteral("records.store")));
    const qint64 sync = StoreDevice::withLog(a->dir.filePath(QStringLiteral("sync.sqlite")));
    EXPECT_LT(sync, store) << "bookkeeping " << sync << " bytes for a store of " << store;
}

// Bookkeeping written before the shadow left out its field names (an object of names and
// values a record), or before it kept long texts as digests, is read as the same records: the
// next pass sends only the record changed since, and rewrites the rows in the present form
// without losing any.
TEST_F(FirstSyncTest, AShadowOfTheEarlierFormMergesAsBefore)
{
    auto a = device(QStringLiteral("书房电脑"));
    // Texts long enough to rest as digests.
    a->fill(300, 4);
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    const auto shadow = a->state->readShadow();
    ASSERT_TRUE(shadow);
    ASSERT_EQ(shadow->value(QStringLiteral("notes")).size(), 300);
    const auto listed = [&](const QString &sql, const QStringList &params) {
        return nlohmann::json::parse(a->state->query(sql, params)->first().first().toStdString());
    };
    ASSERT_TRUE(a->state->transaction([&] {
        int row = 0;
        for (auto e = shadow->cbegin(); e != shadow->cend(); ++e)
            for (auto r = e->cbegin(); r != e->cend(); ++r) {
                if (SyncState::isSealedEntity(e.key()))
                    continue;
                const SyncFields whole = e.key() == u"notes" ? *a->source->fields(e.key(), r.key()) : *r;
                QString text = QString::fromUtf8(*fieldsToJSON(whole));
                if (++row % 2 == 0 && !whole.isEmpty()) {
                    // The present list of values, its texts whole.
                    const auto present = listed(QStringLiteral("SELECT f FROM shadow WHERE e = ? AND u = ?"), {e.key(), r.key()});
                    const qint64 set = present.front().get<qint64>();
                    nlohmann::json values = nlohmann::json::array({set});
                    for (const auto &name : listed(QStringLiteral("SELECT f FROM field_set WHERE id = ?"), {QString::number(set)}))
                        values.push_back(syncValueToJSON(whole.value(QString::fromStdString(name.get<std::string>()))));
                    text = QString::fromStdString(values.dump());
                }
                if (!a->state->run(QStringLiteral("UPDATE shadow SET f = ? WHERE e = ? AND u = ?"), {text, e.key(), r.key()}))
                    return false;
            }
        return a->state->setMeta(QStringLiteral("shadow.compact"), std::nullopt)
            && a->state->setMeta(QStringLiteral("shadow.digests"), std::nullopt);
    }));
    a->state->dropShadowCache();
    const auto earlierRows = [&] {
        return a->state->query(QStringLiteral("SELECT COUNT(*) FROM shadow WHERE f LIKE '{%' AND f != '{}'"))->first().first().toInt();
    };
    const auto wholeTexts = [&] {
        return a->state->query(QStringLiteral("SELECT COUNT(*) FROM shadow WHERE instr(f, '笔记的内容。第') > 0"))->first().first().toInt();
    };
    ASSERT_GE(earlierRows(), 150);
    ASSERT_EQ(wholeTexts(), 300);
    const auto note = a->store->first<Note>(Note::q(Note::f_id) == 1);
    ASSERT_TRUE(note);
    note->setTitle(QStringLiteral("改过的标题"));
    const QString uid = note->uid();
    ASSERT_TRUE(a->store->save());

    // Small batches: a shadow read wrong would send every note again, in many of them.
    a->engine->batchSize = 10;
    const int from = proxy->requestCount();
    QCoro::waitFor(a->engine->syncNow());
    EXPECT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    EXPECT_EQ(uploadsSince(*proxy, from), 1) << "only the changed note went out";
    // The pass rewrote the rows in the present form, in place: the next finds nothing to send.
    EXPECT_EQ(earlierRows(), 0);
    EXPECT_EQ(wholeTexts(), 0);
    const int later = proxy->requestCount();
    QCoro::waitFor(a->engine->syncNow());
    EXPECT_EQ(uploadsSince(*proxy, later), 0);
    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    EXPECT_EQ(fresh->notes(), 300);
    const auto moved = fresh->store->first<Note>(Note::q(Note::f_uid) == uid);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->title(), QStringLiteral("改过的标题"));
}

// Notes that an earlier import left under one uid are told apart before the first pass sends
// them, and every one reaches a new device; the look for shared uids, which reads every uid of
// the store, runs on a worker, not on the thread of the window.
TEST_F(FirstSyncTest, RecordsSharingAUidAreToldApartOffTheWindowsThread)
{
    const StatementThreads looks("HAVING COUNT(*) > 1");
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(40);
    for (const auto &note : a->store->all<Note>())
        if (note->id() <= 3)
            note->setUid(QStringLiteral("6f1d2c0e-0000-4000-8000-000000000001"));
    ASSERT_TRUE(a->store->save());
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    QSet<QString> uids;
    for (const auto &note : a->store->all<Note>())
        uids.insert(note->uid());
    EXPECT_EQ(uids.size(), 40);
    EXPECT_GT(looks.elsewhere(), 0);
    EXPECT_EQ(looks.onMain(), 0);

    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    EXPECT_TRUE(fresh->engine->lastError().isEmpty()) << fresh->engine->lastError().toStdString();
    EXPECT_EQ(fresh->notes(), 40);
}

// The pictures records name and the device lacks are found once a pass ends, by looking through
// every document and message for the few that name one: that look runs on a worker, and finds
// the same pictures, the messages' among them.
TEST_F(FirstSyncTest, MissingPicturesAreLookedForOffTheWindowsThread)
{
    const QString inDocument = QString(64, u'a');
    const QString inMessage = QString(64, u'b');
    const StatementThreads looks("\"extraImages\" <> ?");
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(20);
    auto document = std::make_shared<Document>(Document::RebuildTag{});
    document->setId(1);
    document->setName(QStringLiteral("护照"));
    document->setExtraImages({QStringLiteral("sha256:") + inDocument, QStringLiteral("local.jpg")});
    a->store->context().insert(document);
    for (qint64 id = 1; id <= 30; ++id) {
        auto message = std::make_shared<MessageRecord>(MessageRecord::RebuildTag{});
        message->setId(id);
        message->setConversationId(1);
        message->setRole(QStringLiteral("user"));
        message->setContent(QStringLiteral("第 %1 条").arg(id));
        if (id == 7)
            message->setExtraImages({QStringLiteral("sha256:") + inMessage});
        a->store->context().insert(message);
    }
    ASSERT_TRUE(a->store->save());

    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    // The relay has neither picture: both are still missing after the pass looked for them.
    EXPECT_EQ(QCoro::waitFor(a->engine->missingImageHashes()), (QStringList{inDocument, inMessage}));
    // What a key change carries into the left circle's entry is looked for the same way.
    EXPECT_EQ(QCoro::waitFor(a->engine->imageHashes()), (QStringList{inDocument, inMessage}));
    EXPECT_GT(looks.elsewhere(), 0);
    EXPECT_EQ(looks.onMain(), 0);
}

// A pulled batch names the records it writes by uid. Where an import left two notes under the
// uid an edit from another device names, the edit lands on the first, the copy keeps its text
// under a uid of its own, and pulling again changes nothing; the batch looks up only the uids
// it names, never every uid of the store on the window's thread.
TEST_F(FirstSyncTest, APulledBatchWritesOneOfTwoRecordsSharingItsUid)
{
    const StatementThreads looks("HAVING COUNT(*) > 1");
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(40);
    ASSERT_TRUE(finished(a->engine->enable()));
    auto b = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(b->engine->device(), *b->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(b->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    ASSERT_EQ(b->notes(), 40);

    const auto edited = a->store->first<Note>(Note::q(Note::f_id) == 5);
    ASSERT_TRUE(edited);
    const QString uid = edited->uid();
    const auto copy = std::make_shared<Note>(Note::RebuildTag{});
    copy->setId(1'000);
    copy->setTitle(QStringLiteral("导入的副本"));
    copy->setUid(uid);
    b->store->context().insert(copy);
    ASSERT_TRUE(b->store->save());
    edited->setTitle(QStringLiteral("改过的标题"));
    ASSERT_TRUE(a->store->save());
    QCoro::waitFor(a->engine->syncNow());
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();

    const auto titles = [&] {
        QHash<QString, QStringList> out;
        for (const auto &note : b->store->all<Note>())
            out[note->title()] << note->uid();
        return out;
    };
    for (int pull = 0; pull < 2; ++pull) {
        SCOPED_TRACE(pull);
        QCoro::waitFor(b->engine->pullWithKeys(std::nullopt));
        EXPECT_TRUE(b->engine->lastError().isEmpty()) << b->engine->lastError().toStdString();
        EXPECT_EQ(b->notes(), 41);
        const auto now = titles();
        EXPECT_EQ(now.value(QStringLiteral("改过的标题")), QStringList{uid});
        ASSERT_EQ(now.value(QStringLiteral("导入的副本")).size(), 1);
        EXPECT_NE(now.value(QStringLiteral("导入的副本")).first(), uid);
    }
    EXPECT_EQ(looks.onMain(), 0);
}

// References go out as the uids of their targets, looked up in tables of every target's
// number and uid: a pass reads those tables on a worker, and a new device finds each document
// with its person.
TEST_F(FirstSyncTest, AFirstPassReadsItsUidTablesOffTheWindowsThread)
{
    const StatementThreads looks("\"id\",\"uid\" FROM");
    auto a = device(QStringLiteral("书房电脑"));
    for (qint64 id = 1; id <= 3; ++id) {
        auto person = std::make_shared<Person>(Person::RebuildTag{});
        person->setId(id);
        person->setName(QStringLiteral("家人%1").arg(id));
        a->store->context().insert(person);
        auto document = std::make_shared<Document>(Document::RebuildTag{});
        document->setId(id);
        document->setName(QStringLiteral("证件%1").arg(id));
        document->setPersonId(id);
        a->store->context().insert(document);
    }
    ASSERT_TRUE(a->store->save());
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_GT(looks.elsewhere(), 0);
    EXPECT_EQ(looks.onMain(), 0);

    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    for (qint64 id = 1; id <= 3; ++id) {
        const auto document = fresh->store->first<Document>(Document::q(Document::f_name) == QStringLiteral("证件%1").arg(id));
        ASSERT_TRUE(document && document->personId());
        const auto person = fresh->store->first<Person>(Person::q(Person::f_id) == *document->personId());
        ASSERT_TRUE(person);
        EXPECT_EQ(person->name(), QStringLiteral("家人%1").arg(id));
    }
}

// A picture a list names arrives after its record: the list names it by its hash until the
// picture is downloaded, then by the local file. Such lists are looked for on a worker, and
// only their records are made: never every message of the store on the window's thread (half
// a gigabyte after each pulled batch of a heavy store).
TEST_F(FirstSyncTest, AListsPictureArrivingLaterIsFoundWithoutReadingEveryMessage)
{
    const StatementThreads wholeTable("\"draft\" FROM \"MessageRecord\"", true);
    const StatementThreads holderLook("instr(lower(\"extraImages\")");
    auto a = device(QStringLiteral("书房电脑"));
    const QByteArray photo("a photo of the back of a card");
    const QString images = a->dir.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(images));
    QFile file(images + QStringLiteral("/back.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(photo);
    file.close();
    auto document = std::make_shared<Document>(Document::RebuildTag{});
    document->setId(1);
    document->setName(QStringLiteral("护照"));
    document->setExtraImages({QStringLiteral("back.jpg")});
    a->store->context().insert(document);
    for (qint64 id = 1; id <= 30; ++id) {
        auto message = std::make_shared<MessageRecord>(MessageRecord::RebuildTag{});
        message->setId(id);
        message->setConversationId(1);
        message->setRole(QStringLiteral("user"));
        message->setContent(QStringLiteral("第 %1 条").arg(id));
        a->store->context().insert(message);
    }
    ASSERT_TRUE(a->store->save());
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();

    // Joined keeping what it has (nothing), so no erase reads the store either.
    auto b = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(b->engine->device(), *b->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(b->engine->join(*a->engine->keys(), true, a->engine->ownAnchor())));
    ASSERT_TRUE(b->engine->lastError().isEmpty()) << b->engine->lastError().toStdString();
    EXPECT_EQ(b->store->context().count<MessageRecord>(), 30);
    const auto arrived = b->store->first<Document>(Document::q(Document::f_name) == QStringLiteral("护照"));
    ASSERT_TRUE(arrived);
    ASSERT_EVENTUALLY(arrived->extraImages().size() == 1 && !arrived->extraImages().first().startsWith(u"sha256:"));
    EXPECT_EQ(b->source->imageData(arrived->extraImages().first()), photo);
    EXPECT_EQ(wholeTable.onMain(), 0);
    EXPECT_GT(holderLook.elsewhere(), 0);
    EXPECT_EQ(holderLook.onMain(), 0);
}

// A first pass over thousands of records, and a later one that finds some deleted, write their
// bookkeeping on a thread and connection of their own, the push's between the slices too: the
// window's thread waits for none of those transactions (their commits may wait for the disk
// under load).
TEST_F(FirstSyncTest, ACaptureWritesItsBookkeepingOffTheWindowsThread)
{
    constexpr int kNotes = 3'000;
    const FileWrites writes("sync.sqlite");
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(kNotes);
    ASSERT_TRUE(finished(a->engine->enable()));
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    for (qint64 id = 1; id <= 30; ++id)
        a->store->context().remove(a->store->first<Note>(Note::q(Note::f_id) == id));
    ASSERT_TRUE(a->store->save());
    QCoro::waitFor(a->engine->syncNow());
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();

    const std::string summary = writes.summary().toStdString();
    EXPECT_GE(writes.elsewhere(QStringLiteral("clocks")), kNotes) << summary;
    EXPECT_GE(writes.elsewhere(QStringLiteral("tomb")), 30) << summary;
    for (const char *table : {"shadow", "clocks", "tomb", "field_set"})
        EXPECT_EQ(writes.onMain(QString::fromLatin1(table)), 0) << table << ": " << summary;
    // The batches sent while the capture ran were booked there too; the few after it are booked here.
    EXPECT_GE(writes.elsewhere(QStringLiteral("seen_batch")), kNotes / a->engine->batchSize - 2) << summary;
    EXPECT_LE(writes.onMain(QStringLiteral("seen_batch")), 4) << summary;

    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    EXPECT_EQ(fresh->notes(), kNotes - 30);
}

// Removing a device captures what changed here before the removal is sent: in steps, its
// bookkeeping written on the writer's thread, as a pass's is (a whole store's snapshot at once
// held the window for minutes).
TEST_F(FirstSyncTest, ARemovalCapturesInStepsOffTheWindowsThread)
{
    constexpr int kNotes = 600;
    const FileWrites writes("sync.sqlite");
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(kNotes);
    ASSERT_TRUE(finished(a->engine->enable()));
    auto other = device(QStringLiteral("旧电脑"));
    ASSERT_TRUE(a->engine->admit(other->engine->device(), *other->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(other->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    for (qint64 id = 1; id <= 30; ++id)
        a->store->context().remove(a->store->first<Note>(Note::q(Note::f_id) == id));
    ASSERT_TRUE(a->store->save());
    const int tombsHere = writes.onMain(QStringLiteral("tomb"));
    const int tombsThere = writes.elsewhere(QStringLiteral("tomb"));

    QString error;
    QCoro::waitFor([](SyncEngine *engine, QString device, QString *error) -> QCoro::Task<void> {
        try {
            co_await engine->removeDevice(device, false);
        } catch (...) {
            *error = SyncEngine::errorMessage(std::current_exception());
        }
    }(a->engine.get(), other->engine->device(), &error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(writes.onMain(QStringLiteral("tomb")), tombsHere) << writes.summary().toStdString();
    EXPECT_GE(writes.elsewhere(QStringLiteral("tomb")), tombsThere + 30) << writes.summary().toStdString();
}

// An engine that goes while its first pass writes a slice on the writer's thread leaves the pass
// to end without touching it; what was written stays written, and the engine of the next start
// sends the rest, every record once.
TEST_F(FirstSyncTest, AnEngineGoneMidPassLeavesItsSlicesToTheNext)
{
    constexpr int kNotes = 3'000;
    auto a = device(QStringLiteral("书房电脑"));
    a->fill(kNotes);
    const auto shadowRows = [&] {
        return a->state->query(QStringLiteral("SELECT COUNT(*) FROM shadow WHERE e = 'notes'"))->first().first().toInt();
    };
    QCoro::Task<bool> enabling = a->engine->enable();
    ASSERT_EVENTUALLY(shadowRows() >= 500, 20'000);
    a->engine.reset();
    QCoro::waitFor(std::move(enabling));
    const int written = shadowRows();
    EXPECT_LT(written, kNotes) << "the pass stopped with its engine";

    a->makeEngine();
    const int from = proxy->requestCount();
    QCoro::waitFor(a->engine->syncNow());
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();
    EXPECT_EQ(a->engine->pendingCount(), 0);
    EXPECT_EQ(shadowRows(), kNotes);
    EXPECT_LE(uploadsSince(*proxy, 0, from) + uploadsSince(*proxy, from), kNotes / a->engine->batchSize + 5);
    auto fresh = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(fresh->engine->device(), *fresh->engine->deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(finished(fresh->engine->join(*a->engine->keys(), false, a->engine->ownAnchor())));
    EXPECT_EQ(fresh->notes(), kNotes);
}

// A new device takes a large batch of records a few at a time, the window running between.
// An engine gone midway leaves the batch unseen; the next takes it again and ends with every
// record once.
TEST_F(FirstSyncTest, ALargePulledBatchGoesInInStepsAndIsTakenAgainWhenStopped)
{
    constexpr int kNotes = 150;
    auto a = device(QStringLiteral("书房电脑"));
    ASSERT_TRUE(finished(a->engine->enable()));
    a->fill(kNotes);
    QCoro::waitFor(a->engine->syncNow());
    ASSERT_TRUE(a->engine->lastError().isEmpty()) << a->engine->lastError().toStdString();

    auto b = device(QStringLiteral("新电脑"));
    ASSERT_TRUE(a->engine->admit(b->engine->device(), *b->engine->deviceKeys()->signingPublicKey(), {}));
    QList<qint64> counts;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 n = b->notes();
        if (counts.isEmpty() || counts.last() != n)
            counts << n;
        if (b->engine && n > 0 && n < kNotes)
            b->engine.reset();
    });
    watch.start();
    QCoro::waitFor(b->engine->join(*a->engine->keys(), false, a->engine->ownAnchor()));
    watch.stop();
    ASSERT_FALSE(b->engine) << "the batch went in at once";
    EXPECT_GT(counts.last(), 0);
    EXPECT_LT(counts.last(), kNotes);

    b->makeEngine();
    QCoro::waitFor(b->engine->syncNow());
    ASSERT_TRUE(b->engine->lastError().isEmpty()) << b->engine->lastError().toStdString();
    QSet<QString> titles;
    for (const auto &note : b->store->all<Note>())
        titles << note->title();
    EXPECT_EQ(b->notes(), kNotes);
    EXPECT_EQ(titles.size(), kNotes);
}
