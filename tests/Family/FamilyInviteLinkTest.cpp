// An invite link through two whole devices and the relay: the link lets no device in by
// itself; the inviter's owner check decides.
#include "AppContainer.h"
#include "RelayClient.h"
#include "AppRouter.h"
#include "DataStore.h"
#include "Eventually.h"
#include "FamilyContainersTest.h"
#include "FamilyInvite.h"
#include "FamilyRecords.h"
#include "FamilyScreens.h"
#include "FamilySync.h"
#include "FamilySyncScreenEngine.h"
#include "InviteFamilyModel.h"
#include "JoinFamilyModel.h"
#include "SyncEngine.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// One device's family screens over its real family engine.
struct Screens
{
    explicit Screens(AppContainer &device)
    {
        engine = std::make_unique<FamilySyncScreenEngine>(screenEngineOf(device));
        FamilyScreens::Deps config;
        config.engine = engine.get();
        config.sleep = [this](int ms) -> QCoro::Task<void> {
            if (ms == InviteFamilyModel::listenPauseMs)
                ++listenPauses;
            co_await QCoro::sleepFor(20ms);
        };
        config.markJustJoined = [](const QString &, const QString &) {};
        config.openClaim = [] {};
        config.authenticate = [this](const QString &, QObject *, std::function<void(bool)> done) {
            ++ownerChecks;
            done(ownerAllows);
        };
        config.router = &router;
        services = std::make_unique<FamilyScreens>(std::move(config));
    }

    AppRouter router;
    bool ownerAllows = false;
    int ownerChecks = 0;
    // An inviter pauses between listens once it has put its codes' channels on the relay. A
    // joiner tries a code a few pauses long before it counts as not shown, and the pauses here
    // are short: it scans once the inviter is that far, as a person who took a moment to.
    int listenPauses = 0;
    std::unique_ptr<FamilySyncScreenEngine> engine;
    std::unique_ptr<FamilyScreens> services;
};

// Whether a device holds anything of a family.
bool holdsFamilyData(AppContainer &device)
{
    DataStore &store = device.store();
    return device.family().isEnabled() || !store.all<FamilyMeta>().isEmpty() || !store.all<FamilyMember>().isEmpty();
}

class FamilyInviteLinkTest : public FamilyContainersTest
{
};

} // namespace

TEST_F(FamilyInviteLinkTest, ALinkJoinWaitsForTheOwnerAndARefusalKeepsTheDeviceOut)
{
    auto a = device();
    auto b = device();
    b->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小红"));
    ASSERT_TRUE(b->store().save());
    ASSERT_TRUE(succeeds(a->family().create(QStringLiteral("李家"), true, {})));
    ASSERT_TRUE(succeeds(a->family().sync()));

    Screens inviter(*a);
    InviteFamilyModel invite(inviter.services.get());
    invite.appeared();
    ASSERT_EQ(invite.state(), QStringLiteral("inviting"));
    const QString link = invite.qrLink();
    ASSERT_FALSE(link.isEmpty());
    EXPECT_FALSE(link.contains(FamilySync::encodeFamilyKey(a->familyEngine().keys()->secret)))
        << "the link carries no key of the family";

    // The device that scanned it asks and waits: it holds nothing of the family meanwhile.
    Screens joiner(*b);
    JoinFamilyModel join(joiner.services.get());
    join.appeared();
    ASSERT_EVENTUALLY(inviter.listenPauses > 0, 10000);
    join.handleText(link);
    ASSERT_TRUE(join.confirming());
    join.confirmJoin();
    ASSERT_EVENTUALLY(!join.entered().isEmpty(), 5000) << join.note().toString().toStdString();
    ASSERT_EVENTUALLY(invite.asking(), 5000);
    EXPECT_FALSE(holdsFamilyData(*b));

    // The owner check fails, then the owner says no: the device stays out.
    inviter.ownerAllows = false;
    invite.approve();
    EXPECT_EQ(inviter.ownerChecks, 1);
    EXPECT_TRUE(invite.asking());
    invite.cancelAsk();
    EXPECT_FALSE(invite.asking());
    QTest::qWait(300);
    EXPECT_FALSE(holdsFamilyData(*b));
    EXPECT_FALSE(join.busy());

    // A new scan of the link now shown; the owner allows it this time.
    const QString second = invite.qrLink();
    ASSERT_NE(second, link) << "the link that carried a request is replaced";
    const int pausesBefore = inviter.listenPauses;
    ASSERT_EVENTUALLY(inviter.listenPauses > pausesBefore, 10000);
    JoinFamilyModel again(joiner.services.get());
    again.appeared();
    again.handleText(second);
    again.confirmJoin();
    ASSERT_EVENTUALLY(invite.asking(), 5000);
    EXPECT_FALSE(holdsFamilyData(*b));
    inviter.ownerAllows = true;
    invite.approve();
    ASSERT_EVENTUALLY(b->family().isEnabled(), 10000) << again.note().toString().toStdString();
    EXPECT_EQ(b->familyEngine().keys()->circleId, a->familyEngine().keys()->circleId);
    EXPECT_EQ(b->family().name(), QStringLiteral("李家"));
    ASSERT_EVENTUALLY(!again.busy(), 5000);
    invite.disappeared();
    join.disappeared();
    again.disappeared();
    ASSERT_EVENTUALLY(!a->family().syncing() && !b->family().syncing(), 10000);
}
