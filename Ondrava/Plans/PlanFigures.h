#pragma once

#include "PlanRepository.h"
#include "PlanTotals.h"

#include "Clock.h"

#include <QFuture>
#include <QObject>

#include <optional>
#include <vector>

class DataStore;

// Every plan with its summary for the clock's today, worked out once per change of the plans
// or of the day, on a worker over a reader of the store: the home, the finance and the
// repayments screens read these instead of working out each plan's schedule themselves.
class PlanFigures : public QObject
{
    Q_OBJECT

public:
    using Items = std::vector<PlanRepository::Item>;

    // Starts the first working out at once; saves of plans and their entries start the next.
    PlanFigures(DataStore &store, const Clock &clock, QObject *parent = nullptr);

    // The last worked-out plans, oldest first. Before the first working out has ended, waits
    // for it: a screen's first frame shows figures, never a blank that fills later.
    const Items &items();
    // The day the items were worked out for.
    Day day();
    bool isEmpty() { return items().empty(); }
    // The month's totals over the active plans whose summary could be computed.
    PlanTotals::Totals totals(const Day &today);
    // "本月待还 …" over them.
    QString monthLine(const Day &today, const QString &language);

signals:
    // New figures are in.
    void changed();

private:
    struct Reading
    {
        Day day;
        std::optional<Items> items; // none: the worker could not open the store
    };
    void start();
    // Takes the reading `generation` unless it was taken already; `announce`: emits changed.
    void take(int generation, Reading reading, bool announce);
    void waitForFirst();
    // A day passed since the figures were worked out: they are worked out again.
    void followDay();

    DataStore &m_store;
    const Clock &m_clock;
    Items m_items;
    Day m_day;
    // The day of the reading under way.
    Day m_readingDay;
    bool m_ready = false;
    bool m_reading = false;
    bool m_again = false;
    bool m_waiting = false;
    int m_started = 0;
    int m_taken = 0;
    QFuture<Reading> m_first;
};
