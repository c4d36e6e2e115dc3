#pragma once

#include "LoanCalc.h"
#include "PlanKind.h"

// Money lent to or borrowed from a person: repaid in one sum by an agreed day (with simple
// interest), or in monthly instalments. Repayments pool and settle the debt from the front.
class IouKind final : public PlanKind
{
public:
    QString key() const override { return QStringLiteral("iou"); }
    JSONObject validate(const JSONObject &params, const Day &today) const override;
    std::vector<Occurrence> occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    PlanSummary summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    std::vector<PlanTrigger> triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;

    static bool isInstalment(const JSONObject &params);
    static bool lends(const JSONObject &params);
    static LoanCalc::Params calcParams(const JSONObject &params);
    static std::vector<Occurrence> schedule(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today);
    static PlanSummary::Iou instalmentSummary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today);
    static qint64 oneOffInterest(const JSONObject &params, const std::vector<PlanEntry> &entries, const Day &today);
    // Simple interest of a principal between two days, half away from zero; throws "金额过大".
    static qint64 interest(const Day &to, qint64 principal, const LoanCalc::PlatformDecimal &rate, const Day &from);
    static std::optional<Day> optionalDay(const JSONObject &params, const QString &key);

private:
    static PlanSummary::Iou oneOffSummary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today);
};
