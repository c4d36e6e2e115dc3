#pragma once

#include "Day.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppSettings;
class DataStore;

// What the model is told about the user's records for one day. Texts are Chinese.
struct Snapshot
{
    QStringList profile;
    QStringList upcoming;
    std::optional<QString> finance;
    std::optional<QString> mood;
    QStringList goals;
    QStringList cards;
    QStringList people;
    QStringList plans;
    QStringList schedule;
    QStringList health;
};

// One repayment plan as computed for a day, as far as the digest reads it.
struct PlanDigestItem
{
    struct Schedule
    {
        std::optional<Day> nextDate;
        std::optional<qint64> nextAmount; // fen
    };
    struct Summary
    {
        enum class Kind { loan, card, iou };
        Kind kind = Kind::loan;
        // loan: the next period
        std::optional<Day> nextDate;
        std::optional<qint64> nextAmount;
        // card: the current bill; iou: the agreed day
        std::optional<Day> dueDate;
        std::optional<qint64> amount;
        bool paid = false;
        // iou
        bool lend = false;
        qint64 remaining = 0;
        std::optional<Schedule> schedule;
        // The plan described for the model, beginning with "#", the number and the title.
        QString description;
    };

    qint64 id = 0;
    QString title;
    QString status;
    std::optional<Summary> summary;
    std::optional<QString> error;
};

using RecalledMemory = std::pair<qint64, QString>;

// Who the assistant is and whom it serves.
struct Persona
{
    QString name;
    QString userName;
    QString personality;
    QString realName;

    QString render(const Snapshot &snapshot, const QList<RecalledMemory> &memories, const QDateTime &now,
                   bool canSearch, const QString &language) const;
};

// Builds the system prompt of every model request from the settings and the records.
// Main thread only; reads afresh on every call and keeps nothing.
class ContextLoader
{
public:
    using SelfIdFn = std::function<std::optional<qint64>()>;
    using ScheduleFn = std::function<QStringList(const Day &)>;
    using PlanItemsFn = std::function<QList<PlanDigestItem>(const Day &)>;

    ContextLoader(DataStore &store, AppSettings &settings, SelfIdFn selfId, ScheduleFn schedule);

    // The repayment plans computed for a day; none are known until the plan core provides them.
    PlanItemsFn planItems;

    QString systemPrompt(const QString &query) const;
    Persona persona() const;
    Snapshot snapshot(const Day &today) const;
    QList<RecalledMemory> recallMemories(const QString &query, int limit) const;
    static std::pair<QStringList, QStringList> planDigest(const QList<PlanDigestItem> &items, QStringList upcoming,
                                                          const Day &today);

private:
    DataStore &m_store;
    AppSettings &m_settings;
    SelfIdFn m_selfId;
    ScheduleFn m_schedule;
};

// Helpers of the snapshot that the home screen's texts will share once they land there.
namespace agentcontext {

// The ids of at most `limit` texts that share words with the query, best first.
struct TextMatchDoc
{
    qint64 id = 0;
    QString text;
    int importance = 1;
    QDateTime updatedAt;
};
QList<qint64> rankTextMatches(const QString &query, const QList<TextMatchDoc> &docs, const QDateTime &now, int limit);

// Money without currency sign: grouped, no decimals when whole ("3,280", "12.50").
QString amountText(double amount);

} // namespace agentcontext
