/*
 * Checks how StoredRegion turns the stored profile text into a Region and when it reads that text
 * again. One test puts single values through a new reader; the other follows a reader across
 * saves, where a note must leave its answer alone and a profile entry must change it and raise the
 * signal.
 */
#include "StoredRegion.h"

#include "DataStore.h"
#include "Note.h"
#include "ProfileEntry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// No value gives a store without the entry, while a null string gives an entry whose value is
// empty; the table below tests both.
std::unique_ptr<DataStore> storeWithRegion(const std::optional<QString> &stored)
{
    auto store = DataStore::inMemory();
    // Inserted directly because setProfile trims: " us\t" has to reach the reader with its white
    // space.
    if (stored) {
        // As another device's entry arrives: the value as it was written there.
        store->context().insert(std::make_shared<ProfileEntry>(QString::fromLatin1(StoredRegion::Key), *stored));
        // ASSERT_TRUE would not compile here, since it returns without a value from a function
        // that must return the store.
        EXPECT_TRUE(store->save());
    }
    return store;
}

} // namespace

TEST(StoredRegion, StoredChoiceMatchesExactlyAfterTrimmingSpacesAndTabs)
{
    // Asked of the machine at run time, so the expected fallback holds under whatever locale the
    // tests run.
    const Region system = Region::ofSystem();
    const struct
    {
        std::optional<QString> stored;
        Region expected;
    } cases[] = {
        {QStringLiteral(" us\t"), Region::us}, {QStringLiteral("other"), Region::other},
        {QStringLiteral("cn"), Region::cn},
        // Upper case, line breaks, no region, an empty choice or none: the locale decides.
        {QStringLiteral("US"), system}, {QStringLiteral("us\n"), system}, {QStringLiteral("mars"), system},
        {QString(), system}, {std::nullopt, system},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        auto store = storeWithRegion(c.stored);
        EXPECT_EQ(StoredRegion(*store).current(), c.expected);
    }
}

TEST(StoredRegion, KeptUntilAProfileEntryIsSavedAndOwnToItsStore)
{
    auto store = storeWithRegion(QStringLiteral("us"));
    auto other = storeWithRegion(QStringLiteral("cn"));
    StoredRegion region(*store);
    const StoredRegion otherRegion(*other);
    QSignalSpy changed(&region, &StoredRegion::changed);
    // Reads the region before any further save, so the later checks show whether an answer already
    // given is kept or renewed.
    EXPECT_EQ(region.current(), Region::us);
    EXPECT_EQ(otherRegion.current(), Region::cn);

    // Saves of other records keep what was read.
    const QDateTime now = QDateTime::currentDateTime();
    store->context().insert(std::make_shared<Note>(1, QStringLiteral("t"), QStringLiteral("c"), QString(), false, now, now));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(changed.count(), 0);

    store->setProfile(QString::fromLatin1(StoredRegion::Key), QStringLiteral("other"));
    ASSERT_TRUE(store->save());
    // One save of a profile entry gives exactly one signal; the other store's reader keeps its own
    // answer.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(region.current(), Region::other);
    EXPECT_EQ(otherRegion.current(), Region::cn);
}
