#pragma once

#include "LoanCalc.h"
#include "PlanKind.h"

// Bank loans repaid in monthly periods; the arithmetic is the calculator's.
class LoanKind final : public PlanKind
{
public:
    QString key() const override { return QStringLiteral("loan"); }
    JSONObject validate(const JSONObject &params, const Day &today) const override;
    std::vector<Occurrence> occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    PlanSummary summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    std::vector<PlanTrigger> triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;

    static LoanCalc::Params params(const JSONObject &params);
    // Reads "firstDate" and "method" (equal payment when absent) into `out`; throws when the
    // day is missing or the method unknown. Loans and instalment IOUs share them.
    static void readFirstDateAndMethod(const JSONObject &params, LoanCalc::Params &out);
    // A schedule row as an upcoming occurrence: its period, day, payment and split. Loans and
    // instalment IOUs share it; a loan adds its fee and prepayment.
    static Occurrence occurrence(const LoanCalc::Period &row);
    static std::vector<LoanCalc::Event> events(const std::vector<PlanEntry> &entries);
    // On unless "autoDebit" is false or the text "false".
    static bool autoDebit(const JSONObject &params);
    static PlanSummary::Loan summaryOf(const std::vector<Occurrence> &occurrences, qint64 principal);
};
