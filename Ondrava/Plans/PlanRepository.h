#pragma once

#include "Plan.h"
#include "PlanError.h"
#include "PlanKind.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataStore;
class PlanEntryRecord;
class PlanRecord;

// A write the store refused; what it changed has been taken back.
class PlanSaveFailed : public PlanError
{
public:
    PlanSaveFailed();
};

// The one place that reads plans out of the record store and records what happens to them.
// Main thread only; today is always the caller's.
class PlanRepository
{
public:
    // A plan as screens and tools see it: a kind and a summary, a kind and the reason the
    // summary cannot be computed, or neither (a kind this version does not know).
    struct Item
    {
        Plan plan;
        std::vector<PlanEntry> entries;
        const PlanKind *kind = nullptr;
        std::optional<PlanSummary> summary;
        std::optional<QString> error;
    };

    // A write that did not reach the store: what was inserted is taken back.
    static QString saveFailedText();

    PlanRepository(DataStore &store, std::function<void(const QString &planUid)> personRefChanged);

    DataStore &store() const { return m_store; }
    // Called by the writers of a plan's person link with the plan's uid.
    void personRefChanged(const QString &planUid) const;

    static std::vector<Item> makeItems(const QList<std::shared_ptr<PlanRecord>> &plans,
                                       const QList<std::shared_ptr<PlanEntryRecord>> &entries, const Day &today);
    // Entries in entry order: day, creation time in whole milliseconds, uid.
    static std::vector<PlanEntry> sortedEntries(QList<std::shared_ptr<PlanEntryRecord>> records);

    // Every plan, oldest first.
    std::vector<Item> items(const Day &today) const;
    // The same with their entries only, their summaries not worked out (a pass of the notices).
    std::vector<std::pair<Plan, std::vector<PlanEntry>>> plansWithEntries() const;
    std::optional<Item> item(qint64 planId, const Day &today) const;
    // Stores a new plan and gives its record number; on a refused save nothing of it stays
    // (throws PlanSaveFailed).
    qint64 create(const QString &kind, const QString &title, const QString &params, std::optional<qint64> personId,
                  bool logExpense);
    // Applies `change` to a stored plan and saves it with a new change time; on a refused save
    // the record is as it was before (throws PlanSaveFailed).
    void update(PlanRecord &record, const std::function<void(PlanRecord &)> &change);
    // The new entry's record number; throws PlanError.
    qint64 addEntry(qint64 planId, const PlanEntry &entry, const Day &today);
    // True when recorded, false when the period already counts as paid; throws PlanError.
    bool markPaid(qint64 planId, std::optional<int> period, const Day &today, std::optional<Day> date = std::nullopt,
                  std::optional<qint64> amount = std::nullopt);
    // Takes one entry back, reopening a plan it had finished; false when the store refused.
    bool undo(qint64 entryId, const Day &today);
    // Deletes the plan and its entries (expenses made from it stay); false when the store refused.
    bool remove(qint64 planId);

private:
    bool alreadyPaid(const Item &item, std::optional<int> period, const Day &today) const;

    DataStore &m_store;
    std::function<void(const QString &)> m_personRefChanged;
};
