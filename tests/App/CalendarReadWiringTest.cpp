/*
 * Holds calendar reads at a gate and checks that the GUI thread keeps running meanwhile. The
 * fixture puts one meeting in the gated store, switches calendar reading on and starts a ticker
 * that counts event loop turns. Each test starts a read, waits for ticks, sees that no result has
 * come, then opens the gate and waits for the meeting to appear.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "CalendarServices.h"
#include "CalendarToolModel.h"
#include "ContextLoader.h"
#include "DataSources.h"
#include "Eventually.h"
#include "InMemoryAppTest.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "TestCalendarStore.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A calendar folder that takes as long as the test wants: every read waits for `release`.
class GatedCalendarStore : public TestCalendarStore
{
public:
    // Counts the read before waiting, so a test can tell that one has begun. The wait gives up the
    // mutex, which lets the other methods in, and ends after 20 seconds even if nobody opens the
    // gate. The entries are read after the lock is dropped.
    QList<CalendarEntry> events(const QDateTime &from, const QDateTime &to) const override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_reads;
            m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
        }
        return TestCalendarStore::events(from, to);
    }

    // The gate stays open from here on: reads that start later pass straight through, and calling
    // this twice does no harm.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    int reads() const
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    // Guards both the count and the gate flag, which the test and the reading threads share.
    // Mutable because the overridden read is const.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_reads = 0;
    bool m_open = false;
};

class CalendarReadWiringTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        // Added before the container exists, since the list is not covered by the mutex and must
        // not change once a worker may read it.
        calendars->entries << CalendarEntry{QStringLiteral("董事会"), today.localDate(9 * 60), today.localDate(10 * 60),
                                            false, {}, false};
        AppContainer::Deps environment;
        environment.calendars = calendars;
        container = inMemoryContainer(environment);
        ASSERT_TRUE(container);
        container->sources().setCalendarRead(true);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(5);
    }

    void TearDown() override
    {
        // Must come before the base teardown, as a held read would otherwise keep its thread until
        // the 20 seconds run out.
        calendars->release(); // a failed test leaves no worker waiting
        InMemoryAppTest::TearDown();
    }

    // The GUI thread keeps running while the folder is read.
    void expectTheEventLoopRuns()
    {
        // Starting at 3 ticks, for example, it waits for 8 and for a read to have begun. The gate
        // is still shut on return, so callers can check that nothing has arrived.
        const int before = ticks;
        ASSERT_EVENTUALLY(ticks >= before + 5 && calendars->reads() > 0);
    }

    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    std::shared_ptr<GatedCalendarStore> calendars = std::make_shared<GatedCalendarStore>();
    std::unique_ptr<AppContainer> container;
    QTimer ticker;
    int ticks = 0;
};

bool hasTitle(const QList<CalendarEvent> &items, const QString &title)
{
    return std::any_of(items.begin(), items.end(), [&](const CalendarEvent &item) { return item.title == title; });
}

} // namespace

TEST_F(CalendarReadWiringTest, TheCalendarScreenReadsOffTheGuiThreadAndFillsWhenTheReadEnds)
{
    OndravaApplication app(std::move(container), nullptr);
    // Declared after the application whose services it uses, so it is destroyed first.
    CalendarToolModel model(app.screens().calendarServices());
    // A fatal failure inside a helper ends only the helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(expectTheEventLoopRuns());
    EXPECT_TRUE(model.eventsLoading());
    EXPECT_FALSE(hasTitle(model.selectedItems(), QStringLiteral("董事会")));

    calendars->release();
    ASSERT_EVENTUALLY(hasTitle(model.selectedItems(), QStringLiteral("董事会")));
    EXPECT_FALSE(model.eventsLoading());
}

TEST_F(CalendarReadWiringTest, TheChatContextReadsTheCalendarsOffTheGuiThread)
{
    // Optional, so that a prompt not yet delivered differs from an empty one.
    std::optional<QString> prompt;
    // The ticker serves as the context object: the callback is tied to its lifetime.
    QCoro::connect(container->context().roundPrompt(QStringLiteral("今天")), &ticker,
                   [&](QString text) { prompt = std::move(text); });
    ASSERT_NO_FATAL_FAILURE(expectTheEventLoopRuns());
    EXPECT_FALSE(prompt);

    calendars->release();
    ASSERT_EVENTUALLY(prompt);
    EXPECT_TRUE(prompt->contains(QStringLiteral("董事会"))) << prompt->toStdString();
}
