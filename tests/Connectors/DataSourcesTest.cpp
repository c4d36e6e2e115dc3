/*
 * Covers the calendar and health switches, the stored day of the last health import, and counting
 * and deleting health records by their source. Settings live in the app defaults and records in an
 * in-memory store; DataSources reads both, so the tests change either side and look at the result
 * through it.
 */
#include "DataSources.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "HealthRecord.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

namespace {

class DataSourcesTest : public OndravaTest
{
protected:
    // The note carries the record's source and is, with the time, what the tests vary. Ids count
    // up from 1, so no two records share one.
    void addHealth(const QString &note, const QDateTime &at)
    {
        store->context().insert(std::make_shared<HealthRecord>(++lastId, QStringLiteral("steps"), 1000, std::nullopt,
                                                               QStringLiteral("步"), note, at));
        ASSERT_TRUE(store->save());
    }
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    qint64 lastId = 0;
};

} // namespace

TEST_F(DataSourcesTest, SwitchesAndStoredHealthState)
{
    {
        // The inner block ends this object before the stored values are edited and read by new
        // ones.
        DataSources fresh(*store, appDefaults());
        EXPECT_FALSE(fresh.calendarRead());
        EXPECT_FALSE(fresh.healthImport());
        EXPECT_FALSE(fresh.lastHealthDay());
        // Reading an unset value must not write it.
        EXPECT_FALSE(appDefaults().contains(QStringLiteral("src.health.lastDay")));
        EXPECT_FALSE(appDefaults().contains(QStringLiteral("src.health.lastRun")));
        QSignalSpy changed(&fresh, &DataSources::calendarReadChanged);
        // Setting false over the default false stores the key but sends no signal; the signal
        // needs a real change.
        fresh.setCalendarRead(false);
        EXPECT_TRUE(appDefaults().contains(QStringLiteral("src.calendar")));
        EXPECT_EQ(changed.count(), 0);
        fresh.setCalendarRead(true);
        EXPECT_EQ(changed.count(), 1);
    }
    // The day is stored as a count from 1 January 1970: 20000 days lead to 4 October 2024.
    appDefaults().setValue(QStringLiteral("src.health.lastDay"), 20000);
    EXPECT_EQ(DataSources(*store, appDefaults()).lastHealthDay(), Day::make(2024, 10, 4));
    appDefaults().setValue(QStringLiteral("src.health.lastDay"), QStringLiteral("昨天"));
    DataSources again(*store, appDefaults());
    EXPECT_FALSE(again.lastHealthDay());
    // A stored value that is no number reads as no day, and its key is removed.
    EXPECT_FALSE(appDefaults().contains(QStringLiteral("src.health.lastDay")));
    EXPECT_TRUE(again.calendarRead());
}

TEST_F(DataSourcesTest, CountsImportedDaysAndRemovesBySource)
{
    DataSources sources(*store, appDefaults());
    EXPECT_EQ(sources.importedHealthDays(), 0);
    addHealth(QStringLiteral("apple_health"), QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
    addHealth(QStringLiteral("apple_health"), QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
    addHealth(QStringLiteral("health_connect"), QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
    addHealth(QString(), QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
    addHealth(QStringLiteral("Apple_health"), QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
    addHealth(QStringLiteral("apple_health "), QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    // Two distinct days: 1 March, and 2 March once although two sources recorded it. The empty
    // source, the capital letter and the trailing space do not count as imports.
    EXPECT_EQ(sources.importedHealthDays(), 2);

    deleteHealthRecords(QStringLiteral("apple_health"), *store);
    // Deletion matches the source exactly: two of six records go, and the similar spellings stay.
    EXPECT_EQ(store->all<HealthRecord>().size(), 4);
    // What is left to count is 2 March from the other source.
    EXPECT_EQ(sources.importedHealthDays(), 1);
    deleteHealthRecords(QStringLiteral("nothing"), *store);
    EXPECT_EQ(store->all<HealthRecord>().size(), 4);
}
