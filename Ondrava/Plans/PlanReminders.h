#pragma once

#include "Plan.h"
#include "PlanKind.h"

#include <QString>

#include <utility>
#include <vector>

// The notifications of the active plans for one scheduling pass, after the user's snoozes.
namespace PlanReminders {

// A planned notification, in the scheduler's terms.
struct Trigger
{
    QString dedupeKey;
    Day date;
    QString title;
    QString body;
    QString kind;
    qint64 refId = 0;
    friend bool operator==(const Trigger &, const Trigger &) = default;
};

struct Due
{
    Trigger trigger;
    QString prompt;
    friend bool operator==(const Due &, const Due &) = default;
};

std::vector<Due> dues(const std::vector<std::pair<Plan, std::vector<PlanEntry>>> &plans, const Day &today, const QString &language);
// Throws when the kind cannot compute the plan's triggers.
std::vector<Due> planDues(const Plan &plan, const std::vector<PlanEntry> &entries, const PlanKind &kind, const Day &today,
                          const QString &language);
// "plan:" + uid + ":" + period + ":z" + until
QString snoozeKey(const Plan &plan, int period, const Day &until);

} // namespace PlanReminders
