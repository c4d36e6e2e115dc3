// The family circle object inside whole in-memory containers, each one device, kept in step
// through the project's relay on 127.0.0.1.
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AsyncLock.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyContainersTest.h"
#include "FamilyMoves.h"
#include "FamilySync.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The error text of a task, empty when it succeeded.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    // Callers compare the result with an empty QString, so the text stays empty unless the task
    // throws. The value the task returns is dropped, which lets one helper serve tasks of many
    // types.
    QString error;
    // The lambda captures nothing and gets the task and the output pointer as parameters, because
    // a coroutine keeps its parameters in its own frame while captures would stay in this
    // temporary closure. The pointer to the local stays valid because waitFor runs the event loop
    // here until the task has ended.
    QCoro::waitFor([](QCoro::Task<T> t, QString *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const FamilyError &e) {
            *out = e.message();
        } catch (const std::exception &e) {
            *out = QString::fromUtf8(e.what());
            // An exception without text would otherwise read as success, since empty means no
            // error here.
            if (out->isEmpty())
                *out = QStringLiteral("(failed)");
        }
    }(std::move(task), &error));
    return error;
}

// For tasks that are expected to succeed: nothing is caught and no error text is kept, so a
// refusal is checked through failureOf instead. T has to be default constructible and assignable,
// because the result is first declared empty and then filled from inside the coroutine.
template <typename T>
T valueOf(QCoro::Task<T> task)
{
    T out{};
    QCoro::waitFor([](QCoro::Task<T> t, T *o) -> QCoro::Task<void> { *o = co_await std::move(t); }(std::move(task), &out));
    return out;
}

// The helpers write straight into one container's store, past the family object. A test that adds
// family records this way has to call reload() or familyChanged() before the family's cached
// values, such as its name, show them.
class FamilySyncTest : public FamilyContainersTest
{
protected:
    static std::shared_ptr<Person> addPerson(DataStore &store, const QString &name, const QString &scope = QStringLiteral("personal"))
    {
        // The record number is the key inside one store, the one a document uses to point at its
        // person. The uid set below is what names the same person on another device, so tests that
        // cross devices look people up by uid.
        auto person = std::make_shared<Person>(nextRecordNumber<Person>(), name, QString(), std::nullopt, std::nullopt,
                                               std::nullopt, QString(), QString(), QDateTime::currentDateTime(),
                                               QString(), QString(), QString(), QString(), false, QString());
        person->setUid(newUid());
        person->setScope(scope);
        store.context().insert(person);
        store.save();
        return person;
    }

    // A personId of nullopt makes a document that names no person, which the family counts among
    // the user's own. Otherwise it is the id of a person in the same store, not a uid.
    static std::shared_ptr<Document> addDocument(DataStore &store, const QString &name, std::optional<qint64> personId)
    {
        auto document = std::make_shared<Document>(nextRecordNumber<Document>(), QStringLiteral("idCard"), name,
                                                   QStringLiteral("110"), QString(), std::nullopt, std::nullopt,
                                                   QString(), std::nullopt, QDateTime::currentDateTime(),
                                                   QDateTime::currentDateTime(), personId);
        document->setUid(newUid());
        store.context().insert(document);
        store.save();
        return document;
    }

    // Keeps the order it is given. A test sorts the result itself when the query promises no
    // order, and leaves it alone when the order is part of what is checked.
    static QStringList names(const QList<std::shared_ptr<Person>> &people)
    {
        QStringList out;
        for (const auto &person : people)
            out << person->name();
        return out;
    }
};

TEST_F(FamilySyncTest, CreateSyncAndJoinOnASecondDevice)
{
    auto a = device();
    auto b = device();
    FamilySync &familyA = a->family();
    FamilySync &familyB = b->family();
    a->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小明"));
    b->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小红"));
    const auto mom = addPerson(a->store(), QStringLiteral("妈妈"));
    addDocument(a->store(), QStringLiteral("妈妈的身份证"), mom->id());
    addPerson(a->store(), QStringLiteral("同事"));

    // Only 妈妈 is handed over, so create moves her scope from personal to family, while 同事, added
    // to the same store, has to stay private. That is checked from B's side further down.
    ASSERT_EQ(failureOf(familyA.create(QStringLiteral("李家"), true, {mom})), QString());
    EXPECT_TRUE(familyA.isEnabled());
    EXPECT_EQ(familyA.name(), QStringLiteral("李家"));
    // Fatal on purpose: the next lines call first(), which must not be used on an empty list.
    ASSERT_EQ(familyA.members().size(), 1);
    EXPECT_EQ(familyA.members().first()->name(), QStringLiteral("小明"));
    EXPECT_EQ(familyA.selfMemberUid(), familyA.members().first()->uid());
    ASSERT_TRUE(familyA.selfPersonId());
    EXPECT_EQ(familyA.devices().size(), 1);
    EXPECT_EQ(familyA.devices().first()->platform(), QStringLiteral("linux"));
    EXPECT_EQ(mom->scope(), QStringLiteral("family"));
    // A second family is refused with the first one's name.
    EXPECT_EQ(failureOf(familyA.create(QStringLiteral("王家"), false, {})), QStringLiteral("已经在家庭『李家』里"));

    ASSERT_EQ(failureOf(familyA.sync()), QString());
    EXPECT_EQ(familyA.lastError(), std::nullopt);
    EXPECT_TRUE(a->familyState().meta(QStringLiteral("lastSyncAt")).value);
    EXPECT_FALSE(familyA.syncing());

    // The invitation carries the keys and maybe no name: the family's own record names it.
    ASSERT_EQ(failureOf(invite(*a, *b, QString())), QString());
    // No sync is called on B between the invitation and these checks, so the join itself has to
    // bring in the name, the people and the document.
    EXPECT_TRUE(familyB.isEnabled());
    EXPECT_EQ(familyB.name(), QStringLiteral("李家"));
    EXPECT_EQ(familyB.local().get(QStringLiteral("familyName")), QStringLiteral("李家"));
    // Joining and claiming are separate steps. B holds the keys and the records now but has no
    // member until claimSelf runs.
    EXPECT_EQ(familyB.selfMemberUid(), std::nullopt);
    QStringList familyPeople = names(b->store().all<Person>(Person::q(Person::f_scope) == QStringLiteral("family")));
    familyPeople.sort();
    // The test never added 小明 as a person: create made that record from A's self_nickname. 同事 is
    // missing because she was not in the list given to create.
    EXPECT_EQ(familyPeople, QStringList({QStringLiteral("妈妈"), QStringLiteral("小明")}));
    EXPECT_EQ(b->store().all<Document>().size(), 1);
    // Nobody claimed 妈妈; 小明 is claimed by A's member.
    EXPECT_EQ(names(familyB.unclaimedPeople()), QStringList{QStringLiteral("妈妈")});

    ASSERT_EQ(failureOf(familyB.claimSelf(std::nullopt)), QString());
    ASSERT_TRUE(familyB.selfMemberUid());
    // B goes first so that its new member is at the relay when A fetches. With the two calls
    // swapped, A would have no reason to see a second member yet.
    ASSERT_EQ(failureOf(familyB.sync()), QString());
    ASSERT_EQ(failureOf(familyA.sync()), QString());
    ASSERT_EQ(familyA.members().size(), 2);
    EXPECT_EQ(familyA.devices().size(), 2);

    // member(of:) skips the user's own member and finds the other one.
    const auto selfA = a->store().first<Person>(Person::q(Person::f_id) == *familyA.selfPersonId());
    ASSERT_TRUE(selfA);
    EXPECT_FALSE(familyA.member(*selfA));
    // The record is looked up by uid because selfPersonId is a record number of A's store and
    // means nothing in B's.
    const auto selfAOnB = b->store().first<Person>(Person::q(Person::f_uid) == selfA->uid());
    ASSERT_TRUE(selfAOnB);
    ASSERT_TRUE(familyB.member(*selfAOnB));
    EXPECT_EQ(familyB.member(*selfAOnB)->name(), QStringLiteral("小明"));

    // Removing oneself is refused at once.
    EXPECT_EQ(failureOf(familyA.removeMember(*familyA.selfMemberUid())), QStringLiteral("不能移出自己，请用退出家庭"));
}

TEST_F(FamilySyncTest, CreatingWhileAFamilyRunHoldsTheLockCompletes)
{
    auto a = device();
    FamilySync &family = a->family();
    QStringList order;
    // Something (a sync run) holds the lock while the screen creates a family.
    auto holder = family.lock().run<void>([&]() -> QCoro::Task<void> {
        // A QCoro task starts at once and runs to its first suspension, so the lock is already
        // taken and "run+" noted before create is called below.
        order << QStringLiteral("run+");
        co_await QCoro::sleepFor(50ms);
        order << QStringLiteral("run-");
    });
    // Named: the task reads its captures through the closure after it first suspends.
    const auto creatingBody = [&]() -> QCoro::Task<void> {
        auto task = family.create(QStringLiteral("李家"), false, {});
        co_await task;
        order << QStringLiteral("created");
    };
    auto creating = creatingBody();
    // Waiting on the creation runs the event loop, which also lets the holder's 50 ms timer fire.
    // The holder can therefore finish and release the lock although it is waited for second.
    QCoro::waitFor(std::move(creating));
    QCoro::waitFor(std::move(holder));
    EXPECT_EQ(order, QStringList({"run+", "run-", "created"}));
    EXPECT_TRUE(family.isEnabled());
    EXPECT_FALSE(family.lock().isBusy());
    // Later operations are not stuck behind it.
    EXPECT_EQ(failureOf(family.claimSelf(std::nullopt)), QString());
}

#ifndef NDEBUG
// Lives at namespace scope so that the handler's lambda can write to it without a capture. The
// test sets it to null before use, and only whether it was set matters, not the text.
const char *reentry = nullptr;

TEST_F(FamilySyncTest, CreatingUnderTheFamilyLockIsReportedInsteadOfHanging)
{
    auto a = device();
    FamilySync &family = a->family();
    reentry = nullptr;
    // The handler is set through a static function and so outlives this test's container. The
    // previous one is kept and put back before the checks, so later tests do not report into this
    // variable.
    const auto previous = AsyncLock::setReentryHandler([](const char *message) { reentry = message; });
    // The old screen's form: the lock taken around create, which takes it again.
    const QString error = failureOf(family.lock().run<void>([&] { return family.create(QStringLiteral("李家"), false, {}); }));
    AsyncLock::setReentryHandler(previous);
    EXPECT_NE(reentry, nullptr);
    // The inner request ends in an error instead of waiting for a lock its own caller holds. The
    // error unwinds through the outer run, which is why no family exists and the lock is free
    // again.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(family.isEnabled());
    EXPECT_FALSE(family.lock().isBusy());
}
#endif

TEST_F(FamilySyncTest, FailedJoinLeavesNothingOfTheFamily)
{
    auto a = device();
    auto b = device();
    addPerson(a->store(), QStringLiteral("奶奶"));
    // 奶奶 is passed in so that the family holds a person B could receive. Her absence from B's
    // store at the end then shows that the join was undone, not that there was nothing to bring.
    ASSERT_EQ(failureOf(a->family().create(QStringLiteral("李家"), false, a->store().all<Person>())), QString());
    ASSERT_EQ(failureOf(a->family().sync()), QString());

    addPerson(b->store(), QStringLiteral("自己的朋友"));
    FamilySync::Hooks refusing;
    // Thrown as a plain runtime_error, so failureOf returns its what() text. Matching that exact
    // text shows the join got as far as the hook and did not fail earlier for another reason.
    refusing.pull = [] { throw std::runtime_error("hook refused"); };
    b->family().setHooks(refusing);
    EXPECT_EQ(failureOf(invite(*a, *b, QStringLiteral("李家"))), QStringLiteral("hook refused"));
    EXPECT_FALSE(b->family().isEnabled());
    EXPECT_TRUE(b->store().all<FamilyMeta>().isEmpty());
    EXPECT_EQ(names(b->store().all<Person>()), QStringList{QStringLiteral("自己的朋友")});
    EXPECT_EQ(b->family().local().get(QStringLiteral("familyName")), std::nullopt);
    EXPECT_EQ(b->family().name(), QString());
}

// The container's family takes hooks through its setter: a create step that throws leaves no
// family behind, and one that passes lets the family be made.
TEST_F(FamilySyncTest, ACreateHookCanStopTheCreation)
{
    auto a = device();
    int runs = 0;
    FamilySync::Hooks hooks;
    // The first call throws and the second passes, so a final count of 2 also shows that each
    // create calls the hook exactly once.
    hooks.create = [&runs] {
        if (++runs == 1)
            throw std::runtime_error("hook refused");
    };
    a->family().setHooks(hooks);
    EXPECT_EQ(failureOf(a->family().create(QStringLiteral("李家"), true, {})), QStringLiteral("hook refused"));
    EXPECT_FALSE(a->family().isEnabled());
    EXPECT_TRUE(a->store().all<FamilyMeta>().isEmpty());
    // A successful create makes a person for the user even when no people are passed, so an empty
    // table shows that this record was not left behind either.
    EXPECT_TRUE(a->store().all<Person>().isEmpty());
    EXPECT_EQ(failureOf(a->family().create(QStringLiteral("李家"), true, {})), QString());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(a->family().isEnabled());
}

TEST_F(FamilySyncTest, RunRecordsItsOutcome)
{
    auto a = device();
    FamilySync &family = a->family();
    // No family: nothing runs, nothing is written.
    EXPECT_TRUE(valueOf(family.sync()).isEmpty());
    EXPECT_FALSE(a->familyState().meta(QStringLiteral("lastSyncAt")).value);

    ASSERT_EQ(failureOf(family.create(QStringLiteral("李家"), false, {})), QString());
    ASSERT_EQ(failureOf(family.sync()), QString());
    const auto firstSync = a->familyState().meta(QStringLiteral("lastSyncAt")).value;
    ASSERT_TRUE(firstSync);
    EXPECT_TRUE(firstSync->contains(QLatin1Char('.')));

    // Read while the relay still runs. It has to come back on the same port, because the container
    // is not told of another one before the last sync.
    const quint16 port = relay.port();
    relay.stop();
    EXPECT_NE(failureOf(family.sync()), QString());
    ASSERT_TRUE(family.lastError());
    EXPECT_EQ(a->familyState().meta(QStringLiteral("lastError")).value, family.lastError());
    // A failed run records its error but leaves the time of the last success alone, so the two
    // values can stand side by side. The next success clears the error both in the object and in
    // the stored state.
    EXPECT_EQ(a->familyState().meta(QStringLiteral("lastSyncAt")).value, firstSync);
    EXPECT_FALSE(family.syncing());
    EXPECT_FALSE(family.lock().isBusy());

    ASSERT_TRUE(relay.start(port));
    ASSERT_EQ(failureOf(family.sync()), QString());
    EXPECT_EQ(family.lastError(), std::nullopt);
    EXPECT_FALSE(a->familyState().meta(QStringLiteral("lastError")).value);
}

TEST_F(FamilySyncTest, OwnDevicesJoinThroughTheSecretsRecord)
{
    auto u1 = device();
    auto u2 = device();
    SyncEngine &personal1 = u1->syncEngine();
    SyncEngine &personal2 = u2->syncEngine();
    ASSERT_TRUE(valueOf(personal1.enable()));
    // The devices are paired in the personal circle only. No family invitation is sent in this
    // test, so u2 can learn of the family only through what u1 puts into its personal sync.
    ASSERT_TRUE(valueOf(pairPersonal(*u1, *u2)));

    ASSERT_EQ(failureOf(u1->family().create(QStringLiteral("李家"), true, {})), QString());
    QCoro::waitFor(personal1.syncNow());
    // waitFor gives no error text back here, so the outcome is read from the engine. Its lastError
    // is a plain string, empty on success, unlike the optional one of the family object.
    ASSERT_EQ(personal1.lastError(), QString());

    // Pulled but not followed yet: the second device cannot start a family of its own.
    ASSERT_TRUE(personal2.keys());
    // A bare pull stores the other device's record without acting on it, while the syncNow further
    // down also joins the family. The refusal checked next can name 李家 because that record has
    // already arrived.
    valueOf(personal2.pull(*personal2.keys(), true));
    EXPECT_EQ(failureOf(u2->family().create(QStringLiteral("王家"), false, {})),
              QStringLiteral("你的另一台设备已经在家庭『李家』里"));
    EXPECT_FALSE(u2->family().isEnabled());

    QCoro::waitFor(personal2.syncNow());
    FamilySync &family2 = u2->family();
    ASSERT_TRUE(family2.isEnabled());
    EXPECT_EQ(family2.name(), QStringLiteral("李家"));
    // A device that joins by invitation has no member until it claims one. This one takes over the
    // member and the person of u1 together with the keys, so there is no claim step.
    EXPECT_EQ(family2.selfMemberUid(), u1->family().selfMemberUid());
    EXPECT_EQ(family2.local().get(QStringLiteral("selfPersonUid")), u1->family().local().get(QStringLiteral("selfPersonUid")));
    EXPECT_EQ(family2.engine().keys(), u1->familyEngine().keys());
    // Both devices of the one member are listed; the member is not doubled.
    QCoro::waitFor(personal1.syncNow());
    EXPECT_EQ(u1->family().members().size(), 1);
    EXPECT_EQ(u1->family().devices().size(), 2);
}

TEST_F(FamilySyncTest, SecretsRecordFields)
{
    auto a = device();
    FamilySync &family = a->family();
    // No keys and no leave: nothing to say.
    EXPECT_TRUE(family.secretFields().isEmpty());
    family.setMark(FamilySync::Mark::pendingLeave, QStringLiteral("wipe"));
    const SyncFields left = family.secretFields();
    EXPECT_EQ(left.value(QStringLiteral("left")).text(), QStringLiteral("wipe"));
    EXPECT_EQ(left.value(QStringLiteral("familyKey")).text(), QString());
    // Works here because the family has no keys. Once there are keys the same call leaves the mark
    // alone, as the end of the test checks.
    family.clearPendingLeave();
    EXPECT_TRUE(family.secretFields().isEmpty());

    ASSERT_EQ(failureOf(family.create(QStringLiteral("李家"), false, {})), QString());
    const SyncFields joined = family.secretFields();
    // The key travels as text in the record, so it is decoded before it is compared with the raw
    // bytes the engine holds.
    EXPECT_EQ(FamilySync::decodeFamilyKey(joined.value(QStringLiteral("familyKey")).text()),
              a->familyEngine().keys()->secret);
    EXPECT_EQ(joined.value(QStringLiteral("memberUid")).text(), *family.selfMemberUid());
    EXPECT_EQ(joined.value(QStringLiteral("familyName")).text(), QStringLiteral("李家"));
    // With keys the leave mark is not the personal circle's to clear.
    family.setMark(FamilySync::Mark::pendingLeave, QStringLiteral("keep"));
    family.clearPendingLeave();
    EXPECT_EQ(family.mark(FamilySync::Mark::pendingLeave), QStringLiteral("keep"));
}

TEST(FamilyKeyTextTest, DecodesEitherAlphabetOnlyAt32Bytes)
{
    const QByteArray secret = QByteArray::fromHex("fbff00112233445566778899aabbccddeeff00112233445566778899aabbccdd");
    const QString url = FamilySync::encodeFamilyKey(secret);
    // 32 bytes are 256 bits, and at six bits a character that takes 43 characters (42 would hold
    // only 252). Padded base64 would add one "=" to make 44.
    EXPECT_EQ(url.size(), 43);
    // The text's length cannot decide alone: 33 bytes also encode to 44 characters, just like 32
    // bytes with padding, so the decoded size has to be checked. The last case has the right 43
    // characters, but one of them is outside both alphabets.
    const struct
    {
        QString text;
        bool ok;
    } cases[] = {
        {url, true},
        {url + QStringLiteral("="), true},
        {QString::fromLatin1(secret.toBase64()), true}, // "+", "/" and padding
        {QString::fromLatin1(QByteArray(31, 'x').toBase64()), false},
        {QString::fromLatin1(QByteArray(33, 'x').toBase64()), false},
        {QString(), false},
        {QStringLiteral("not base64 at all!"), false},
        {url.left(42) + QStringLiteral("é"), false},
    };
    for (const auto &c : cases) {
        const auto decoded = FamilySync::decodeFamilyKey(c.text);
        EXPECT_EQ(decoded.has_value(), c.ok) << qPrintable(c.text);
        if (c.ok) {
            EXPECT_EQ(*decoded, secret);
        }
    }
}

TEST_F(FamilySyncTest, QueriesOverTheStore)
{
    auto a = device();
    FamilySync &family = a->family();
    DataStore &store = a->store();
    EXPECT_EQ(family.name(), QString());

    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    store.context().insert(std::make_shared<FamilyMember>(QStringLiteral("m-b"), std::nullopt, QStringLiteral("乙"), t));
    store.context().insert(std::make_shared<FamilyMember>(QStringLiteral("m-a"), std::nullopt, QStringLiteral("甲"), t));
    // Inserted last but 60 seconds earlier, so it has to come first. The other two share one time
    // and went in as m-b, m-a, so only the uid can put m-a ahead.
    store.context().insert(std::make_shared<FamilyMember>(QStringLiteral("m-0"), std::nullopt, QStringLiteral("最早"), t.addSecs(-60)));
    store.save();
    // The locally kept name serves while the store has no FamilyMeta record. Once one is added and
    // reloaded, the record's name wins over it.
    family.local().set(QStringLiteral("familyName"), QStringLiteral("本地的名字"));
    family.reload();
    EXPECT_EQ(family.name(), QStringLiteral("本地的名字"));
    QStringList order;
    for (const auto &member : family.members())
        order << member->uid();
    EXPECT_EQ(order, QStringList({"m-0", "m-a", "m-b"}));
    store.context().insert(std::make_shared<FamilyMeta>(QStringLiteral("记录里的名字")));
    store.save();
    family.reload();
    EXPECT_EQ(family.name(), QStringLiteral("记录里的名字"));

    // Claimed people are not unclaimed, whoever claimed them; the rest by name.
    const auto x = addPerson(store, QStringLiteral("b-表哥"), QStringLiteral("family"));
    addPerson(store, QStringLiteral("a-表姐"), QStringLiteral("family"));
    addPerson(store, QStringLiteral("私人"), QStringLiteral("personal"));
    // The claim is held on the member and names the person by uid. Of the three people, 私人 is not
    // in the family scope and b-表哥 is now claimed, which leaves a-表姐.
    store.first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == QStringLiteral("m-a"))->setPersonUid(x->uid());
    store.save();
    EXPECT_EQ(names(family.unclaimedPeople()), QStringList{QStringLiteral("a-表姐")});
    // Makes m-a this device's own member, so b-表哥 is now claimed by the user and no longer by
    // somebody else. The answer must not change.
    family.local().set(QStringLiteral("memberUid"), QStringLiteral("m-a"));
    EXPECT_EQ(names(family.unclaimedPeople()), QStringList{QStringLiteral("a-表姐")});

    // Own documents the family does not know yet.
    const auto known = addDocument(store, QStringLiteral("已在家庭"), std::nullopt);
    addDocument(store, QStringLiteral("新的"), std::nullopt);
    addDocument(store, QStringLiteral("别人的"), x->id());
    // A shadow entry under a document's uid is what counts as known to the family, even with no
    // fields in it. Of the three documents this one drops out and 别人的 names a person, so one is
    // left to share.
    a->familyState().setShadow(QStringLiteral("documents"), known->uid(), SyncFields{});
    EXPECT_EQ(family.ownDocumentsToShare(), 1);
    EXPECT_TRUE(family.ownerlessInFamily(known->uid()));
    // While this mark is set, a shadow entry no longer makes a document count as ownerless in the
    // family, although the entry itself is still there.
    family.setMark(FamilySync::Mark::pendingClear, QStringLiteral("1"));
    EXPECT_FALSE(family.ownerlessInFamily(known->uid()));
}

TEST_F(FamilySyncTest, FamilyChangedReloadsAtOnce)
{
    auto a = device();
    a->store().context().insert(std::make_shared<FamilyMeta>(QStringLiteral("新名字")));
    a->store().save();
    // Saving to the store does not refresh the family object by itself. No event loop runs between
    // the two checks, so familyChanged has to reload before it returns.
    EXPECT_EQ(a->family().name(), QString());
    a->familyChanged();
    EXPECT_EQ(a->family().name(), QStringLiteral("新名字"));
}

TEST_F(FamilySyncTest, DevicesRemovedFromThePersonalCircleLeaveTheFamilyList)
{
    auto a = device();
    FamilySync &family = a->family();
    const QString self = family.device();
    SyncState &personal = a->syncState();
    const auto entry = [](QString device, bool removed, QString by) {
        SyncDevice d;
        d.device = device;
        d.removed = removed;
        d.removedBy = by;
        return d;
    };
    personal.setRoster(entry(QStringLiteral("aaaaaaaa"), true, QStringLiteral("bbbbbbbb")));  // removed by another
    personal.setRoster(entry(QStringLiteral("cccccccc"), true, QString()));                  // nobody named
    personal.setRoster(entry(QStringLiteral("dddddddd"), true, QStringLiteral("dddddddd")));  // left by itself
    personal.setRoster(entry(QStringLiteral("eeeeeeee"), false, QStringLiteral("bbbbbbbb"))); // not removed
    personal.setRoster(entry(self, true, QStringLiteral("bbbbbbbb")));                        // this device
    // A device counts only if it is marked removed, a remover is named, the remover is not the
    // device itself, and it is not this device. Each of the other four entries breaks exactly one
    // of these conditions.
    EXPECT_EQ(family.devicesRemovedFromPersonal(), QSet<QString>{QStringLiteral("aaaaaaaa")});

    for (const QString &device : {QStringLiteral("aaaaaaaa"), QStringLiteral("cccccccc"), self})
        a->store().context().insert(std::make_shared<FamilyDevice>(QStringLiteral("m"), device, device, QStringLiteral("linux"), QString()));
    a->store().save();
    family.pruneRemovedDevices();
    QStringList left;
    for (const auto &device : a->store().all<FamilyDevice>())
        left << device->device();
    // This device's id is not known in advance, so it may sort before or after cccccccc. Both
    // lists are sorted to compare them regardless of that.
    left.sort();
    QStringList expected{QStringLiteral("cccccccc"), self};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(FamilySyncTest, SendingTheKeyAnswersOnlyFamilyRequestsOfAMember)
{
    auto a = device();
    FamilySync &family = a->family();
    PairAsk ask;
    ask.code = QStringLiteral("ABCD2345");
    ask.device = QStringLiteral("9a9a9a9a");
    ask.signingKey = QByteArray(32, 9);
    ask.answerChannel = QByteArray(16, 3);
    ask.answerKey = std::make_shared<const SecureBytes>(SecureBytes::copyOf(QByteArray(32, 4)));
    ask.kind = QStringLiteral("sync");
    // No value means the request is not one for the family at all, which differs from a failure
    // carrying a message. The same request with only its kind changed gets such a failure next.
    EXPECT_EQ(valueOf(family.sendFamilyKey(ask)), std::nullopt);
    ask.kind = QStringLiteral("family");
    EXPECT_EQ(valueOf(family.sendFamilyKey(ask)), LinkSendResult::failure(QStringLiteral("这台设备还没有加入家庭")));

    // While the family key may still change it is handed to nobody, nor to the own devices.
    ASSERT_EQ(failureOf(family.create(QStringLiteral("李家"), false, {})), QString());
    family.local().set(QStringLiteral("provisional"), QStringLiteral("1"));
    EXPECT_EQ(valueOf(family.sendFamilyKey(ask)), LinkSendResult::failure(QStringLiteral("家庭密钥正在更新，请稍后再试")));
    EXPECT_TRUE(family.secretFields().isEmpty());
    family.local().set(QStringLiteral("provisional"), std::nullopt);
    EXPECT_FALSE(family.secretFields().isEmpty());
    const auto sent = valueOf(family.sendFamilyKey(ask));
    // Checks only that there is an answer, since a refusal is an answer too. Whether the key went
    // out is told by the kind, and the message is printed if it did not.
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, LinkSendResult::sent) << sent->message.toStdString();
}

} // namespace
