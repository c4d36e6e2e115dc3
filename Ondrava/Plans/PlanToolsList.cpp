/*
 * Answers with one line per plan, in the order the repository returns them, after filtering by
 * kind and by whether the plan is still active.
 */
#include "PlanToolsInternal.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "LoanKind.h"
#include "Money.h"
#include "PlanError.h"
#include "PlanForm.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "RecordNumbers.h"
#include "ToolText.h"

namespace PlanTools {

QString listPlans(const Deps &d, const JSONObject &args, ToolContext &)
{
    const auto kind = argString(args, QStringLiteral("kind"));
    if (kind && !isKnownKind(*kind))
        throw ToolError(QStringLiteral("kind 只能是 loan、card 或 iou"));
    // An absent flag counts as false, so closed plans show up only on request.
    const bool includeClosed = flag(args, QStringLiteral("includeClosed")).value_or(false);
    QStringList lines;
    for (const auto &item : d.store->items(d.today())) {
        if (kind && item.plan.kind != *kind)
            continue;
        if (!includeClosed && !item.plan.isActive())
            continue;
        lines << planLine(item);
    }
    // The same text answers both an empty repository and a filter that matched nothing.
    return lines.isEmpty() ? QStringLiteral("还没有还款计划。") : lines.join(u'\n');
}

} // namespace PlanTools
