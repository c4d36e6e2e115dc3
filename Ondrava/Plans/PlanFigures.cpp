#include "PlanFigures.h"

#include "DataStore.h"
#include "PlanRecord.h"

PlanFigures::PlanFigures(DataStore &store, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock)
{
    m_store.onSavesOf(DataStore::modelNames<PlanRecord, PlanEntryRecord>(), this, [this] {
        if (m_reading)
            m_again = true;
        else
            start();
    });
    start();
}

void PlanFigures::start()
{
    m_reading = true;
    m_again = false;
    const int generation = ++m_started;
    const Day day = m_clock.today();
    m_readingDay = day;
    QFuture<Reading> future = m_store.readOffThread([day](DataStore &reader) {
        return Reading{day, PlanRepository(reader, {}).items(day)};
    });
    if (!m_ready)
        m_first = future;
    // A store in memory answers at once.
    if (future.isFinished()) {
        take(generation, future.result(), true);
        return;
    }
    // Run inside waitForFirst when the wait ran the reading here: that caller reads the figures
    // itself once the wait is over.
    future.then(this, [this, generation](Reading reading) { take(generation, std::move(reading), !m_waiting); });
}

void PlanFigures::take(int generation, Reading reading, bool announce)
{
    if (generation <= m_taken)
        return;
    m_taken = generation;
    m_first = {};
    m_reading = false;
    // A worker that could not open the file (an empty answer) leaves the reading to this thread.
    m_day = reading.items ? reading.day : m_readingDay;
    m_items = reading.items ? std::move(*reading.items) : PlanRepository(m_store, {}).items(m_day);
    m_ready = true;
    if (m_again)
        start();
    if (announce)
        emit changed();
}

void PlanFigures::waitForFirst()
{
    if (m_ready)
        return;
    // Waited on through a copy: a pool that has not begun the reading runs it in this wait, and
    // its continuation, run here at once, takes it and lets go of m_first before the wait ends.
    QFuture<Reading> first = m_first;
    m_waiting = true;
    first.waitForFinished();
    m_waiting = false;
    if (!m_ready)
        take(m_started, first.result(), false);
}

void PlanFigures::followDay()
{
    if (m_reading || m_clock.today() == m_day)
        return;
    // Not from inside a screen's read: the next turn starts it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_reading && !(m_clock.today() == m_day))
                start();
        },
        Qt::QueuedConnection);
}

const PlanFigures::Items &PlanFigures::items()
{
    waitForFirst();
    followDay();
    return m_items;
}

Day PlanFigures::day()
{
    waitForFirst();
    return m_day;
}

PlanTotals::Totals PlanFigures::totals(const Day &today)
{
    std::vector<std::pair<Plan, PlanSummary>> pairs;
    for (const PlanRepository::Item &item : items()) {
        if (item.plan.isActive() && item.summary)
            pairs.emplace_back(item.plan, *item.summary);
    }
    return PlanTotals::compute(pairs, today);
}

QString PlanFigures::monthLine(const Day &today, const QString &language)
{
    return monthSummaryLine(totals(today), language);
}
