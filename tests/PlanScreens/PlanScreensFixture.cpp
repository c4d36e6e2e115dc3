/*
 * Gives the plan tests an in-memory store with the real repository, figures and navigator on top,
 * and offers shortcuts that write plans, entries and people directly. What the code under test
 * sends out is recorded in members: prompts in `asked`, routes in `opened`, steps back in `backs`
 * and link changes in `personRefs`. The parts point at one another, so they are built from the
 * store upwards.
 */
#include "PlanScreensFixture.h"

#include "Person.h"
#include "PlanRecord.h"
#include "RecordNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

void PlanScreensTest::SetUp()
{
    OndravaTest::SetUp();
    chinese = std::make_unique<LanguageOverride>(QStringLiteral("zh"));
    store = DataStore::inMemory();
    plans = std::make_unique<PlanRepository>(*store, [this](const QString &uid) { personRefs << uid; });
    figures = std::make_unique<PlanFigures>(*store, clock);
    NavigatorDeps environment;
    // A request without a prompt is recorded as an empty string, so it still counts.
    environment.ask = [this](std::optional<qint64>, std::optional<QString> prompt, bool) { asked << prompt.value_or(QString()); };
    navigator = std::make_unique<Navigator>(std::move(environment));
    QObject::connect(navigator.get(), &Navigator::goRequested, [this](const Route &route) { opened << route; });
    QObject::connect(navigator.get(), &Navigator::backRequested, [this] { ++backs; });
    PlanScreenServices::Deps hooks;
    // Plain pointers: the fixture keeps ownership and must outlive `services`.
    hooks.store = store.get();
    hooks.plans = plans.get();
    hooks.figures = figures.get();
    hooks.navigator = navigator.get();
    hooks.toasts = &toasts;
    hooks.clock = &clock;
    services = std::make_unique<PlanScreenServices>(std::move(hooks));
}

void PlanScreensTest::TearDown()
{
    // Reverse of the building order, so nothing is destroyed while a part that uses it remains.
    services.reset();
    navigator.reset();
    figures.reset();
    plans.reset();
    store.reset();
    chinese.reset();
    OndravaTest::TearDown();
}

qint64 PlanScreensTest::addPlan(const QString &kind, const QString &params, const QString &title,
                                std::optional<qint64> personId, const QString &status)
{
    auto record = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), kind, title, params, personId, false);
    record->setStatus(status);
    store->context().insert(record);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(store->save());
    return record->id();
}

qint64 PlanScreensTest::addEntry(qint64 planId, const QString &type, std::optional<int> period,
                                 std::optional<qint64> amount, const JSONObject &data)
{
    PlanEntry entry;
    entry.type = type;
    entry.date = today;
    entry.period = period;
    entry.amount = amount;
    entry.data = data;
    // Unlike a plan, an entry goes through the repository; its id is returned for later deletion.
    return plans->addEntry(planId, entry, today);
}

qint64 PlanScreensTest::addPerson(const QString &name, const QString &relation)
{
    auto person = std::make_shared<Person>(nextRecordNumber<Person>(), name, relation, std::nullopt, std::nullopt,
                                           std::nullopt, QString(), QString(), QDateTime::currentDateTimeUtc(), QString(),
                                           QString(), QString(), QString(), false, QString());
    store->context().insert(person);
    EXPECT_TRUE(store->save());
    return person->id();
}

// Keeps the event loop running while it waits, so timers that end a busy time can fire; a plain
// sleep would hold them back.
void PlanScreensTest::wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
