#pragma once

#include "Clock.h"
#include "ChatCard.h"
#include "PlanRepository.h"
#include "Tool.h"

#include <QList>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>

class Person;

// The assistant's six plan tools: calc_loan, list_plans, get_plan, save_plan,
// record_plan_entry and simulate_plan_change. Every answer is Chinese text.
ToolList planTools(PlanRepository &store, std::function<PersonMatch(const QString &)> findPerson,
                   const Clock &clock);

// A name, a real name or "#" + record number, matched exactly.
PersonMatch matchPerson(const QString &word, const QList<std::shared_ptr<Person>> &people);

namespace PlanTools {

// A ToolError stays, a PlanError keeps its message, anything else is "参数有误".
ToolError toolErrorOf(std::exception_ptr error);

// Readers of the model's arguments: none when absent, ToolError when unusable.
std::optional<bool> flag(const JSONObject &args, const QString &key);
std::optional<qint64> fen(const JSONObject &args, const QString &key);
std::optional<QString> rate(const JSONObject &args, const QString &key);
std::optional<Day> day(const JSONObject &args, const QString &key, const Day &today);
std::optional<qint64> integer(const JSONObject &args, const QString &key, qint64 min, qint64 max, const QString &label);
void months(const JSONObject &args, JSONObject &params);

JSONObject loanParams(const JSONObject &args, const Day &today);
JSONObject cardParams(const JSONObject &args);
JSONObject iouParams(const JSONObject &args, const Day &today);
std::pair<JSONObject, QSet<QString>> dropOnce(JSONObject params);
JSONObject newParams(const QString &kind, const JSONObject &args, const Day &today);
JSONObject changedParams(const QString &kind, const JSONObject &stored, const JSONObject &args, const Day &today);

QString planLine(const PlanRepository::Item &item);
chatcard::ChatCard planCard(const PlanRepository::Item &item);

} // namespace PlanTools
