#pragma once

#include "PlanRepository.h"

#include "Day.h"
#include "ReminderTriggers.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataStore;
class Document;
class Person;
class Reminder;

// One row of what comes up: a document expiring, a birthday, a reminder or an instalment.
struct Upcoming
{
    QString id;
    QString title;
    QString sub;
    qint64 days = 0;
    DocLevel level = DocLevel::soon;
    QString kind;
    qint64 refId = 0;
};

// The user's own birthday from the profile.
struct OwnBirthday
{
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    bool lunar = false;
};

struct UpcomingInput
{
    Day today;
    QList<std::shared_ptr<Document>> docs;
    QList<std::shared_ptr<Person>> people;
    QList<std::shared_ptr<Reminder>> reminders;
    std::optional<qint64> selfPersonId;
    std::optional<OwnBirthday> ownBirthday;
    // The rows of active repayment plans, made by the plans' own code.
    QList<Upcoming> planRows;
};

// The rows of active plans due at most 7 days ahead (overdue ones included), in item order.
QList<Upcoming> planUpcomingRows(const std::vector<PlanRepository::Item> &items, const Day &today, const QString &language);

// The ordered list of what comes up, soonest first; equal days keep the pass order.
QList<Upcoming> upcomingList(const UpcomingInput &input);
// The same list over the store's documents, people, open reminders and profile.
QList<Upcoming> upcomingList(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                             const std::function<QList<Upcoming>(const Day &)> &planRows);
// The first `shown` rows of that list and how many it has in all; of the documents, only those
// rows can name are read (a store of years holds thousands of expired papers).
struct UpcomingHead
{
    QList<Upcoming> rows;
    qsizetype total = 0;
};
UpcomingHead upcomingHead(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                          const std::function<QList<Upcoming>(const Day &)> &planRows, int shown);
// The trailing label of a row: "今天", "明天", "3 天后", "已过期 40 天", or the plan's due label.
QString upcomingDayLabel(const Upcoming &row);
// The birthday of the profile ("1990-03-05" or "--03-05"), when it has month and day.
std::optional<OwnBirthday> selfBirthday(const QHash<QString, QString> &profile);
