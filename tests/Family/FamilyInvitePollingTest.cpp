// The invitation screen over the real family engine: its own polling runs the family sync
// that brings in the member who joined on another device.
#include "RelayClient.h"
#include "AppDefaults.h"
#include "DataStore.h"
#include "Eventually.h"
#include "FamilyContainersTest.h"
#include "FamilyScreens.h"
#include "FamilySync.h"
#include "FamilySyncScreenEngine.h"
#include "InviteFamilyModel.h"
#include "SyncEngine.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class FamilyInvitePollingTest : public FamilyContainersTest
{
};

} // namespace

// Nobody but the screen syncs the inviting device: the new member arrives through the sync
// runs its polling starts, and the screen points the member out and closes.
TEST_F(FamilyInvitePollingTest, ThePollingSyncBringsTheNewMember)
{
    auto a = device();
    auto b = device();
    a->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小明"));
    b->store().setProfile(QStringLiteral("self_nickname"), QStringLiteral("小红"));
    ASSERT_TRUE(succeeds(a->family().create(QStringLiteral("李家"), true, {})));
    ASSERT_TRUE(succeeds(a->family().sync()));

    FamilySyncScreenEngine engine(screenEngineOf(*a));
    FamilyScreens::Deps config;
    config.engine = &engine;
    // The polling's pauses are short; the sync runs themselves are real.
    config.sleep = [](int) -> QCoro::Task<void> { co_await QCoro::sleepFor(20ms); };
    QStringList marks;
    config.markJustJoined = [&marks](const QString &list, const QString &key) { marks << list + u':' + key; };
    FamilyScreens services(std::move(config));
    InviteFamilyModel model(&services);
    int closes = 0;
    QObject::connect(&model, &InviteFamilyModel::closeRequested, [&] { ++closes; });
    model.appeared();
    ASSERT_EQ(model.state(), QStringLiteral("inviting"));
    int syncs = 0;
    QObject::connect(&a->family(), &FamilySync::syncingChanged, [&] { syncs += a->family().syncing() ? 1 : 0; });
    ASSERT_EVENTUALLY(syncs >= 1, 5000) << "the screen's polling runs family syncs";

    ASSERT_TRUE(succeeds(invite(*a, *b, QString())));
    ASSERT_TRUE(succeeds(b->family().claimSelf(std::nullopt)));
    ASSERT_TRUE(succeeds(b->family().sync()));
    const QString joiner = b->family().selfMemberUid().value_or(QString());
    ASSERT_FALSE(joiner.isEmpty());

    ASSERT_EVENTUALLY(model.state() == QStringLiteral("joined"), 10000);
    EXPECT_EQ(model.joinedUid(), joiner);
    EXPECT_EQ(model.joinedDetail(), QStringLiteral("『小红』已加入家庭『李家』"));
    ASSERT_EVENTUALLY(closes == 1, 5000);
    EXPECT_EQ(marks, QStringList{QStringLiteral("family-members:") + joiner});
    model.disappeared();
    // A run the polling started ends before the containers go.
    ASSERT_EVENTUALLY(!a->family().syncing(), 10000);
}
