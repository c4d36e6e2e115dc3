// One month step of the calendar (70 grid days, the day items, holiday marks and labels) over
// 2,000 reminders (a third of them monthly or yearly), 1,000 people with solar and lunar
// birthdays and 1,000 documents: under 16 ms.
#include "AppLanguage.h"
#include "BenchMain.h"
#include "CalendarServices.h"
#include "CalendarToolModel.h"
#include "DataStore.h"
#include "Document.h"
#include "HolidayStore.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "Reminder.h"


#include <benchmark/benchmark.h>

namespace {

// Fills an in-memory store with an evenly spread, repeatable set of records around one fixed day,
// then times a calendar model stepping between two neighbouring months. The model reads through
// services that are handed the store, the holidays and a pinned today, so the run date does not
// move the records relative to the calendar. All filling happens before the timed loop.
const Day kToday{2026, 6, 15};

struct Fixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<HolidayStore> holidays = std::make_unique<HolidayStore>(HolidayDeps{});
    // Holds raw pointers to the two members above, so it is declared after them and destroyed
    // first.
    std::unique_ptr<CalendarServices> services;

    Fixture()
    {
        const QDateTime now = QDateTime::currentDateTime();
        static const char *const rules[] = {"NONE", "NONE", "NONE", "NONE", "MONTHLY", "YEARLY"};
        for (int i = 0; i < 2000; ++i) {
            // 37 shares no factor with 1400, so the offsets visit every day from -700 to 699 once
            // before repeating: -700, -663, -626 and so on.
            const Day date = kToday.adding(-700 + (i * 37) % 1400);
            store->context().insert(std::make_shared<Reminder>(nextRecordNumber<Reminder>(),
                                                               QStringLiteral("提醒 %1").arg(i), QString(),
                                                               date.dayNumber(), QString::fromLatin1(rules[i % 6]),
                                                               false, (i % 3) ? std::optional<int>(i % 1440) : std::nullopt,
                                                               now));
        }
        for (int i = 0; i < 1000; ++i) {
            // Days stop at 28 so that each exists in every month; i = 100 gives 5, 17 and 1990.
            store->context().insert(std::make_shared<Person>(
                nextRecordNumber<Person>(), QStringLiteral("朋友%1").arg(i), QString(), 1 + i % 12, 1 + i % 28,
                1950 + i % 60, QString(), QString(), now, QString(), QString(), QString(), QString(), i % 2 == 0,
                QString()));
        }
        for (int i = 0; i < 1000; ++i) {
            // One document per day, from 500 days before today to 499 after.
            store->context().insert(std::make_shared<Document>(
                nextRecordNumber<Document>(), QStringLiteral("passport"), QStringLiteral("护照"), QString(), QString(),
                std::nullopt, kToday.adding(-500 + i).dayNumber(), QString(), std::nullopt, now, now,
                std::optional<qint64>(1 + i % 1000)));
        }
        store->save();
        CalendarServices::Deps hooks;
        hooks.store = store.get();
        hooks.holidays = holidays.get();
        hooks.today = [] { return kToday; };
        services = std::make_unique<CalendarServices>(std::move(hooks));
    }
};

void BM_CalendarMonthStep(benchmark::State &state)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    Fixture fixture;
    CalendarToolModel model(fixture.services.get());
    int direction = 1;
    qsizetype items = 0;
    for (auto _ : state) {
        // Alternating the direction keeps the model on the same two months however many iterations
        // run, instead of walking out of the range that holds records.
        model.stepMonth(direction);
        direction = -direction;
        items = model.dayItems().size();
    }
    state.counters["days_with_items"] = double(items);
}
BENCHMARK(BM_CalendarMonthStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
