// A member removed from the family comes back when invited again. Both users are signed in,
// so each device's personal runs read the family secrets record that still says C left.
#include "AppContainer.h"
#include "DataStore.h"
#include "FamilyContainersTest.h"
#include "FamilySync.h"
#include "Person.h"
#include "SyncEngine.h"

#include <gtest/gtest.h>

namespace {

class FamilyRejoinTest : public FamilyContainersTest
{
protected:
    // A's family with C in it, then C removed by A and told so.
    void SetUp() override
    {
        FamilyContainersTest::SetUp();
        a = device();
        c = device();
        a->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小明"));
        c->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小红"));
        for (auto *each : {a.get(), c.get()})
            ASSERT_TRUE(succeeds(each->syncEngine().enable()));
        ASSERT_TRUE(succeeds(a->family().create(QStringLiteral("李家"), true, {})));
        ASSERT_TRUE(succeeds(a->family().sync()));
        ASSERT_TRUE(succeeds(invite(*a, *c, QString())));
        ASSERT_TRUE(succeeds(c->family().claimSelf(std::nullopt)));
        ASSERT_TRUE(succeeds(c->family().sync()));
        ASSERT_TRUE(succeeds(a->family().sync()));
        ASSERT_EQ(a->family().members().size(), 2);

        ASSERT_TRUE(succeeds(a->family().removeMember(*c->family().selfMemberUid())));
        ASSERT_TRUE(succeeds(c->family().sync()));
        personalRun(*c);
        ASSERT_FALSE(c->family().isEnabled());
        ASSERT_TRUE(c->family().removed());
    }

    static void personalRun(AppContainer &each) { QCoro::waitFor(each.syncEngine().syncNow()); }

    std::unique_ptr<AppContainer> a, c;
};

} // namespace

TEST_F(FamilyRejoinTest, ARemovedMemberInvitedAgainRejoins)
{
    FamilySync &familyA = a->family();
    FamilySync &familyC = c->family();
    ASSERT_TRUE(succeeds(invite(*a, *c, QString())));
    EXPECT_TRUE(familyC.isEnabled());
    EXPECT_FALSE(familyC.removed()) << "the new admission ends the old removal";
    EXPECT_EQ(familyC.mark(FamilySync::Mark::removed), std::nullopt);
    // Before C says who they are, the record still says C left: that was the earlier family.
    personalRun(*c);
    EXPECT_TRUE(familyC.isEnabled());

    // C's own record from before is still in the family, and C takes it again.
    const auto people = familyC.unclaimedPeople();
    ASSERT_EQ(people.size(), 1);
    ASSERT_TRUE(succeeds(familyC.claimSelf(people.first()->uid())));
    for (int round = 0; round < 2; ++round) {
        personalRun(*c);
        EXPECT_TRUE(succeeds(familyC.sync()));
        EXPECT_TRUE(succeeds(familyA.sync()));
    }
    EXPECT_TRUE(familyC.isEnabled());
    EXPECT_EQ(familyC.members().size(), 2);
    const QString again = familyC.selfMemberUid().value_or(QString());
    EXPECT_TRUE(std::any_of(familyA.members().begin(), familyA.members().end(),
                            [&](const auto &member) { return member->uid() == again; }));
    // C's device is C's new member's, here and at A (whose invitation waits for just that), not
    // the member C was before.
    EXPECT_EQ(c->familyEngine().memberOf(c->familyEngine().device()), again);
    EXPECT_EQ(a->familyEngine().memberOf(c->familyEngine().device()), again);
    for (const auto &device : familyA.devices()) {
        if (device->device() == c->familyEngine().device()) {
            EXPECT_EQ(device->memberUid(), again);
        }
    }

    // Once it names the new family, the record is what the user's devices go by again: a
    // second device of C's comes in through it, and when C leaves there, C leaves here too.
    auto c2 = device();
    ASSERT_TRUE(succeeds(pairPersonal(*c, *c2)));
    personalRun(*c);
    personalRun(*c2);
    ASSERT_TRUE(c2->family().isEnabled());
    ASSERT_TRUE(succeeds(c2->family().leave(true)));
    personalRun(*c2);
    personalRun(*c);
    EXPECT_FALSE(familyC.isEnabled());
}

// C's own record from before went into the family as "我", which every other member would
// read as themselves: claimed again by C, who now has a name, it takes that name everywhere.
TEST_F(FamilyRejoinTest, AnOwnRecordCalledMeTakesTheNameWhenClaimed)
{
    ASSERT_TRUE(succeeds(invite(*a, *c, QString())));
    auto people = c->family().unclaimedPeople();
    ASSERT_EQ(people.size(), 1);
    people.first()->setName(QStringLiteral("我"));
    ASSERT_TRUE(c->store().save());
    ASSERT_EQ(c->family().joinOffer()->person, QStringLiteral("小红"));

    ASSERT_TRUE(succeeds(c->family().claimSelf(people.first()->uid())));
    EXPECT_EQ(people.first()->name(), QStringLiteral("小红"));
    ASSERT_TRUE(succeeds(c->family().sync()));
    ASSERT_TRUE(succeeds(a->family().sync()));
    const auto onA = a->store().first<Person>(Person::q(Person::f_uid) == people.first()->uid());
    ASSERT_TRUE(onA);
    EXPECT_EQ(onA->name(), QStringLiteral("小红"));
}
