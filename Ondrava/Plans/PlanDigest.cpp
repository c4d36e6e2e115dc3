/*
 * Flattens computed plans into the small structs the assistant's context reads. planDigestItems
 * loads the plan and entry records from the store, lets PlanRepository::makeItems compute them for
 * the day, and passes each result through digestItem, which copies out the fields that belong to
 * the summary's kind and leaves the others at their defaults.
 */
#include "PlanDigest.h"

#include "DataStore.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanTexts.h"

namespace {

PlanDigestItem digestItem(const PlanRepository::Item &item)
{
    PlanDigestItem out;
    out.id = item.plan.id;
    out.title = item.plan.title;
    out.status = item.plan.status;
    out.error = item.error;
    // Without a summary the item still goes out with its id, title, status and any error, so the
    // plan stays in the list.
    if (!item.summary)
        return out;
    PlanDigestItem::Summary summary;
    summary.description = describePlan(item.plan, *item.summary);
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
        summary.kind = PlanDigestItem::Summary::Kind::loan;
        summary.nextDate = loan->nextDate;
        summary.nextAmount = loan->nextAmount;
    } else if (const auto *card = std::get_if<PlanSummary::Card>(&item.summary->value)) {
        summary.kind = PlanDigestItem::Summary::Kind::card;
        summary.dueDate = card->dueDate;
        summary.amount = card->amount;
        summary.paid = card->paid;
    } else {
        // Iou is the one alternative left after the two tests above.
        const auto &iou = std::get<PlanSummary::Iou>(item.summary->value);
        summary.kind = PlanDigestItem::Summary::Kind::iou;
        summary.dueDate = iou.dueDate;
        summary.lend = iou.lend;
        summary.remaining = iou.remaining;
        if (iou.schedule)
            summary.schedule = PlanDigestItem::Schedule{iou.schedule->nextDate, iou.schedule->nextAmount};
    }
    out.summary = summary;
    return out;
}

} // namespace

QList<PlanDigestItem> planDigestItems(DataStore &store, const Day &today)
{
    QList<PlanDigestItem> out;
    for (const auto &item : PlanRepository::makeItems(store.all<PlanRecord>(), store.all<PlanEntryRecord>(), today))
        out << digestItem(item);
    return out;
}
