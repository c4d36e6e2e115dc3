#pragma once

#include "LoanCalc.h"
#include "Plan.h"
#include "PlanForm.h"

#include <QSet>
#include <QString>

#include <optional>
#include <variant>

// The plan editor's forms: what the user typed, turned into the stored params of a plan or
// into one precise problem. Pure functions; today is passed in.
namespace PlanForm {

struct Loan
{
    QString amount;
    QString term;
    bool byYears = true;
    QString rate;
    LoanCalc::Method method = LoanCalc::Method::EqualPayment;
    Day firstDate;
    QString feeRate;
    bool autoDebit = true;

    static Loan fresh(const Day &today);
    static Loan fromParams(const JSONObject &params, const Day &today);
    friend bool operator==(const Loan &, const Loan &) = default;
};

struct Card
{
    QString statementDay;
    bool dueByDay = true;
    QString due;
    bool autoDebit = false;
    std::optional<Month> startMonth;

    static Card fromParams(const JSONObject &params);
    friend bool operator==(const Card &, const Card &) = default;
};

struct Iou
{
    bool lend = true;
    QString amount;
    Day startDate;
    std::optional<Day> dueDate;
    QString rate;
    bool installment = false;
    LoanCalc::Method method = LoanCalc::Method::EqualPayment;
    QString term;
    bool byYears = false;
    std::optional<Day> firstDate;

    static Iou fresh(const Day &today);
    static Iou fromParams(const JSONObject &params, const Day &today);
    Day effectiveFirstDate() const { return firstDate.value_or(oneMonthLater(startDate)); }
    friend bool operator==(const Iou &, const Iou &) = default;
};

using Form = std::variant<Loan, Card, Iou>;
QString kindKey(const Form &form);

enum class Problem { Amount, Term, Rate, FeeRate, StatementDay, DueDay, DueAfter, DueBeforeStart, StartMonthLocked, Invalid };
// What the editor shows for a problem, in the interface language.
QString problemText(Problem problem);

struct Outcome
{
    enum class Kind { Bad, Ok, Incomplete };
    Kind kind = Kind::Incomplete;
    Problem problem = Problem::Invalid;
    std::optional<QString> detail; // only for Invalid: the kind's refusal
    JSONObject params;             // Ok: ready to store

    static Outcome bad(Problem problem, std::optional<QString> detail = std::nullopt) { return {Kind::Bad, problem, std::move(detail), {}}; }
    static Outcome ok(JSONObject params) { return {Kind::Ok, Problem::Invalid, std::nullopt, std::move(params)}; }
    static Outcome incomplete() { return {}; }
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Fresh params with the keys to drop from the stored ones, or a final outcome.
using Partial = std::variant<std::pair<JSONObject, QSet<QString>>, Outcome>;
Partial checkLoan(const Loan &loan, const std::optional<JSONObject> &existing);
Partial checkCard(const Card &card, const std::optional<JSONObject> &existing, bool locked);
Partial checkIou(const Iou &iou);
Outcome check(const Form &form, const std::optional<JSONObject> &existing, const Day &today, bool locked);

} // namespace PlanForm
