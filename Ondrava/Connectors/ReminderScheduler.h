#pragma once

#include "Clock.h"
#include "SelfPerson.h"
#include "AsyncLock.h"
#include "ReminderTriggers.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <variant>

class DataStore;
class Notifier;

// Turns the records into planned moments and keeps the local notifications in step: each
// pass withdraws the scheduler's pending notifications ("plan:") and schedules the current
// set again; a moment already passed gets an inbox item and, unless its notice was shown,
// a notice now.
class ReminderScheduler : public QObject
{
    Q_OBJECT

public:
    // A repayment plan's due notice with the prompt it opens.
    struct PlanNotice
    {
        Trigger trigger;
        QString prompt;
    };
    struct TimedTrigger
    {
        Trigger trigger;
        int minute = 540;
    };
    struct CatchUp
    {
        Trigger trigger;
        bool notify = true;
        bool operator==(const CatchUp &) const = default;
    };
    struct Schedule
    {
        Trigger trigger;
        QDateTime fireDate;
        bool operator==(const Schedule &) const = default;
    };
    using Step = std::variant<CatchUp, Schedule>;

    // At most this many notices are scheduled per pass, the earliest first.
    static constexpr int kScheduleCap = 56;

    // The plans' due notices for a day, read from `reader`. Called on a worker with a read-only
    // store of its own, in the pass's language.
    using PlanNotices = std::function<QList<PlanNotice>(DataStore &reader, const Day &today)>;

    // Without `planNotices` no plan has notices.
    ReminderScheduler(DataStore &store, Notifier &notifier, const SelfPerson &selfPerson, PlanNotices planNotices = {});

    // Runs one pass after the passes requested before it: what it reads of the store is read on a
    // worker, what it schedules and files is done here. A save made while it reads reaches the
    // pass that it calls (see followSaves).
    QCoro::Task<void> reschedule(QDateTime now);
    // From now on every save of the records that hold moments (reminders, goal steps, expiries,
    // birthdays, plan dues) is followed by a pass at the clock's now; the saves of one turn of the event
    // loop share it.
    void followSaves(const Clock &clock);
    // The model type names whose saves can change the planned moments.
    static const QSet<QString> &timedModels();

    static QList<Step> plan(QList<TimedTrigger> triggers, const QDateTime &now, const Day &today,
                            const QSet<QString> &delivered);
    static QHash<qint64, QString> documentLabels(const QList<DocInfo> &documents, const QString &language);
    static QString prompt(const Trigger &trigger, const QHash<qint64, QString> &labels,
                          const QHash<qint64, QString> &names);

private:
    // What a pass reads of the store, made on a worker.
    struct Gathered
    {
        QList<TimedTrigger> timed;
        QHash<QString, QString> planPrompts;
        QHash<qint64, QString> labels;
        QHash<qint64, QString> names;
        // The moments already passed whose inbox items the store held.
        QSet<QString> filed;
    };
    static Gathered gather(DataStore &store, const QDateTime &now, std::optional<qint64> selfId,
                           const QString &language,
                           const PlanNotices &planNotices);
    void apply(Gathered gathered, const QDateTime &now);
    // One pass with the lock taken; releases it (unless the scheduler went meanwhile).
    QCoro::Task<void> passLocked(QDateTime now);
    QCoro::Task<void> passAfterSaves();

    DataStore &m_store;
    Notifier &m_notifier;
    const SelfPerson &m_selfPerson;
    PlanNotices m_planNotices;
    AsyncLock m_lock;
    const Clock *m_clock = &Clock::system();
    bool m_passQueued = false;
};
