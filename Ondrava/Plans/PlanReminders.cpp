/*
 * Turns plans and their entries into dated, worded notifications, working on the passed values
 * alone. Snoozes are read from the entries; a trigger they cover is dropped, and a reminder that
 * comes back on the day a snooze ends can take a key of its own, so that it is not mistaken for
 * one already sent. For each key that survives, the due day and amount are looked up and put into
 * words. A plan that fails to compute is left out without stopping the rest.
 */
#include "PlanReminders.h"

#include "CardKind.h"
#include "IouKind.h"
#include "PlanTexts.h"

#include <QSet>

namespace PlanReminders {

namespace {

struct Snooze
{
    int period = 0;
    Day from;
    Day until;
};

std::vector<Snooze> snoozesOf(const std::vector<PlanEntry> &entries)
{
    std::vector<Snooze> out;
    for (const PlanEntry &entry : entries) {
        if (entry.type != QLatin1String("snooze") || !entry.period)
            continue;
        // A snooze without a readable end day is ignored, so it hides nothing.
        const auto until = parseDay(argString(entry.data, QStringLiteral("until")).value_or(QString()));
        if (!until)
            continue;
        out.push_back({*entry.period, entry.date, *until});
    }
    return out;
}

bool covered(const PlanTrigger &trigger, const std::vector<Snooze> &snoozes)
{
    for (const Snooze &s : snoozes) {
        // The end day itself is not covered: a snooze from the 3rd until the 6th hides triggers on
        // the 3rd, 4th and 5th and lets the 6th through.
        if (s.period == trigger.period && s.from <= trigger.date && trigger.date < s.until)
            return true;
    }
    return false;
}

// The due day and amount a notification quotes; today and none when they cannot be found.
std::pair<Day, std::optional<qint64>> quoted(const Plan &plan, const std::vector<PlanEntry> &entries, int period, const Day &today)
{
    if (plan.kind == QLatin1String("card")) {
        try {
            const Day due = CardKind::periodDates(plan.params, period).second;
            std::optional<qint64> amount;
            // Entries are expected oldest first, so the backward search meets the newest statement
            // of the period. If that one has no amount, none is quoted, even when an older one had
            // it.
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (it->type == QLatin1String("statement") && it->period == period) {
                    amount = it->amount;
                    break;
                }
            }
            return {due, amount};
        } catch (const std::exception &) {
            // Falls back to the general rule below.
        }
    }
    const PlanKind *kind = PlanKinds::find(plan.kind);
    if (!kind)
        return {today, std::nullopt};
    try {
        for (const Occurrence &o : kind->occurrences(plan, entries, today)) {
            if (o.period != period)
                continue;
            std::optional<qint64> amount = o.amount;
            // A partly repaid instalment quotes what is left: 100000 due with 40000 repaid gives
            // 60000.
            if (amount && plan.kind == QLatin1String("iou") && IouKind::isInstalment(plan.params))
                amount = *amount - o.paidAmount.value_or(0);
            return {o.date, amount};
        }
    } catch (const std::exception &) {
    }
    return {today, std::nullopt};
}

} // namespace

// The end day is part of the key, so snoozing the same period again to a later day gives a new
// key.
QString snoozeKey(const Plan &plan, int period, const Day &until)
{
    return QStringLiteral("plan:%1:%2:z").arg(plan.uid).arg(period) + planDayText(until);
}

std::vector<Due> planDues(const Plan &plan, const std::vector<PlanEntry> &entries, const PlanKind &kind, const Day &today,
                          const QString &language)
{
    const std::vector<Snooze> snoozes = snoozesOf(entries);
    std::vector<PlanTrigger> kept;
    for (const PlanTrigger &trigger : kind.triggers(plan, entries, today)) {
        if (!covered(trigger, snoozes))
            kept.push_back(trigger);
    }

    // A snooze ending today re-keys the catch-up trigger that was already due before it, so
    // the reminder fires again instead of counting as sent.
    std::optional<std::vector<PlanTrigger>> yesterday;
    for (PlanTrigger &trigger : kept) {
        for (const Snooze &s : snoozes) {
            if (s.period != trigger.period || s.until != today || trigger.date != today)
                continue;
            if (!yesterday)
                yesterday = kind.triggers(plan, entries, today.adding(-1));
            for (const PlanTrigger &before : *yesterday) {
                if (before.key == trigger.key) {
                    // A trigger dated the 11th when computed on the 11th, and the 12th when
                    // computed on the 12th, was already due and is re-keyed. One planned for the
                    // 12th all along keeps its key.
                    if (before.date < today)
                        trigger.key = snoozeKey(plan, s.period, s.until);
                    break;
                }
            }
            break;
        }
    }

    std::vector<PlanTrigger> expiries;
    const Day horizon = today.adding(60);
    // Plans the return of a snoozed reminder ahead of time: the kind is asked what it would
    // trigger on the end day, given the entries as they are now.
    for (const Snooze &s : snoozes) {
        if (s.until < today || s.until > horizon)
            continue;
        std::optional<PlanTrigger> found;
        for (const PlanTrigger &trigger : kind.triggers(plan, entries, s.until)) {
            if (trigger.period == s.period && trigger.date == s.until) {
                found = trigger;
                break;
            }
        }
        if (!found)
            continue;
        bool already = false;
        // A kept trigger for the same period and day already does the job; a second would notify
        // twice.
        for (const PlanTrigger &trigger : kept)
            already = already || (trigger.period == s.period && trigger.date == s.until);
        if (!already)
            expiries.push_back(PlanTrigger{snoozeKey(plan, s.period, s.until), s.until, found->stage, s.period});
    }
    kept.insert(kept.end(), expiries.begin(), expiries.end());

    std::vector<Due> out;
    QSet<QString> keys;
    for (const PlanTrigger &trigger : kept) {
        // Two snoozes of one period with the same end day produce the same key; the first is kept.
        if (keys.contains(trigger.key))
            continue;
        keys.insert(trigger.key);
        const auto [due, amount] = quoted(plan, entries, trigger.period, today);
        const auto [title, body] = planReminderText(plan, trigger, amount, due.month, due.day, language);
        out.push_back(Due{Trigger{trigger.key, trigger.date, title, body, QStringLiteral("plan"), plan.id},
                          planReminderPrompt(plan, title, language)});
    }
    return out;
}

std::vector<Due> dues(const std::vector<std::pair<Plan, std::vector<PlanEntry>>> &plans, const Day &today, const QString &language)
{
    std::vector<Due> out;
    for (const auto &[plan, entries] : plans) {
        if (plan.status != QLatin1String("active"))
            continue;
        const PlanKind *kind = PlanKinds::find(plan.kind);
        if (!kind)
            continue;
        try {
            const auto made = planDues(plan, entries, *kind, today, language);
            out.insert(out.end(), made.begin(), made.end());
        } catch (const std::exception &) {
            // A plan whose triggers cannot be computed gives no reminders; the others go on.
        }
    }
    return out;
}

} // namespace PlanReminders
