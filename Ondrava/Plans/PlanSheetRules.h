#pragma once

#include "LoanCalc.h"
#include "PlanRepository.h"
#include "PlanRules.h"

#include <variant>

// The checks of the loan sheets that add a prepayment or a rate change, and their preview.
namespace PlanSheetRules {

struct Check
{
    enum class Kind { Blocked, BadPeriod, Duplicate, Ok, Incomplete, RateSettled, BadAmount, BadRate };
    Kind kind = Kind::Incomplete;
    PlanRules::PrepayBlock block = PlanRules::PrepayBlock::Settled; // Blocked
    int max = 0;                                                   // BadPeriod
    PlanEntry entry;                                               // Duplicate, Ok
    friend bool operator==(const Check &, const Check &) = default;
};
// What the sheet shows for a check; empty for Ok and Incomplete.
QString checkText(const Check &check);

struct Impact
{
    int periodsBefore = 0;
    int periodsAfter = 0;
    std::optional<qint64> paymentBefore;
    std::optional<qint64> paymentAfter;
    qint64 interestSaved = 0;
    friend bool operator==(const Impact &, const Impact &) = default;
};

std::variant<int, Check> period(const QString &text, const std::vector<PlanEntry> &entries, int count, const QString &type);
Check prepay(const QString &amount, const QString &after, LoanCalc::PrepayMode mode, const PlanRepository::Item &item,
             const PlanSummary::Loan &summary, const Day &today);
Check rate(const QString &rate, const QString &from, const PlanRepository::Item &item, const PlanSummary::Loan &summary,
           const Day &today);
// Throws the calculator's PlanError when the plan or the entry cannot be computed.
Impact impact(const PlanRepository::Item &item, const PlanEntry &entry);

} // namespace PlanSheetRules
