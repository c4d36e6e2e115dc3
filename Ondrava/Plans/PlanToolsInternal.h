/*
 * Declares what the plan tools have in common: the dependencies handed to each tool body, the
 * readers for its arguments and the builders of its messages. Each body takes the dependencies and
 * the JSON arguments and returns its answer as text. The accepted plan kinds and entry types come
 * from one table, entryTypes().
 */
#pragma once

#include "Clock.h"
#include "PlanTools.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What the plan tools share between their files; not for use outside Plans/PlanTools*.cpp.
namespace PlanTools {

struct Deps
{
    // The tool bodies dereference this without testing for null, so set it before calling one and
    // keep the repository alive during the call.
    PlanRepository *store = nullptr;
    // May be left empty; savePlan then uses a default PersonMatch instead of calling it.
    std::function<PersonMatch(const QString &)> findPerson;
    const Clock *clock = &Clock::system();
    Day today() const { return clock->today(); }
};

QString textOf(const JSONObject &args, const QString &key);

const QHash<QString, QStringList> &entryTypes();

bool isKnownKind(const QString &kind);

QString unknownKindText(const QString &kind);

PlanRepository::Item findPlan(std::optional<qint64> id, const PlanRepository &store, const Day &today);

std::optional<qint64> planId(const JSONObject &args);

int checkedPeriod(qint64 period);

QString duplicateText(const PlanEntry &entry, int period);

QString periodRangeText(int period, int limit);

std::pair<QString, QString> prepayMode(const PlanRepository::Item &item, const JSONObject &args);

QString impactText(const PlanRepository::Item &item, const std::vector<PlanEntry> &entries, const PlanEntry &entry);

// The tool bodies, one file each.
QString calcLoan(const Deps &d, const JSONObject &args, ToolContext &context);
QString listPlans(const Deps &d, const JSONObject &args, ToolContext &);
QString getPlan(const Deps &d, const JSONObject &args, ToolContext &context);
QString savePlan(const Deps &d, const JSONObject &args, ToolContext &context);
QString recordEntry(const Deps &d, const JSONObject &args, ToolContext &context);
QString simulateChange(const Deps &d, const JSONObject &args, ToolContext &);

} // namespace PlanTools
