// What the window hands the record screens: the sync bookkeeping of both circles and the
// address-book folder.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "ContactsConnector.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "RecordScreens.h"
#include "SyncState.h"
#include "InMemoryAppTest.h"

#include <gtest/gtest.h>

namespace {

// Works on the application object alone, built over an in-memory container with no window opened,
// so the tests examine the callbacks handed to the record screens rather than any screen.
class RecordScreensWiringTest : public InMemoryAppTest
{
protected:
    std::unique_ptr<OndravaApplication> app = std::make_unique<OndravaApplication>(inMemoryContainer(), nullptr);

    const RecordDeps &records() const
    {
        RecordScreens *screens = app->screens().recordScreens();
        EXPECT_NE(screens, nullptr);
        return screens->deps();
    }
};

} // namespace

TEST_F(RecordScreensWiringTest, ANewDocumentOwnerLeavesNoWaitingOwnerLinkInEitherCircle)
{
    AppContainer &container = app->container();
    for (SyncState *state : {&container.syncState(), &container.familyState()}) {
        // Three references go into each circle: the owner link and the image of d1, and the owner
        // link of d2. The last two are there to show a drop that takes too much.
        ASSERT_TRUE(state->setPendingRef(QStringLiteral("documents"), QStringLiteral("d1"), QStringLiteral("personUid"),
                                         QStringLiteral("p1")));
        ASSERT_TRUE(state->setPendingRef(QStringLiteral("documents"), QStringLiteral("d1"), QStringLiteral("imagePath"),
                                         QStringLiteral("sha256:aa")));
        ASSERT_TRUE(state->setPendingRef(QStringLiteral("documents"), QStringLiteral("d2"), QStringLiteral("personUid"),
                                         QStringLiteral("p2")));
    }
    ASSERT_TRUE(records().dropPendingOwnerLink);
    records().dropPendingOwnerLink(QStringLiteral("d1"));
    for (SyncState *state : {&container.syncState(), &container.familyState()}) {
        const auto refs = state->pendingRefs();
        ASSERT_TRUE(refs);
        // Of the three, d1's imagePath and d2's personUid remain. The loop below is needed as
        // well, since the count would also be 2 if the wrong reference had gone.
        EXPECT_EQ(refs->size(), 2);
        for (const SyncPendingRef &ref : *refs)
            EXPECT_FALSE(ref.uid == QLatin1String("d1") && ref.field == QLatin1String("personUid"));
    }
}

TEST_F(RecordScreensWiringTest, TheImportReadsTheContactsFolderOfTheConnector)
{
    ASSERT_TRUE(records().contactsFolder);
    // Both sides come from the same settings, so the comparison holds whichever folder those
    // settings give.
    EXPECT_EQ(records().contactsFolder(), ContactsConnector::folderIn(appDefaults()));
}
