#pragma once

#include "PlanRepository.h"

#include <QSet>
#include <QString>

#include <optional>

// Rules that the plan screens and tools must answer the same way.
namespace PlanRules {

enum class PrepayBlock { Settled, SinglePeriod, FeeMethod };

// Why a loan cannot take a prepayment, or none.
std::optional<PrepayBlock> prepayBlock(const PlanRepository::Item &item, const PlanSummary::Loan &summary);
// The highest period an entry may be recorded for, or none.
std::optional<int> periodLimit(const PlanRepository::Item &item, const PlanSummary &summary, const Day &today);
// Whether any entry is a payment or a statement.
bool hasRecords(const std::vector<PlanEntry> &entries);
// Stored params minus the dropped keys and those a fresh key replaces, overwritten by the fresh ones.
JSONObject merge(const QString &kind, const JSONObject &existing, const JSONObject &fresh, QSet<QString> drop);
// The first entry of a type for a period.
std::optional<PlanEntry> entry(const std::vector<PlanEntry> &entries, const QString &type, int period);

} // namespace PlanRules

// The day a snoozed plan reminder resumes: the later of tomorrow and the "yyyy-MM-dd" day given.
Day snoozeUntil(const std::optional<QString> &text, const Day &today);

// "还有 3 天", "逾期 2 天", "今天到期" in the given language.
QString dueLabel(qint64 days, const QString &language);
// What a plan shows instead of its figures when they cannot be computed.
QString planProblemText(const PlanRepository::Item &item);
