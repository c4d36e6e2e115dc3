/*
 * Runs the fill panel against a store opened from file and follows one showing from start to end.
 * Records are saved first, then the panel is shown, loads, picks up a later save, and is hidden.
 * Each list is compared with one worked out afresh from the same store.
 */
#include "AppLanguage.h"
#include "AppScreens.h"
#include "AutoFillController.h"
#include "AutoFillItemModel.h"
#include "DataStore.h"
#include "Document.h"
#include "InMemoryAppTest.h"
#include "OndravaApplication.h"
#include "Eventually.h"
#include "Person.h"
#include "SelfPerson.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class AutoFillWiringTest : public InMemoryAppTest
{
};

} // namespace

// Over the store file, as the application has it: the opening does not wait for the reader, the
// candidates it lists are those of the records, a save while it shows reaches the list, and they
// are let go of once it hid.
TEST_F(AutoFillWiringTest, TheFillPanelReadsItsCandidatesOffTheWindowAndLetsGoOfThemAfter)
{
    WarningCollector warnings;
    QString error;
    auto container = AppContainer::open(&error);
    ASSERT_TRUE(container) << error.toStdString();
    DataStore &records = container->store();
    const QDateTime now = QDateTime::currentDateTime();
    records.context().insert(std::make_shared<Person>(2, u"张丽"_s, u"妈妈"_s, std::nullopt, std::nullopt, std::nullopt,
                                                      u"13800001111"_s, QString(), now, QString(), QString(), QString(),
                                                      QString(), false, QString()));
    records.context().insert(std::make_shared<Document>(7, u"passport"_s, u"护照"_s, u"E12345678"_s, u"张丽"_s,
                                                        std::nullopt, std::nullopt, QString(), std::nullopt, now, now,
                                                        2));
    // Saved before the application takes the container, so both records are already in the store
    // when the panel first loads.
    ASSERT_TRUE(records.save());
    {
        OndravaApplication app(std::move(container), nullptr);
        DataStore &store = app.container().store();
        AutoFillController &fill = app.screens().autoFill();
        // Worked out anew on each call, so after the profile is saved it includes the phone number
        // without a second fixed list.
        const auto expected = [&] {
            const FillSource source = AutoFillController::loadSources(store, app.container().selfPerson().id());
            return FillSource::items(source.docs, source.people, source.profile, currentLanguage());
        };

        fill.show(false);
        // No event loop runs between showing and these checks, so a result from the reader cannot
        // have been delivered yet: the panel is up, loading and empty.
        EXPECT_TRUE(fill.isShown());
        EXPECT_TRUE(fill.loading());
        EXPECT_FALSE(fill.hasItems());
        ASSERT_EVENTUALLY(!fill.loading());
        EXPECT_EQ(fill.items(), expected());
        // The selected id carries the document's number, 7, and the field it would fill.
        EXPECT_EQ(fill.selection(), u"doc:7:number"_s);

        store.setProfile(u"phone"_s, u"13912345678"_s);
        ASSERT_TRUE(store.save());
        ASSERT_EVENTUALLY(fill.items() == expected());
        // Equality alone would also hold if both lists lacked the new entry, so its presence is
        // checked by itself.
        EXPECT_TRUE(std::any_of(fill.items().cbegin(), fill.items().cend(),
                                [](const FillItem &item) { return item.id == u"profile:phone"_s; }));
        // The reloaded list must not move the user's selection.
        EXPECT_EQ(fill.selection(), u"doc:7:number"_s);

        // Set before hiding, so that the release is due at once instead of after the usual delay.
        fill.setReleaseAfterHiddenMs(0);
        fill.hide();
        ASSERT_EVENTUALLY(!fill.hasItems());
        // The model behind the view has to be emptied as well as the controller's list.
        EXPECT_EQ(qobject_cast<AutoFillItemModel *>(fill.visibleModel())->rowCount(), 0);
    }
    EXPECT_TRUE(noWarnings(warnings));
}
