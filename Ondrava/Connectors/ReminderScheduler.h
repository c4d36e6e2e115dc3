#pragma once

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

    ReminderScheduler(DataStore &store, Notifier &notifier, const SelfPerson &selfPerson);

    // The plans' due notices for a day; none until the plans fill it.
    std::function<QList<PlanNotice>(const Day &today)> planNotices;

    // Runs one pass after the passes requested before it.
    QCoro::Task<void> reschedule(QDateTime now);
    // From now on every save of the records that hold moments (reminders, goal steps, expiries,
    // birthdays, plan dues) is followed by a pass at `now`; the saves of one turn of the event
    // loop share it.
    void followSaves(std::function<QDateTime()> now);
    // The model type names whose saves can change the planned moments.
    static const QSet<QString> &timedModels();

    static QList<Step> plan(QList<TimedTrigger> triggers, const QDateTime &now, const Day &today,
                            const QSet<QString> &delivered);
    static QHash<qint64, QString> documentLabels(const QList<DocInfo> &documents, const QString &language);
    static QString prompt(const Trigger &trigger, const QHash<qint64, QString> &labels,
                          const QHash<qint64, QString> &names);

private:
    void pass(const QDateTime &now);

    DataStore &m_store;
    Notifier &m_notifier;
    const SelfPerson &m_selfPerson;
    AsyncLock m_lock;
    std::function<QDateTime()> m_now;
    bool m_passQueued = false;
};
