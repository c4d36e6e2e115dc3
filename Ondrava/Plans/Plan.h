#pragma once

#include "Day.h"
#include "JSON.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class PlanEntryRecord;
class PlanRecord;

// A repayment plan as read from its record: "loan", "card" or "iou" (any other kind is
// carried through unchanged) with its parameters parsed. Money is in fen.
struct Plan
{
    qint64 id = 0;
    QString uid;
    QString kind;
    QString title;
    JSONObject params;
    QString status = QStringLiteral("active");
    std::optional<qint64> personId;
    bool logExpense = false;

    bool isActive() const { return status == QLatin1String("active"); }
    // Parameters that are not a JSON object read as none.
    static Plan fromRecord(const PlanRecord &record);
    friend bool operator==(const Plan &, const Plan &) = default;
};

// One fact recorded against a plan: "paid", "repay", "statement", "prepay", "rate", "snooze".
struct PlanEntry
{
    QString type;
    Day date;
    std::optional<int> period;
    std::optional<qint64> amount; // fen
    JSONObject data;
    qint64 id = 0;  // assigned by the repository
    QString uid;    // assigned by the repository

    static PlanEntry fromRecord(const PlanEntryRecord &record);
    friend bool operator==(const PlanEntry &, const PlanEntry &) = default;
};

enum class OccState { Upcoming, Due, Paid, Overdue };

// The state of an unpaid period due on `date`.
OccState unpaidState(const Day &date, const Day &today);

// One period of a plan as its kind expands it.
struct Occurrence
{
    int period = 0;
    Day date;
    std::optional<qint64> amount;
    OccState state = OccState::Upcoming;
    std::optional<qint64> principal;
    std::optional<qint64> interest;
    std::optional<qint64> fee;
    std::optional<qint64> balance;
    std::optional<qint64> prepaid;
    std::optional<qint64> paidAmount;
    std::optional<Day> statementDate;
    std::optional<int> time;
    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

// Where a plan stands on a day, by kind.
struct PlanSummary
{
    struct Loan
    {
        int paidCount = 0;
        int count = 0;
        qint64 remainingPrincipal = 0;
        std::optional<int> nextPeriod;
        std::optional<Day> nextDate;
        std::optional<qint64> nextAmount;
        int overdueCount = 0;
        qint64 totalInterest = 0;
        qint64 remainingInterest = 0;
        friend bool operator==(const Loan &, const Loan &) = default;
    };
    struct Card
    {
        std::optional<int> currentPeriod;
        Day statementDate;
        Day dueDate;
        std::optional<qint64> amount;
        bool paid = false;
        bool isOverdue = false;
        friend bool operator==(const Card &, const Card &) = default;
    };
    struct Iou
    {
        bool lend = false; // the user lent the money
        qint64 repaid = 0;
        qint64 interest = 0;
        qint64 remaining = 0;
        std::optional<Day> dueDate;
        bool isOverdue = false;
        std::optional<Loan> schedule; // instalments, when agreed
        friend bool operator==(const Iou &, const Iou &) = default;
    };

    std::variant<Loan, Card, Iou> value;

    // A loan with nothing left to pay, a personal loan with nothing left; a card never.
    bool isFinished() const;
    friend bool operator==(const PlanSummary &, const PlanSummary &) = default;
};

// One notification moment of a plan; the key is "plan:" + uid + ":" + period + ":" + stage.
struct PlanTrigger
{
    QString key;
    Day date;
    QString stage;
    int period = 0;
    friend bool operator==(const PlanTrigger &, const PlanTrigger &) = default;
};

// A person reference resolved against the people records.
struct PersonMatch
{
    struct Candidate
    {
        qint64 id = 0;
        QString name;
        QString relation;
        friend bool operator==(const Candidate &, const Candidate &) = default;
    };
    struct One
    {
        qint64 id = 0;
        QString name;
        friend bool operator==(const One &, const One &) = default;
    };
    struct NotFound
    {
        friend bool operator==(const NotFound &, const NotFound &) = default;
    };
    std::variant<NotFound, One, std::vector<Candidate>> value;
    friend bool operator==(const PersonMatch &, const PersonMatch &) = default;
};

// "yyyy-MM-dd", tolerant of anything after the first ten characters.
std::optional<Day> parseDay(const QString &text);
// An integer parameter given as a number or as text ("1,000", " 7 ", "3.0").
std::optional<qint64> paramInt(const QString &key, const JSONObject &params);
// The periods of all "paid" entries that have one.
QSet<int> paidPeriods(const std::vector<PlanEntry> &entries);
// A catch-up trigger dated today for the latest stage reached, and every stage up to 60 days ahead.
std::vector<PlanTrigger> planTriggers(const QString &uid, int period, const std::vector<std::pair<QString, Day>> &stages,
                                      const Day &today);
// The same day one calendar month later, or that month's last day when it is shorter.
Day oneMonthLater(const Day &day);
// "2024-03-05"
QString planDayText(const Day &day);
// A JSON text of an object, or none.
JSONObject jsonObjectOfText(const QString &text);
