/*
 * Checks how a family circle and a personal circle each see and change one shared set of records
 * through ScopedSyncSource. Record contents sit in an in-memory base that notes which SyncState
 * was current on a call, while the scope and ownership of people and documents sit in a DataStore
 * under the same uids. The fixture fills both sides, and source() wraps the base for one circle
 * with its state, shadow readers and image hook. The tests then follow snapshots, incoming
 * changes, erasure and sliced reading, and check that the base's own state is back in place after
 * a lent one was used.
 */
#include "ScopedSyncSource.h"

#include "DataStore.h"
#include "Document.h"
#include "InMemorySecretStore.h"
#include "Person.h"
#include "SyncState.h"
#include "SyncValueShorthands.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The record sync source in memory: every entity's records in one map.
class MemoryRecordSource : public RecordSyncBase
{
public:
    // Entity name to uid to fields. Tests fill and inspect it directly, so it stands for what the
    // base has stored.
    SyncSnapshot records;
    SyncState *current = nullptr;
    // Gets the current state at the start of the calls that do real work, before they look
    // anything up or fail, so a test can tell which state was lent during a call that has already
    // ended.
    QList<SyncState *> statesSeen;
    bool keySync = false;
    int cleared = 0;

    QStringList entities() const override { return {}; }
    void assignUids() override {}
    // No entity limit and an empty filter, so this takes every record of every entity.
    SyncLocalSnapshot snapshot() override { return limitedSnapshot(std::nullopt, {}); }
    std::optional<SyncFields> fields(const QString &entity, const QString &uid) override
    {
        statesSeen << current;
        if (!records.value(entity).contains(uid))
            return std::nullopt;
        return records.value(entity).value(uid);
    }
    // Does nothing here: changes reach this base through applyDelete and applyUpsert, the two
    // overrides that alter the records.
    void apply(const SyncChange &) override {}
    void resolvePendingRefs() override { statesSeen << current; }
    std::optional<QByteArray> imageData(const QString &) override { return std::nullopt; }
    std::optional<QString> storeImage(const QByteArray &) override { return std::nullopt; }
    bool eraseAll() override { return true; }
    QSet<QString> imageNames() override { return {}; }
    void clearApiKeys() override { ++cleared; }
    void exportSecrets() override { statesSeen << current; }
    void setKeyExportHeld(bool) override {}
    void dropDeletedKeys() override {}
    void importSecrets() override {}

    SyncState *state() const override { return current; }
    void setState(SyncState *state) override { current = state; }
    QString imageDir() const override { return {}; }
    bool keySyncEnabled() const override { return keySync; }
    SyncLocalSnapshot limitedSnapshot(const std::optional<QSet<QString>> &entities, const RecordFilter &filter) override
    {
        statesSeen << current;
        SyncLocalSnapshot out;
        for (auto e = records.begin(); e != records.end(); ++e) {
            // No set at all means no limit, while an empty set skips every entity.
            if (entities && !entities->contains(e.key()))
                continue;
            // An entity gets its entry in the result only when one of its records passes the
            // filter, so one that is filtered out entirely is absent rather than present and
            // empty. Checks such as "contains notes" depend on that.
            for (auto r = e->begin(); r != e->end(); ++r)
                if (!filter || filter(e.key(), r.key()))
                    out.records[e.key()].insert(r.key(), *r);
        }
        // Only a snapshot limited to named entities reports them as complete; an unlimited one
        // leaves the set as it was constructed.
        if (entities)
            out.complete = *entities;
        return out;
    }
    void applyDelete(const QString &entity, const QString &uid) override
    {
        // Recorded even when the uid is unknown; removing such a uid changes nothing.
        statesSeen << current;
        records[entity].remove(uid);
    }
    void applyUpsert(const QString &entity, const QString &uid, const SyncFields &fields) override
    {
        statesSeen << current;
        // A uid that makes the write fail on purpose. It throws after the state was recorded and
        // before a field is written, so a test can check what the caller restores when the base
        // throws.
        if (uid == QLatin1String("explodes"))
            throw std::runtime_error("write failed");
        // Merges field by field: fields the change does not name keep their values. With no fields
        // the loop never runs, so an upsert of an empty set creates no record here.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            records[entity][uid].insert(it.key(), *it);
    }
};

// Holds the same people and documents twice, joined by uid: as rows in the store, which carry
// scope and owner, and as plain fields in the base, which carry the contents to export. A new
// person or document needs both halves if a test is to see its scope as well as its fields.
class ScopedSyncSourceTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        addPerson(1, "mom", "family");
        addPerson(2, "friend", "personal");
        // The four owner cases: a family person (1), a personal one (2), no owner, and an owner
        // id, 99, that no person has.
        addDocument(10, "mom-id", 1);
        addDocument(11, "friend-id", 2);
        addDocument(12, "orphan", std::nullopt);
        addDocument(13, "lost-owner", 99);
        // The base's scope is "x" for both people, which names neither circle. A person can
        // therefore land in the right circle only by the scope in the store.
        for (const char *uid : {"mom", "friend"})
            base.records[QStringLiteral("people")][QString::fromUtf8(uid)] = {
                {QStringLiteral("name"), S(uid)}, {QStringLiteral("scope"), S("x")}, {QStringLiteral("relation"), S("r")}};
        for (const char *uid : {"mom-id", "friend-id", "orphan", "lost-owner"})
            base.records[QStringLiteral("documents")][QString::fromUtf8(uid)] = {{QStringLiteral("name"), S(uid)}};
        // A note and a member belong to no person, so the kind of record alone decides which
        // circle they go to.
        base.records[QStringLiteral("notes")][QStringLiteral("n")] = {{QStringLiteral("t"), S("note")}};
        base.records[QStringLiteral("members")][QStringLiteral("m")] = {{QStringLiteral("name"), S("me")}};
        // The state the tests expect to find again after each borrowed use. It has to be set
        // before a source is used, since current starts out null.
        base.current = &baseState;
    }

    // The uid doubles as the name, so tests can look a person up by a readable word. Saved at
    // once, so the row is stored before a source queries it.
    void addPerson(qint64 id, const char *uid, const char *scope)
    {
        auto person = std::make_shared<Person>(id, QString::fromUtf8(uid), QString(), std::nullopt, std::nullopt,
                                               std::nullopt, QString(), QString(), QDateTime::currentDateTimeUtc(),
                                               QString(), QString(), QString(), QString(), false, QString());
        person->setUid(QString::fromUtf8(uid));
        person->setScope(QString::fromUtf8(scope));
        store->context().insert(person);
        store->save();
    }

    // The owner is a person's row id, not a uid, and is not checked against existing people: 99 is
    // accepted as it is.
    void addDocument(qint64 id, const char *uid, std::optional<qint64> owner)
    {
        auto doc = std::make_shared<Document>(id, QStringLiteral("idCard"), QString::fromUtf8(uid), QString(), QString(),
                                              std::nullopt, std::nullopt, QString(), std::nullopt,
                                              QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), owner);
        doc->setUid(QString::fromUtf8(uid));
        store->context().insert(doc);
        store->save();
    }

    // Builds a source over the shared base. Without a shadow reader of its own, a test gets one
    // that reads the shadows of the circle's own state. The source holds pointers into the
    // fixture, so it must not outlive the test body.
    ScopedSyncSource source(CircleKind kind, ScopedSyncSource::ShadowReader shadow = {})
    {
        SyncState *state = kind == CircleKind::personal ? personal.get() : family.get();
        // Captures the bare state pointer; the states are owned by the fixture and outlast the
        // sources made in a test.
        const auto reader = [](SyncState *s) {
            return [s](const QString &e, const QString &u) { return s->shadow(e, u).value; };
        };
        ScopedSyncSource::Deps config;
        config.base = &base;
        config.kind = kind;
        config.state = state;
        config.shadow = shadow ? std::move(shadow) : reader(state);
        // Always the family state, also for the personal circle. This is how a record without an
        // owner can be recognised as the family's by either side.
        config.familyShadow = reader(family.get());
        config.store = store.get();
        // Only counts the calls, so a test can tell whether an erase asked for the images to go.
        config.removeImages = [this] { ++imagesRemoved; };
        return ScopedSyncSource(config);
    }

    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<SyncState> personal = SyncState::open(QString(), keyring);
    std::unique_ptr<SyncState> family = SyncState::open(QString(), keyring);
    std::unique_ptr<SyncState> baseStateHolder = SyncState::open(QString(), keyring);
    // Bound to the object the holder owns, so it must stay declared after baseStateHolder: members
    // are initialised in the order of their declaration.
    SyncState &baseState = *baseStateHolder;
    MemoryRecordSource base;
    int imagesRemoved = 0;
};

} // namespace

// Runs both circles over the same data. The family gets mom, her document, the orphan its shadow
// knows and the members; the personal circle gets the friend and the notes.
TEST_F(ScopedSyncSourceTest, EachCircleExportsItsOwnRecords)
{
    // The family shadow knows the orphan document: it belongs to the family.
    ASSERT_TRUE(family->setShadow(QStringLiteral("documents"), QStringLiteral("orphan"), SyncFields{}));
    auto familySource = source(CircleKind::family);
    const auto fam = familySource.snapshot();
    // Compares the whole set of uids, so an extra person fails the test as much as a missing one.
    EXPECT_EQ(QSet<QString>(fam.records.value(QStringLiteral("people")).keyBegin(), fam.records.value(QStringLiteral("people")).keyEnd()),
              QSet<QString>{QStringLiteral("mom")});
    // The base holds both fields for mom, so their absence shows that the family's view takes them
    // out. The friend keeps relation in the personal view further down.
    const SyncFields mom = fam.records.value(QStringLiteral("people")).value(QStringLiteral("mom"));
    EXPECT_FALSE(mom.contains(QStringLiteral("scope")));
    EXPECT_FALSE(mom.contains(QStringLiteral("relation")));
    EXPECT_TRUE(fam.records.value(QStringLiteral("documents")).contains(QStringLiteral("mom-id")));
    EXPECT_TRUE(fam.records.value(QStringLiteral("documents")).contains(QStringLiteral("orphan")));
    EXPECT_FALSE(fam.records.value(QStringLiteral("documents")).contains(QStringLiteral("friend-id")));
    EXPECT_FALSE(fam.records.contains(QStringLiteral("notes")));
    EXPECT_TRUE(fam.records.contains(QStringLiteral("members")));

    // The personal circle: never synced mom, so nothing of her; once synced, only the mark.
    auto personalSource = source(CircleKind::personal);
    auto own = personalSource.snapshot();
    EXPECT_FALSE(own.records.value(QStringLiteral("people")).contains(QStringLiteral("mom")));
    EXPECT_TRUE(own.records.value(QStringLiteral("people")).value(QStringLiteral("friend")).contains(QStringLiteral("relation")));
    EXPECT_FALSE(own.records.contains(QStringLiteral("members")));
    EXPECT_TRUE(own.records.contains(QStringLiteral("notes")));
    // The name differs from the one in the base ("mom") on purpose. The expected mark is these old
    // fields plus movedTo, which shows that it is built from the personal shadow and that mom's
    // current fields do not reach the personal circle.
    const SyncFields old{{QStringLiteral("name"), S("old mom")}};
    ASSERT_TRUE(personal->setShadow(QStringLiteral("people"), QStringLiteral("mom"), old));
    own = personalSource.snapshot();
    SyncFields marked = old;
    marked.insert(QStringLiteral("movedTo"), S("family"));
    EXPECT_EQ(own.records.value(QStringLiteral("people")).value(QStringLiteral("mom")), marked);
    // The state was lent for the snapshot and given back.
    EXPECT_EQ(base.current, &baseState);
    EXPECT_TRUE(base.statesSeen.contains(personal.get()));
}

// Each circle is sent changes to records of the other. Such a change must leave the base as it
// was, and the checks compare with the values SetUp wrote.
TEST_F(ScopedSyncSourceTest, IncomingChangesAreGatedByCircle)
{
    auto familySource = source(CircleKind::family);
    familySource.apply(SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("n"), {{QStringLiteral("t"), S("x")}}, false));
    EXPECT_EQ(base.records.value(QStringLiteral("notes")).value(QStringLiteral("n")).value(QStringLiteral("t")), S("note"));
    // The family takes over a person who was personal. In the store her scope turns from
    // "personal" to "family", whatever scope the change carries ("z" here), and her relation stays
    // "r" instead of becoming "boss". The base never touches the store, so the new scope is
    // written by the scoped source.
    familySource.apply(SyncChange::upsert(QStringLiteral("people"), QStringLiteral("friend"),
                                          {{QStringLiteral("relation"), S("boss")}, {QStringLiteral("scope"), S("z")},
                                           {QStringLiteral("name"), S("F")}},
                                          false));
    EXPECT_EQ(base.records.value(QStringLiteral("people")).value(QStringLiteral("friend")).value(QStringLiteral("relation")), S("r"));
    EXPECT_EQ(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("friend"))->scope(), QStringLiteral("family"));
    // A delete of a document whose owner is gone goes through the family circle.
    familySource.apply(SyncChange::remove(QStringLiteral("documents"), QStringLiteral("lost-owner")));
    EXPECT_FALSE(base.records.value(QStringLiteral("documents")).contains(QStringLiteral("lost-owner")));

    auto personalSource = source(CircleKind::personal);
    personalSource.apply(SyncChange::upsert(QStringLiteral("members"), QStringLiteral("m"), {{QStringLiteral("name"), S("x")}}, false));
    EXPECT_EQ(base.records.value(QStringLiteral("members")).value(QStringLiteral("m")).value(QStringLiteral("name")), S("me"));
    // Mom is a family person, so a deletion that arrives through the personal circle must not
    // reach her record.
    personalSource.apply(SyncChange::remove(QStringLiteral("people"), QStringLiteral("mom")));
    EXPECT_TRUE(base.records.value(QStringLiteral("people")).contains(QStringLiteral("mom")));
    // movedTo is a mark between circles and not a field of the document, so it must not end up
    // among the stored fields.
    personalSource.apply(SyncChange::upsert(QStringLiteral("documents"), QStringLiteral("orphan"),
                                            {{QStringLiteral("movedTo"), S("family")}}, false));
    EXPECT_FALSE(base.records.value(QStringLiteral("documents")).value(QStringLiteral("orphan")).contains(QStringLiteral("movedTo")));

    // Whatever the base does, the lent state goes back.
    EXPECT_THROW(personalSource.apply(SyncChange::upsert(QStringLiteral("notes"), QStringLiteral("explodes"), {}, true)),
                 std::runtime_error);
    // Reached after the base threw in the middle of a call, so the state must be given back on the
    // way out of an exception too.
    EXPECT_EQ(base.current, &baseState);
}

// The base's eraseAll only returns true, so the rows that vanish from the store are removed by the
// scoped source. The order matters: the family erase has to leave the friend and her document in
// place before the personal erase clears the rest.
TEST_F(ScopedSyncSourceTest, FamilyEraseLeavesPersonalRecords)
{
    auto familySource = source(CircleKind::family);
    ASSERT_TRUE(familySource.eraseAll());
    EXPECT_FALSE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("mom")));
    EXPECT_FALSE(store->first<Document>(Document::q(Document::f_uid) == QStringLiteral("mom-id")));
    EXPECT_TRUE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("friend")));
    EXPECT_TRUE(store->first<Document>(Document::q(Document::f_uid) == QStringLiteral("friend-id")));
    // The remaining personal records may still show images, so a family erase must not ask for
    // their removal; the personal erase below does so once.
    EXPECT_EQ(imagesRemoved, 0);

    auto personalSource = source(CircleKind::personal);
    ASSERT_TRUE(personalSource.eraseAll());
    EXPECT_TRUE(store->all<Person>().isEmpty());
    EXPECT_EQ(imagesRemoved, 1);
}

// Each person and document can need its shadow read, which in a large store adds up to more
// than a frame: a reader makes the circle's view of them over slices of its budget.
TEST_F(ScopedSyncSourceTest, AReaderMakesTheCirclesViewOfManyPeopleOverSlices)
{
    const QString people = QStringLiteral("people");
    // These forty exist only in the base and have no row in the store. They still count as
    // personal, which the total of 42 below relies on.
    for (int i = 0; i < 40; ++i)
        base.records[people][QStringLiteral("p%1").arg(i)] = {{QStringLiteral("name"), S("someone")}};
    const SyncFields old{{QStringLiteral("name"), S("old mom")}};
    ASSERT_TRUE(personal->setShadow(people, QStringLiteral("mom"), old));
    int reads = 0;
    // Each read sleeps for at least 1 ms, which makes the cost of a slice countable. A slow
    // machine makes the sleeps longer and the reads per slice fewer, so load cannot push the count
    // over the limit checked below.
    auto personalSource = source(CircleKind::personal, [&](const QString &e, const QString &u) {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return personal->shadow(e, u).value;
    });

    const auto reader = personalSource.snapshotReader();
    SyncLocalSnapshot read;
    int most = 0;
    for (bool more = true; more;) {
        const int before = reads;
        more = reader->next(std::chrono::milliseconds(5));
        most = std::max(most, reads - before);
        // Taken after every slice, including the one for which next() returned false; otherwise
        // the records of the last slice would be lost.
        const SyncLocalSnapshot part = reader->takeRead();
        // One entity can be spread over several slices, so its parts are merged by uid instead of
        // replacing one another.
        for (auto it = part.records.begin(); it != part.records.end(); ++it)
            read.records[it.key()].insert(*it);
        read.complete.unite(part.complete);
    }
    // At least one shadow read for more than the forty added people, so the work being sliced
    // really took place.
    EXPECT_GT(reads, 40);
    EXPECT_LE(most, 10) << "a slice of 5 ms reads about five shadows of 1 ms";
    const SyncRecords seen = read.records.value(people);
    EXPECT_EQ(seen.size(), 42) << "the forty, the friend and mom's mark";
    EXPECT_TRUE(seen.value(QStringLiteral("friend")).contains(QStringLiteral("relation")));
    SyncFields marked = old;
    marked.insert(QStringLiteral("movedTo"), S("family"));
    EXPECT_EQ(seen.value(QStringLiteral("mom")), marked);
    // An entity may be reported complete in any one of the parts, which is why the sets were
    // united.
    EXPECT_TRUE(read.complete.contains(people));
    EXPECT_TRUE(read.complete.contains(QStringLiteral("documents")));
    EXPECT_EQ(base.current, &baseState);

    // A slice of no time still moves on, a record at a time.
    const auto eager = personalSource.snapshotReader();
    // The cap turns a reader that never finishes into a failed check instead of a test that hangs.
    int slices = 0;
    while (eager->next(std::chrono::milliseconds(0)) && slices < 1000)
        ++slices;
    EXPECT_LT(slices, 1000);
    // Here nothing was taken between slices, so a single take() has to hand over all 42 people at
    // once.
    EXPECT_EQ(eager->take().records.value(people).size(), 42);
}
