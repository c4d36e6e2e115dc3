// What the record source does beyond removing a record another device deleted, and the uids
// it repairs before a capture.
#include "RecordSyncSource.h"

#include "DataStore.h"
#include "Document.h"
#include "Eventually.h"
#include "InMemorySecretStore.h"
#include "MessageRecord.h"
#include "Meal.h"
#include "Note.h"
#include "Person.h"
#include "PlanRecord.h"
#include "SyncMerger.h"
#include "SyncState.h"
#include "SyncValueShorthands.h"
#include "TestEnvironment.h"
#include "Uid.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class RemoteDeletesTest : public OndravaTest
{
protected:
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<SyncState> state = SyncState::open(QString(), keyring);
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    QString images = env.path(QStringLiteral("images"));
    RecordSyncSource source{*store, state.get(), images};

    void SetUp() override
    {
        OndravaTest::SetUp();
        QDir().mkpath(images);
    }
    void picture(const QString &name)
    {
        QFile file(QDir(images).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }
    bool hasPicture(const QString &name) const { return QFile::exists(QDir(images).filePath(name)); }
    std::shared_ptr<Document> document(const QString &uid) const
    {
        return store->first<Document>(Document::q(Document::f_uid) == uid);
    }
    std::shared_ptr<Document> documentWith(const QString &uid, const QStringList &pictures)
    {
        source.apply(SyncChange::upsert(QStringLiteral("documents"), uid, {{QStringLiteral("name"), S(uid)}}, true));
        auto out = document(uid);
        out->setImages(pictures);
        EXPECT_TRUE(store->save());
        return out;
    }
    // As the engine applies a pulled batch: in one unit, kept or taken back.
    void applyAsOne(const SyncChange &change, bool keep)
    {
        ASSERT_TRUE(source.beginApplying());
        source.apply(change);
        source.finishApplying(keep);
    }
};

} // namespace

// A deleted document's pictures go once the deletion is stored, except those another record
// still shows; a batch taken back removes none.
TEST_F(RemoteDeletesTest, ADeletedDocumentTakesItsOwnPicturesAlong)
{
    for (const auto *name : {"front.jpg", "back.jpg", "shared.jpg", "other.jpg"})
        picture(QString::fromLatin1(name));
    documentWith(QStringLiteral("d1"), {QStringLiteral("front.jpg"), QStringLiteral("back.jpg"), QStringLiteral("shared.jpg")});
    documentWith(QStringLiteral("d2"), {QStringLiteral("shared.jpg")});
    documentWith(QStringLiteral("d3"), {QStringLiteral("other.jpg"), QStringLiteral("../outside.jpg")});

    applyAsOne(SyncChange::remove(QStringLiteral("documents"), QStringLiteral("d3")), false);
    EXPECT_TRUE(document(QStringLiteral("d3")));
    EXPECT_TRUE(hasPicture(QStringLiteral("other.jpg")));

    applyAsOne(SyncChange::remove(QStringLiteral("documents"), QStringLiteral("d1")), true);
    EXPECT_FALSE(document(QStringLiteral("d1")));
    EXPECT_FALSE(hasPicture(QStringLiteral("front.jpg")));
    EXPECT_FALSE(hasPicture(QStringLiteral("back.jpg")));
    EXPECT_TRUE(hasPicture(QStringLiteral("shared.jpg")));

    source.apply(SyncChange::remove(QStringLiteral("documents"), QStringLiteral("d3")));
    EXPECT_FALSE(hasPicture(QStringLiteral("other.jpg")));
}

// Over a store on disk the records still naming a picture are read off the window's thread:
// the pictures a meal or a message shows stay, the deleted document's own go once that read is in.
TEST_F(RemoteDeletesTest, OverAStoreOnDiskPicturesThatMealsAndMessagesShowStay)
{
    QString error;
    const auto onDisk = DataStore::open(env.path(QStringLiteral("records.store")), &error);
    ASSERT_TRUE(onDisk) << qPrintable(error);
    RecordSyncSource diskSource{*onDisk, state.get(), images};
    for (const auto *name : {"own.jpg", "meal.jpg", "chat.jpg", "more.jpg"})
        picture(QString::fromLatin1(name));
    diskSource.apply(SyncChange::upsert(QStringLiteral("documents"), QStringLiteral("d1"), {}, true));
    const auto doc = onDisk->first<Document>(Document::q(Document::f_uid) == QStringLiteral("d1"));
    ASSERT_TRUE(doc);
    doc->setImages({QStringLiteral("own.jpg"), QStringLiteral("meal.jpg"), QStringLiteral("chat.jpg"),
                    QStringLiteral("more.jpg")});
    const QDateTime at = QDateTime::currentDateTime();
    onDisk->context().insert(std::make_shared<Meal>(1, QStringLiteral("午饭"), 600, QStringLiteral("lunch"),
                                                    QStringLiteral("meal.jpg"), Day::fromLocal(at), at));
    StoredMessage message;
    message.role = QStringLiteral("user");
    message.imagePath = QStringLiteral("chat.jpg");
    message.extraImages = {QStringLiteral("more.jpg")};
    onDisk->context().insert(std::make_shared<MessageRecord>(message, 1));
    ASSERT_TRUE(onDisk->save());

    ASSERT_TRUE(diskSource.beginApplying());
    diskSource.apply(SyncChange::remove(QStringLiteral("documents"), QStringLiteral("d1")));
    diskSource.finishApplying(true);
    ASSERT_EVENTUALLY(!hasPicture(QStringLiteral("own.jpg")));
    EXPECT_TRUE(hasPicture(QStringLiteral("meal.jpg")));
    EXPECT_TRUE(hasPicture(QStringLiteral("chat.jpg")));
    EXPECT_TRUE(hasPicture(QStringLiteral("more.jpg")));
}

// A deleted person's documents and plans keep their link and wait for the person's uid; a
// document already waiting without an owner is marked; the person coming back takes them all.
TEST_F(RemoteDeletesTest, ADeletedPersonsDocumentsAndPlansWaitForItsReturn)
{
    const QString mum = newUid();
    const SyncFields person = {{QStringLiteral("name"), S(QStringLiteral("妈妈"))}};
    source.apply(SyncChange::upsert(QStringLiteral("people"), mum, person, true));
    const SyncFields owned = {{QStringLiteral("personUid"), S(mum)}};
    source.apply(SyncChange::upsert(QStringLiteral("documents"), QStringLiteral("d1"), owned, true));
    source.apply(SyncChange::upsert(QStringLiteral("plans"), QStringLiteral("p1"), owned, true));
    const qint64 before = *document(QStringLiteral("d1"))->personId();
    // A document that waits for her and was never linked.
    source.apply(SyncChange::upsert(QStringLiteral("documents"), QStringLiteral("d2"), {}, true));
    ASSERT_TRUE(state->setPendingRef(QStringLiteral("documents"), QStringLiteral("d2"), QStringLiteral("personUid"), mum));

    applyAsOne(SyncChange::remove(QStringLiteral("people"), mum), true);
    EXPECT_TRUE(store->all<Person>().isEmpty());
    EXPECT_EQ(document(QStringLiteral("d1"))->personId(), before);
    EXPECT_EQ(document(QStringLiteral("d2"))->personId(), qint64(-1));
    QSet<QString> waiting;
    const auto refs = state->pendingRefs();
    ASSERT_TRUE(refs);
    for (const auto &ref : *refs)
        if (ref.field == QLatin1String("personUid") && ref.target == mum)
            waiting.insert(ref.entity + u'/' + ref.uid);
    EXPECT_EQ(waiting, (QSet<QString>{"documents/d1", "documents/d2", "plans/p1"}));

    source.apply(SyncChange::upsert(QStringLiteral("people"), mum, person, true));
    source.resolvePendingRefs();
    const qint64 back = store->first<Person>(Person::q(Person::f_uid) == mum)->id();
    EXPECT_EQ(document(QStringLiteral("d1"))->personId(), back);
    EXPECT_EQ(document(QStringLiteral("d2"))->personId(), back);
    EXPECT_EQ(store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_uid) == QStringLiteral("p1"))->personId(), back);
    EXPECT_TRUE(state->pendingRefs()->isEmpty());
}

// Records of one kind that share a uid each get their own before a capture, in one save; the
// first keeps it. Keyed records are left to their keys.
TEST_F(RemoteDeletesTest, RepeatedUidsAreMadeUniqueInOneSave)
{
    for (qint64 id = 1; id <= 3; ++id) {
        auto note = std::make_shared<Note>(Note::RebuildTag{});
        note->setId(id);
        note->setTitle(QStringLiteral("笔记%1").arg(id));
        note->setUid(QStringLiteral("same"));
        store->context().insert(note);
    }
    ASSERT_TRUE(store->save());
    int saves = 0;
    QObject::connect(store.get(), &DataStore::didSave, store.get(), [&] { ++saves; });
    source.assignUids();
    EXPECT_EQ(saves, 1);
    QSet<QString> uids;
    for (const auto &note : store->all<Note>())
        uids.insert(note->uid());
    EXPECT_EQ(uids.size(), 3);
    EXPECT_EQ(store->first<Note>(Note::q(Note::f_id) == 1)->uid(), QStringLiteral("same"));
    EXPECT_EQ(source.snapshot().records.value(QStringLiteral("notes")).size(), 3);
    source.assignUids();
    EXPECT_EQ(saves, 1);
}
