#pragma once

#include "Day.h"
#include "JSON.h"
#include "Money.h"

#include <QString>

#include <optional>
#include <variant>

class PlanRecord;

// A repayment plan as its texts and card intents read it: the stored record with its
// parameters parsed. Money is in fen.
struct Plan
{
    qint64 id = 0;
    QString uid;
    QString kind;  // "loan", "card" or "iou"
    QString title;
    JSONObject params;
    QString status = QStringLiteral("active");
    std::optional<qint64> personId;
    bool logExpense = false;

    // Parameters that are not a JSON object read as none.
    static Plan fromRecord(const PlanRecord &record);
};

// Where a plan stands on a day, by kind. Computed by the plan kinds from the plan and its entries.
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
    };
    struct Card
    {
        std::optional<int> currentPeriod;
        Day statementDate;
        Day dueDate;
        std::optional<qint64> amount;
        bool paid = false;
        bool isOverdue = false;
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
    };

    std::variant<Loan, Card, Iou> value;
};

namespace PlanRepository {
// One plan with its summary as of a day; no summary when its parameters cannot be computed.
struct Item
{
    Plan plan;
    QString kind;
    std::optional<PlanSummary> summary;
    std::optional<QString> error; // why there is no summary
};
} // namespace PlanRepository

// "贷款" / "Loan"; an unknown kind as itself.
QString planKindLabel(const QString &kind, const QString &language);
// The one-paragraph Chinese description of a plan for the assistant and the cards.
QString describePlan(const Plan &plan, const PlanSummary &summary);
