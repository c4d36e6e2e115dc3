/*
 * Reads and writes plans and their entries, pairing a plan with a summary that its kind computes
 * anew when an item is read. markPaid picks the type and amount of a payment and hands it to
 * addEntry, which writes it and closes the plan once it is finished; undo removes an entry and can
 * open the plan again. Changes are made on live records in the store's context and then saved. If
 * the new data cannot be saved, addEntry, create and update take their changes back and throw,
 * while undo and remove answer false. Amounts are whole hundredths of a yuan.
 */
#include "PlanRepository.h"

#include "DataStore.h"
#include "ExpenseRecord.h"
#include "IouKind.h"
#include "PlanError.h"
#include "PlanRecord.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QHash>

#include <algorithm>

namespace {

// An invalid time counts as 0, so such an entry sorts ahead of those of the same day created after
// 1970.
qint64 wholeMilliseconds(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// No period, an unknown kind and a kind that throws all give none, just like a period the plan
// does not have.
std::optional<Occurrence> occurrenceOf(const PlanRepository::Item &item, std::optional<int> period, const Day &today)
{
    if (!period || !item.kind)
        return std::nullopt;
    try {
        for (const Occurrence &o : item.kind->occurrences(item.plan, item.entries, today)) {
            if (o.period == *period)
                return o;
        }
    } catch (const std::exception &) {
        // A kind that cannot expand the plan has no occurrence to offer.
    }
    return std::nullopt;
}

// A plan whose summary could not be computed counts as unfinished, so it is not closed on a guess.
bool isFinished(const std::optional<PlanRepository::Item> &item)
{
    return item && item->summary && item->summary->isFinished();
}

} // namespace

QString PlanRepository::saveFailedText()
{
    return QStringLiteral("保存失败：数据暂时无法写入，请稍后再试");
}

PlanSaveFailed::PlanSaveFailed() : PlanError(PlanRepository::saveFailedText())
{
}

PlanRepository::PlanRepository(DataStore &store, std::function<void(const QString &)> personRefChanged)
    : m_store(store), m_personRefChanged(std::move(personRefChanged))
{
}

void PlanRepository::personRefChanged(const QString &planUid) const
{
    if (m_personRefChanged)
        m_personRefChanged(planUid);
}

std::vector<PlanEntry> PlanRepository::sortedEntries(QList<std::shared_ptr<PlanEntryRecord>> records)
{
    std::vector<std::pair<qint64, std::shared_ptr<PlanEntryRecord>>> keyed;
    keyed.reserve(size_t(records.size()));
    for (auto &record : records)
        keyed.emplace_back(wholeMilliseconds(record->createdAt()), std::move(record));
    // Day first, then creation time, then uid, so that entries of one day do not depend on the
    // order the store returns them in. The search for the newest statement in PlanReminders needs
    // this oldest-first order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.second->date() != b.second->date())
            return a.second->date() < b.second->date();
        if (a.first != b.first)
            return a.first < b.first;
        return a.second->uid() < b.second->uid();
    });
    std::vector<PlanEntry> out;
    out.reserve(keyed.size());
    for (const auto &pair : keyed)
        out.push_back(PlanEntry::fromRecord(*pair.second));
    return out;
}

namespace {

// Groups the entries in one pass, so that listing the plans does not need a query for each.
QHash<qint64, QList<std::shared_ptr<PlanEntryRecord>>> entriesByPlan(const QList<std::shared_ptr<PlanEntryRecord>> &entries)
{
    QHash<qint64, QList<std::shared_ptr<PlanEntryRecord>>> byPlan;
    for (const auto &entry : entries)
        byPlan[entry->planId()].append(entry);
    return byPlan;
}

QList<std::shared_ptr<PlanRecord>> plansOldestFirst(DataStore &store)
{
    return store.all<PlanRecord>(std::nullopt, {PlanRecord::q(PlanRecord::f_createdAt).ascending(),
                                                PlanRecord::q(PlanRecord::f_id).ascending()});
}

} // namespace

std::vector<PlanRepository::Item> PlanRepository::makeItems(const QList<std::shared_ptr<PlanRecord>> &plans,
                                                            const QList<std::shared_ptr<PlanEntryRecord>> &entries,
                                                            const Day &today)
{
    const auto byPlan = entriesByPlan(entries);
    std::vector<Item> out;
    out.reserve(size_t(plans.size()));
    for (const auto &record : plans) {
        Item item;
        item.plan = Plan::fromRecord(*record);
        item.entries = sortedEntries(byPlan.value(record->id()));
        item.kind = PlanKinds::find(item.plan.kind);
        // A plan of unknown kind, or one its kind cannot compute, still gets an item, only without
        // a summary. One bad plan therefore does not cost the caller the whole list.
        if (item.kind) {
            try {
                item.summary = item.kind->summary(item.plan, item.entries, today);
            } catch (const PlanError &error) {
                item.error = error.message();
            } catch (const std::exception &error) {
                item.error = QString::fromUtf8(error.what());
            }
        }
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<PlanRepository::Item> PlanRepository::items(const Day &today) const
{
    return makeItems(plansOldestFirst(m_store), m_store.all<PlanEntryRecord>(), today);
}

std::vector<std::pair<Plan, std::vector<PlanEntry>>> PlanRepository::plansWithEntries() const
{
    const auto byPlan = entriesByPlan(m_store.all<PlanEntryRecord>());
    std::vector<std::pair<Plan, std::vector<PlanEntry>>> out;
    for (const auto &record : plansOldestFirst(m_store))
        out.emplace_back(Plan::fromRecord(*record), sortedEntries(byPlan.value(record->id())));
    return out;
}

std::optional<PlanRepository::Item> PlanRepository::item(qint64 planId, const Day &today) const
{
    const auto plan = m_store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == planId);
    if (!plan)
        return std::nullopt;
    const auto entries = m_store.all<PlanEntryRecord>(PlanEntryRecord::q(PlanEntryRecord::f_planId) == planId);
    return makeItems({plan}, entries, today).front();
}

// Writes the entry, and for some repayments an expense, then reads the plan back and closes it if
// it is now finished. Returns the id of the entry. A missing plan throws before anything is
// inserted.
qint64 PlanRepository::addEntry(qint64 planId, const PlanEntry &entry, const Day &today)
{
    const auto plan = m_store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == planId);
    if (!plan)
        throw PlanError(QStringLiteral("找不到这个计划"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 number = nextRecordNumber<PlanEntryRecord>();
    auto record = std::make_shared<PlanEntryRecord>(number, planId, entry.type, entry.period, entry.date, entry.amount,
                                                    JSON(entry.data).encodedString(), now);
    record->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
    QList<std::shared_ptr<PersistentRecord>> inserted{record};
    m_store.context().insert(record);

    // A personal loan with any direction but borrow, or with none, counts as lent: its repayment
    // is money coming in, so it is not logged as spending.
    const bool lent = plan->kind() == QLatin1String("iou")
        && argString(jsonObjectOfText(plan->params()), QStringLiteral("direction")) != QStringLiteral("borrow");
    const bool repayment = entry.type == QLatin1String("paid") || entry.type == QLatin1String("repay");
    // An amount of 12345 becomes an expense of 123.45.
    if (plan->logExpense() && repayment && entry.amount && *entry.amount > 0 && !lent) {
        // Yuan are defined as a decimal field of the expense record: converted at the last step.
        auto expense = std::make_shared<ExpenseRecord>(nextRecordNumber<ExpenseRecord>(), double(*entry.amount) / 100.0,
                                                       QStringLiteral("还款"), plan->title(), entry.date, now);
        expense->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
        m_store.context().insert(expense);
        inserted << expense;
    }
    // Both records share this save. If it fails they must leave the context again, or a later save
    // could write an entry the caller was told had failed.
    if (!m_store.save()) {
        for (const auto &each : inserted)
            m_store.context().remove(each);
        throw PlanSaveFailed();
    }

    // The item is read again here so that its summary takes in the new entry. A plan that is not
    // active keeps its status.
    if (plan->status() == QLatin1String("active") && isFinished(item(planId, today))) {
        const QDateTime updated = plan->updatedAt();
        plan->setStatus(QStringLiteral("closed"));
        plan->setUpdatedAt(QDateTime::currentDateTimeUtc());
        if (!m_store.save()) {
            // The entry stands; the plan stays open rather than half-closed.
            plan->setStatus(QStringLiteral("active"));
            plan->setUpdatedAt(updated);
        }
    }
    return number;
}

qint64 PlanRepository::create(const QString &kind, const QString &title, const QString &params,
                              std::optional<qint64> personId, bool logExpense)
{
    const qint64 number = nextRecordNumber<PlanRecord>();
    auto record = std::make_shared<PlanRecord>(number, kind, title, params, personId, logExpense);
    m_store.context().insert(record);
    if (!m_store.save()) {
        m_store.context().remove(record);
        throw PlanSaveFailed();
    }
    return number;
}

void PlanRepository::update(PlanRecord &record, const std::function<void(PlanRecord &)> &change)
{
    // A failed save is undone field by field from these copies, so each field a change may set
    // needs a copy here and a line in the restore below.
    const QString params = record.params();
    const QString title = record.title();
    const QString status = record.status();
    const bool logExpense = record.logExpense();
    const auto personId = record.personId();
    const auto remindTime = record.remindTime();
    const QString note = record.note();
    const QDateTime updated = record.updatedAt();
    change(record);
    record.setUpdatedAt(QDateTime::currentDateTimeUtc());
    if (!m_store.save()) {
        record.setParams(params);
        record.setTitle(title);
        record.setStatus(status);
        record.setLogExpense(logExpense);
        record.setPersonId(personId);
        record.setRemindTime(remindTime);
        record.setNote(note);
        record.setUpdatedAt(updated);
        throw PlanSaveFailed();
    }
}

// Keeps markPaid from recording a payment twice. A finished plan is paid for every period. An
// instalment is judged by its computed state, since a repay entry may cover just a part of it. A
// personal loan without instalments stays open until it is finished. Other kinds count as paid
// with a matching entry or a computed Paid state.
bool PlanRepository::alreadyPaid(const Item &item, std::optional<int> period, const Day &today) const
{
    if (item.summary && item.summary->isFinished())
        return true;
    if (item.plan.kind == QLatin1String("iou") && IouKind::isInstalment(item.plan.params)) {
        const auto o = occurrenceOf(item, period, today);
        return o && o->state == OccState::Paid;
    }
    if (item.plan.kind == QLatin1String("iou"))
        return false;
    for (const PlanEntry &entry : item.entries) {
        // Both sides are optional and two empty ones are equal, so an entry without a period
        // matches a call without one.
        if (entry.type == QLatin1String("paid") && entry.period == period)
            return true;
    }
    const auto o = occurrenceOf(item, period, today);
    return o && o->state == OccState::Paid;
}

bool PlanRepository::markPaid(qint64 planId, std::optional<int> period, const Day &today, std::optional<Day> date,
                              std::optional<qint64> amount)
{
    const auto current = item(planId, today);
    if (!current)
        throw PlanError(QStringLiteral("找不到这个计划"));
    if (alreadyPaid(*current, period, today))
        return false;
    const Day paidOn = date.value_or(today);
    const QString cannot = QStringLiteral("这笔借贷的参数有误，算不出要还的金额，没有记录");
    PlanEntry entry;
    entry.date = paidOn;
    if (current->plan.kind == QLatin1String("iou") && IouKind::isInstalment(current->plan.params)) {
        if (!amount) {
            const auto o = occurrenceOf(*current, period, today);
            if (!o || !o->amount)
                throw PlanError(cannot);
            // With no amount given, the rest of the instalment is taken: 50000 due and 20000
            // already repaid record 30000.
            amount = *o->amount - o->paidAmount.value_or(0);
        }
        if (*amount < 1)
            throw PlanError(cannot);
        entry.type = QStringLiteral("repay");
        entry.period = period.value_or(1);
        entry.amount = amount;
    } else if (current->plan.kind == QLatin1String("iou")) {
        std::optional<Item> onDay;
        // What remains is taken as of the payment day: a repayment entered on 10 May for 1 May
        // uses the summary computed for 1 May. If that day gives no summary, today's is used.
        if (date && *date != today)
            onDay = item(planId, *date);
        if (!onDay || !onDay->summary)
            onDay = current;
        if (!onDay->summary)
            throw PlanError(cannot);
        const auto *iou = std::get_if<PlanSummary::Iou>(&onDay->summary->value);
        if (!iou)
            throw PlanError(cannot);
        entry.type = QStringLiteral("repay");
        entry.period = period.value_or(1);
        entry.amount = iou->remaining;
    } else {
        entry.type = QStringLiteral("paid");
        entry.period = period;
        // Here the amount may stay empty: when it is neither given nor computed, the entry is
        // stored without one, and addEntry then logs no expense.
        if (!amount) {
            if (const auto o = occurrenceOf(*current, period, today))
                amount = o->amount;
        }
        entry.amount = amount;
    }
    // Whether the plan is finished is judged as of today, even when the payment has another date.
    addEntry(planId, entry, today);
    return true;
}

bool PlanRepository::undo(qint64 entryId, const Day &today)
{
    const auto entry = m_store.first<PlanEntryRecord>(PlanEntryRecord::q(PlanEntryRecord::f_id) == entryId);
    if (!entry)
        return true;
    const qint64 planId = entry->planId();
    // Has to be read before the removal, while the entry still counts.
    const bool finishedBefore = isFinished(item(planId, today));
    m_store.context().remove(entry);
    if (!m_store.save())
        return false;
    const auto plan = m_store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == planId);
    if (!plan)
        return true;
    const auto now = item(planId, today);
    const bool determinedNow = now && now->summary;
    // Reopens the plan just when this removal took it from finished to unfinished. One closed
    // while still unfinished stays closed, and so does one whose summary cannot be computed now.
    if (plan->status() == QLatin1String("closed") && finishedBefore && determinedNow && !now->summary->isFinished()) {
        plan->setStatus(QStringLiteral("active"));
        plan->setUpdatedAt(QDateTime::currentDateTimeUtc());
        return m_store.save();
    }
    return true;
}

bool PlanRepository::remove(qint64 planId)
{
    // The entries go in the same save as their plan, so that none are left pointing to a plan that
    // is gone.
    for (const auto &entry : m_store.all<PlanEntryRecord>(PlanEntryRecord::q(PlanEntryRecord::f_planId) == planId))
        m_store.context().remove(entry);
    if (const auto plan = m_store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == planId))
        m_store.context().remove(plan);
    return m_store.save();
}
