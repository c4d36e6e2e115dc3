#pragma once

#include "PlanKind.h"

#include <utility>

// A credit-card account followed bill by bill: a statement every month and a due day.
class CardKind final : public PlanKind
{
public:
    static constexpr int maxPeriods = 1000;

    QString key() const override { return QStringLiteral("card"); }
    JSONObject validate(const JSONObject &params, const Day &today) const override;
    std::vector<Occurrence> occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    PlanSummary summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;
    std::vector<PlanTrigger> triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const override;

    // The statement day and the due day of a period; throws.
    static std::pair<Day, Day> periodDates(const JSONObject &params, int period);
    // Off unless "autoDebit" is true or the text "true".
    static bool autoDebit(const JSONObject &params);
    // Year and month of "startMonth"; throws.
    static std::pair<int, int> startMonth(const JSONObject &params);
    static std::pair<int, int> defaultStartMonth(qint64 statementDay, std::optional<qint64> dueDay,
                                                 std::optional<qint64> dueAfter, const Day &today);
};
