/*
 * Checks what happens when a person record is declared to be the app's user: it is merged into the
 * profile or into the user's own record, recognised as already being that record, or left
 * untouched when a hook fails. The fixture wires a SelfBinding to an in-memory store through a
 * host without a family, and bind() runs the coroutine to its end so that tests read as plain
 * calls. Two further tests need no fixture: one for the birthday values a person adds to a
 * profile, one for the order in which AsyncLock serves its waiters.
 */
#include "SelfBinding.h"

#include "AppDefaults.h"
#include "AsyncLock.h"
#include "DataStore.h"
#include "Document.h"
#include "InMemorySecretStore.h"
#include "Person.h"
#include "SyncState.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

// Turns the result or the exception into plain values, because an exception must not leave a task
// that waitFor is running. On failure out stays empty and error holds the text. The uid is taken
// by value so that it lives in the coroutine's frame across suspensions; the pointers must stay
// valid until the task ends.
QCoro::Task<void> bindInto(SelfBinding *binding, QString uid, std::optional<SelfBindState> *out, QString *error)
{
    try {
        *out = co_await binding->bind(uid, [] { return std::optional<SyncPeer>(); });
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    }
}

// People get the uid "p" plus their id and documents "d" plus theirs, so addPerson(1, ...) is
// bound as "p1" while documents refer to it by the id 1.
class SelfBindingTest : public OndravaTest
{
protected:
    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &phone)
    {
        auto person = std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, phone,
                                               QString(), QDateTime::currentDateTimeUtc(), QString(), QString(),
                                               QString(), QString(), false, QString());
        person->setUid(QStringLiteral("p%1").arg(id));
        store->context().insert(person);
        store->save();
        return person;
    }

    // Without an owner the document belongs to no person; a merge is expected to clear or change
    // exactly this link.
    std::shared_ptr<Document> addDocument(qint64 id, std::optional<qint64> owner)
    {
        auto doc = std::make_shared<Document>(id, QStringLiteral("idCard"), QStringLiteral("证"), QString(), QString(),
                                              std::nullopt, std::nullopt, QString(), std::nullopt,
                                              QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), owner);
        doc->setUid(QStringLiteral("d%1").arg(id));
        store->context().insert(doc);
        store->save();
        return doc;
    }

    // An empty result means that the bind threw; pass error to learn why, otherwise the text is
    // dropped.
    std::optional<SelfBindState> bind(const QString &uid, QString *error = nullptr)
    {
        std::optional<SelfBindState> out;
        QString ignored;
        // Blocks until the task has ended, so handing it the addresses of locals is sound.
        QCoro::waitFor(bindInto(&binding, uid, &out, error ? error : &ignored));
        return out;
    }

    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<SyncState> familyState = SyncState::open(QString(), std::make_shared<InMemorySecretStore>());
    // Refers to the store and the state above, and the binding below refers to this host. The
    // order of declaration must stay, since members are built from top to bottom and destroyed in
    // reverse.
    NoFamilyBinding host{*store, familyState.get(), appDefaults(), QStringLiteral("0a1b2c3d")};
    SelfBinding binding{host};
};

} // namespace

// With no own record set, the person's data goes into the profile values, the person disappears
// and its document stays without an owner.
TEST_F(SelfBindingTest, APrivatePersonMergesIntoTheUser)
{
    const auto me = addPerson(1, QStringLiteral("我"), QStringLiteral("138"));
    me->setHeightCm(170.0);
    const auto doc = addDocument(10, 1);
    // The height was set after addPerson had saved, so it needs a save of its own.
    store->save();
    // Asking for the state changes nothing: the bind that follows reports the same kind and only
    // then does the merge.
    EXPECT_EQ(binding.state(*me), (SelfBindState{SelfBindKind::mergeIntoUser, {}}));
    EXPECT_FALSE(binding.needsOldDeviceCheck(binding.state(*me)));

    EXPECT_EQ(bind(QStringLiteral("p1")), (SelfBindState{SelfBindKind::mergeIntoUser, {}}));
    const auto profile = store->profileValues();
    EXPECT_EQ(profile.value(QStringLiteral("self_phone")), QStringLiteral("138"));
    // Stored as text without a trailing fraction: 170.0 becomes "170".
    EXPECT_EQ(profile.value(QStringLiteral("height_cm")), QStringLiteral("170"));
    // The person is called 我, "me", which says nothing as a nickname, so none is written.
    EXPECT_FALSE(profile.contains(QStringLiteral("self_nickname")));
    EXPECT_TRUE(store->all<Person>().isEmpty());
    EXPECT_FALSE(store->all<Document>().first()->personId());

    // The first bind removed p1, so repeating it is answered with a state of its own and not with
    // an exception.
    EXPECT_EQ(bind(QStringLiteral("p1")), (SelfBindState{SelfBindKind::personMissing, {}}));
}

// The hook throws during the merge. The exception must reach the caller, and the person, the
// document's link and the profile must all be as they were.
TEST_F(SelfBindingTest, AFailingHookLeavesEverythingAsItWas)
{
    addPerson(1, QStringLiteral("小王"), QStringLiteral("139"));
    addDocument(10, 1);
    EXPECT_THROW(binding.mergeIntoSelf(QStringLiteral("p1"), [] { throw std::runtime_error("hook failed"); }),
                 std::runtime_error);
    EXPECT_EQ(store->all<Person>().size(), 1);
    EXPECT_EQ(store->all<Document>().first()->personId(), 1);
    EXPECT_FALSE(store->profileValues().contains(QStringLiteral("self_phone")));
    // Nothing is left pending for a later save to write.
    EXPECT_FALSE(store->context().hasChanges());
    // A deletion still waiting in the context would be written by this save, so the person is
    // counted once more after it.
    store->save();
    EXPECT_EQ(store->all<Person>().size(), 1);
}

// Once selfPersonUid names a person, binding that same person has nothing to merge and keeps the
// record.
TEST_F(SelfBindingTest, TheOwnRecordIsAlreadySelf)
{
    const auto me = addPerson(1, QStringLiteral("阿明"), QString());
    host.setLocal(QStringLiteral("selfPersonUid"), QStringLiteral("p1"));
    EXPECT_EQ(bind(QStringLiteral("p1")), (SelfBindState{SelfBindKind::alreadySelf, {}}));
    EXPECT_EQ(store->all<Person>().size(), 1);
    // The value set as "selfPersonUid" is found under the key "family.selfPersonUid", both in the
    // app's defaults and in the family state.
    EXPECT_EQ(appDefaults().string(QStringLiteral("family.selfPersonUid")), QStringLiteral("p1"));
    EXPECT_EQ(familyState->local(QStringLiteral("family.selfPersonUid")).value, QStringLiteral("p1"));

    // A second person merges into the own record: documents move to it.
    addPerson(2, QStringLiteral("老号"), QStringLiteral("137"));
    addDocument(20, 2);
    // The kind is mergeIntoUser here too, although an own record exists. The difference shows in
    // the document: its owner changes from 2 to 1 instead of being cleared.
    EXPECT_EQ(bind(QStringLiteral("p2")), (SelfBindState{SelfBindKind::mergeIntoUser, {}}));
    EXPECT_EQ(store->all<Document>().first()->personId(), 1);
}

TEST(SelfBindingProfile, BirthdayUpdatesFollowTheProfile)
{
    // Takes year, month, day, while Person's constructor wants month, day, year; the call below
    // reorders them.
    const auto person = [](std::optional<int> year, std::optional<int> month, std::optional<int> day, bool lunar) {
        auto p = std::make_shared<Person>(1, QStringLiteral("x"), QString(), month, day, year, QString(), QString(),
                                          QDateTime(), QString(), QString(), QString(), QString(), lunar, QString());
        return p;
    };
    // Each case gives the profile as it stands, the person, and the updates expected. A birthday
    // already in the profile is left alone, even if the person could add a year. For a solar date
    // the profile's year wins: 1990 with a person born 1985-03-05 gives 1990-03-05. For a lunar
    // date with differing years the year is dropped, giving "--03-05" and the lunar mark. A year
    // without month and day goes to birth_year.
    const struct
    {
        const char *name;
        QHash<QString, QString> profile;
        std::shared_ptr<Person> person;
        QHash<QString, QString> expected;
    } cases[] = {
        {"profile has month and day", {{QStringLiteral("self_birthday"), QStringLiteral("--03-05")}},
         person(1990, 3, 5, false), {}},
        {"profile year wins for a solar birthday", {{QStringLiteral("birth_year"), QStringLiteral("1990")}},
         person(1985, 3, 5, false), {{QStringLiteral("self_birthday"), QStringLiteral("1990-03-05")}}},
        {"lunar year that does not match", {{QStringLiteral("birth_year"), QStringLiteral("1990")}},
         person(1985, 3, 5, true),
         {{QStringLiteral("self_birthday"), QStringLiteral("--03-05")}, {QStringLiteral("self_birthday_lunar"), QStringLiteral("1")}}},
        {"only a year", {}, person(1988, std::nullopt, std::nullopt, false), {{QStringLiteral("birth_year"), QStringLiteral("1988")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto updates = SelfBinding::profileUpdates(c.profile, *c.person);
        // All the people here are named "x"; an update that comes from the name is taken out so
        // that the expected values list birthday keys only.
        updates.remove(QStringLiteral("self_nickname"));
        EXPECT_EQ(updates, c.expected);
    }
}

// Three workers start at once and each holds the lock across a sleep. The "+" and "-" entries must
// come in pairs, in the order in which the workers asked.
TEST(AsyncLockTest, WaitersRunInArrivalOrder)
{
    AsyncLock lock;
    QStringList order;
    // Captures nothing: the coroutine keeps its parameters in its own frame, whereas captures
    // would belong to the lambda object.
    const auto worker = [](AsyncLock *lock, QStringList *order, QString name) -> QCoro::Task<void> {
        co_await lock->acquire();
        order->append(name + QStringLiteral("+"));
        // Gives the others a chance to run while the lock is held. Without exclusion the list
        // would begin a+, b+, c+.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        order->append(name + QStringLiteral("-"));
        lock->release();
    };
    auto a = worker(&lock, &order, QStringLiteral("a"));
    auto b = worker(&lock, &order, QStringLiteral("b"));
    auto c = worker(&lock, &order, QStringLiteral("c"));
    // Waited for in reverse, so the recorded order comes from the lock and not from the waiting.
    // All three must be finished before lock and order go out of scope, as the workers hold
    // pointers to them.
    QCoro::waitFor(std::move(c));
    QCoro::waitFor(std::move(b));
    QCoro::waitFor(std::move(a));
    EXPECT_EQ(order, (QStringList{QStringLiteral("a+"), QStringLiteral("a-"), QStringLiteral("b+"), QStringLiteral("b-"),
                                  QStringLiteral("c+"), QStringLiteral("c-")}));
    // The last release has no waiter to pass the lock to, so it must end up free.
    EXPECT_FALSE(lock.isBusy());
}
