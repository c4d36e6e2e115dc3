// Containers kept in step through the project's own relay on 127.0.0.1.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "DataStore.h"
#include "MainWindowShell.h"
#include "MeScreenModel.h"
#include "Note.h"
#include "OndravaApplication.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "RelayDevicesTest.h"

#include <QCoro/QCoroTask>

namespace {

class SyncWiringTest : public RelayDevicesTest
{
};

} // namespace

TEST_F(SyncWiringTest, TwoDevicesKeepNotesInStepAndARemovedOneSaysSo)
{
    auto a = device();
    auto b = device();
    SyncEngine &engineA = a->container().syncEngine();
    SyncEngine &engineB = b->container().syncEngine();
    EXPECT_FALSE(engineA.isEnabled());
    EXPECT_NE(engineA.device(), engineB.device());

    auto note = std::make_shared<Note>(Note::RebuildTag{});
    note->setId(1);
    note->setTitle(QStringLiteral("周末买菜"));
    a->container().store().context().insert(note);
    ASSERT_TRUE(a->container().store().save());
    ASSERT_TRUE(run(engineA.enable()));
    EXPECT_EQ(engineA.lastError(), QString());
    ASSERT_TRUE(engineA.admit(engineB.device(), *engineB.deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(run(engineB.join(*engineA.keys(), true, engineA.ownAnchor())));
    EXPECT_EQ(engineB.lastError(), QString());
    auto notes = b->container().store().context().fetch<Note>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first()->title(), QStringLiteral("周末买菜"));

    // An edit on the second device reaches the first through the refresh step.
    notes.first()->setTitle(QStringLiteral("周末买菜和水果"));
    ASSERT_TRUE(b->container().store().save());
    // The save's own debounced pass may hold the engine when the refresh asks, and then only
    // the next pass carries the edit: refresh both until it arrives.
    for (int round = 0; round < 10 && note->title() != QStringLiteral("周末买菜和水果"); ++round) {
        QCoro::waitFor(b->container().periodicRefresh());
        QCoro::waitFor(a->container().periodicRefresh());
    }
    EXPECT_EQ(note->title(), QStringLiteral("周末买菜和水果"));

    // A device that another one removed tells the user on the me tab, until dismissed.
    EXPECT_EQ(b->screens().meModel()->syncNotice(), QString());
    b->container().syncState().setLocal(QStringLiteral("roster.removedBy"), QStringLiteral("书房电脑"));
    engineB.refreshState();
    EXPECT_TRUE(b->screens().meModel()->syncNotice().contains(QStringLiteral("书房电脑"))) << b->screens().meModel()->syncNotice().toStdString();
    b->screens().meModel()->acknowledgeSyncRemoval();
    EXPECT_EQ(b->screens().meModel()->syncNotice(), QString());
    EXPECT_FALSE(b->container().syncState().local(QStringLiteral("roster.removedBy")).value);
}
