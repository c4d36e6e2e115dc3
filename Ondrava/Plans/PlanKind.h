#pragma once

#include "Plan.h"

#include <QString>

#include <vector>

// What a kind of plan computes from its parameters, entries and the caller's today. Every
// operation throws PlanError when the parameters cannot be computed.
class PlanKind
{
public:
    virtual ~PlanKind() = default;
    virtual QString key() const = 0;
    virtual JSONObject validate(const JSONObject &params, const Day &today) const = 0;
    virtual std::vector<Occurrence> occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const = 0;
    virtual PlanSummary summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const = 0;
    virtual std::vector<PlanTrigger> triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const = 0;
};

namespace PlanKinds {
// Loan, card and personal loan, in this order.
const std::vector<const PlanKind *> &all();
// The kind whose key equals `key` exactly, or null.
const PlanKind *find(const QString &key);
} // namespace PlanKinds
