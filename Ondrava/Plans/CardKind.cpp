/*
 * Works out monthly card bills from a plan's parameters and combines them with the entries
 * recorded against it. Bills are not stored: periodDates derives the statement and due day of a
 * period from the start month, and occurrences, summary and triggers walk the periods from 1
 * upwards until the statements pass their own date limit. A bill counts as settled through a
 * "paid" entry or, with automatic debit, once its due day has passed. validate checks the input
 * and produces the normalised parameters, choosing a start month when none is given.
 */
#include "CardKind.h"

#include "PlanError.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

const QString kNoStatementDay = QStringLiteral("缺少账单日");
const QString kStatementRange = QStringLiteral("账单日应在 1 到 31 号之间");
const QString kDueRange = QStringLiteral("还款日应在 1 到 31 号之间");
const QString kDueAfterRange = QStringLiteral("账单日后天数应在 1 到 60 之间");
const QString kBadMonth = QStringLiteral("第 1 期账单月不合法");

// Fits a day number into its month, so day 31 gives 30 April and 28 or 29 February. The original
// number is passed in afresh for each month, so a short month does not shift the later ones.
Day clampedDay(qint64 year, int month, qint64 day)
{
    const int last = Day{year, month, 1}.daysInMonth();
    return Day{year, month, int(std::min<qint64>(day, last))};
}

// The bill of a statement month (index = year × 12 + month − 1).
std::pair<Day, Day> billOf(qint64 monthIndex, qint64 statementDay, std::optional<qint64> dueDay, std::optional<qint64> dueAfter)
{
    // Index 24300 is 2025 × 12 + 0, which reads back as January 2025.
    const Day statement = clampedDay(monthIndex / 12, int(monthIndex % 12) + 1, statementDay);
    if (dueAfter)
        return {statement, statement.adding(*dueAfter)};
    // A due day must follow its statement: statement 5 with due 25 falls in the same month,
    // statement 25 with due 10 in the next. Equal days also go to the next month. Without
    // dueAfter, dueDay must be set, since it is dereferenced unchecked.
    const qint64 dueIndex = statementDay < *dueDay ? monthIndex : monthIndex + 1;
    return {statement, clampedDay(dueIndex / 12, int(dueIndex % 12) + 1, *dueDay)};
}

// The last entry of a type per period.
QHash<int, const PlanEntry *> lastByPeriod(const std::vector<PlanEntry> &entries, const QString &type)
{
    // A later entry for the same period replaces the earlier one. The pointers refer into the
    // caller's vector, which must outlive the map and stay unchanged.
    QHash<int, const PlanEntry *> out;
    for (const PlanEntry &entry : entries) {
        if (entry.type == type && entry.period)
            out.insert(*entry.period, &entry);
    }
    return out;
}

} // namespace

std::pair<int, int> CardKind::startMonth(const JSONObject &params)
{
    const QString text = argString(params, QStringLiteral("startMonth")).value_or(QString());
    std::vector<qint64> numbers;
    // Pieces that are not numbers are dropped and exactly two must remain, so "2025-3" reads like
    // "2025-03" while a missing or empty text throws below.
    for (const QString &piece : text.split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        if (ok)
            numbers.push_back(n);
    }
    if (numbers.size() != 2 || numbers[1] < 1 || numbers[1] > 12 || numbers[0] < 1 || numbers[0] > 9999)
        throw PlanError(QStringLiteral("第 1 期账单月应是 yyyy-MM"));
    return {int(numbers[0]), int(numbers[1])};
}

std::pair<Day, Day> CardKind::periodDates(const JSONObject &params, int period)
{
    const auto statementDay = argInt(params, QStringLiteral("statementDay"));
    if (!statementDay)
        throw PlanError(kNoStatementDay);
    const auto [year, month] = startMonth(params);
    if (*statementDay < 1 || *statementDay > 31)
        throw PlanError(kStatementRange);
    if (period < 1 || period > maxPeriods)
        throw PlanError(QStringLiteral("期数超出范围"));
    const qint64 index = qint64(year) * 12 + (month - 1) + (period - 1);
    // 119999 is 9999 × 12 + 11, December 9999, the last month startMonth itself could name.
    if (index > 119999)
        throw PlanError(kBadMonth);
    // dueAfter takes precedence; when it is present, dueDay is not even read.
    const auto dueAfter = argInt(params, QStringLiteral("dueAfter"));
    if (dueAfter) {
        if (*dueAfter < 1 || *dueAfter > 60)
            throw PlanError(kDueAfterRange);
        return billOf(index, *statementDay, std::nullopt, dueAfter);
    }
    const auto dueDay = argInt(params, QStringLiteral("dueDay"));
    if (!dueDay)
        throw PlanError(QStringLiteral("缺少还款日"));
    if (*dueDay < 1 || *dueDay > 31)
        throw PlanError(kDueRange);
    return billOf(index, *statementDay, dueDay, std::nullopt);
}

bool CardKind::autoDebit(const JSONObject &params)
{
    const auto it = params.find(QStringLiteral("autoDebit"));
    if (it == params.end())
        return false;
    const JSON &value = it->second;
    return (value.isBool() && value.boolValue()) || (value.isString() && value.stringValue() == QLatin1String("true"));
}

std::vector<Occurrence> CardKind::occurrences(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    const auto statements = lastByPeriod(entries, QStringLiteral("statement"));
    const auto paid = lastByPeriod(entries, QStringLiteral("paid"));
    const bool automatic = autoDebit(plan.params);
    periodDates(plan.params, 1);
    std::vector<Occurrence> out;
    bool futureListed = false;
    for (int p = 1; p <= maxPeriods; ++p) {
        const auto [statement, due] = periodDates(plan.params, p);
        // One statement after today is listed and the second ends the loop. With statements on the
        // 5th from January and today 10 March, the list holds January to April.
        if (statement > today && futureListed)
            break;
        futureListed = futureListed || statement > today;
        Occurrence o;
        o.period = p;
        o.date = due;
        o.statementDate = statement;
        if (const PlanEntry *entry = statements.value(p))
            o.amount = entry->amount;
        if (const PlanEntry *entry = paid.value(p))
            o.paidAmount = entry->amount;
        // Automatic debit settles a bill only from the day after it is due; on the due day it is
        // still open.
        const bool settled = paid.contains(p) || (automatic && due < today);
        o.state = settled ? OccState::Paid : unpaidState(due, today);
        out.push_back(o);
    }
    return out;
}

PlanSummary CardKind::summary(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    const auto statements = lastByPeriod(entries, QStringLiteral("statement"));
    const QSet<int> paid = paidPeriods(entries);
    const bool automatic = autoDebit(plan.params);
    // Period p sits at index p − 1, because periods are added from 1 without gaps.
    std::vector<std::pair<Day, Day>> issued;
    for (int p = 1; p <= maxPeriods; ++p) {
        const auto dates = periodDates(plan.params, p);
        if (dates.first > today)
            break;
        issued.push_back(dates);
    }
    PlanSummary::Card card;
    // Before the first statement there is no current period, so only the dates of the first bill
    // are shown.
    if (issued.empty()) {
        const auto [statement, due] = periodDates(plan.params, 1);
        card.statementDate = statement;
        card.dueDate = due;
        return PlanSummary{card};
    }
    const auto settled = [&](int p) { return paid.contains(p) || (automatic && issued[size_t(p - 1)].second < today); };
    const Day cutoff = today.adding(-30);
    // The current bill is the oldest unsettled one due no more than 30 days ago. When none
    // qualifies, the newest issued bill stands, usually as a paid one. Older unsettled bills are
    // passed over so that they cannot hold the card on a long past month.
    int current = int(issued.size());
    for (int p = 1; p <= int(issued.size()); ++p) {
        if (!settled(p) && issued[size_t(p - 1)].second >= cutoff) {
            current = p;
            break;
        }
    }
    card.currentPeriod = current;
    card.statementDate = issued[size_t(current - 1)].first;
    card.dueDate = issued[size_t(current - 1)].second;
    if (const PlanEntry *entry = statements.value(current))
        card.amount = entry->amount;
    card.paid = settled(current);
    card.isOverdue = !card.paid && card.dueDate < today;
    return PlanSummary{card};
}

std::vector<PlanTrigger> CardKind::triggers(const Plan &plan, const std::vector<PlanEntry> &entries, const Day &today) const
{
    QSet<int> withStatement;
    for (const PlanEntry &entry : entries) {
        if (entry.type == QLatin1String("statement") && entry.period)
            withStatement.insert(*entry.period);
    }
    const QSet<int> paid = paidPeriods(entries);
    const bool automatic = autoDebit(plan.params);
    const Day horizon = today.adding(60);
    const Day cutoff = today.adding(-30);
    std::vector<PlanTrigger> out;
    for (int p = 1; p <= maxPeriods; ++p) {
        const auto [statement, due] = periodDates(plan.params, p);
        // Statement days rise with the period, so no later period can come back inside the
        // horizon. The due check below must skip instead of stop, because later bills are due
        // later.
        if (statement > horizon)
            break;
        if (due < cutoff)
            continue;
        if (paid.contains(p) || (automatic && due < today))
            continue;
        std::vector<std::pair<QString, Day>> stages;
        // A recorded statement makes its reminder pointless, but the due day reminders remain.
        if (!withStatement.contains(p))
            stages.emplace_back(QStringLiteral("stmt"), statement);
        stages.emplace_back(QStringLiteral("d3"), due.adding(-3));
        stages.emplace_back(QStringLiteral("d0"), due);
        // With automatic debit the bill counts as settled the day after it is due, so an overdue
        // stage would have nothing to report.
        if (!automatic)
            stages.emplace_back(QStringLiteral("over"), due.adding(1));
        // The stages are not in date order when the due day follows closely: statement on the 10th
        // and due on the 11th puts "d3" on the 8th, before "stmt". Stages on the same day keep the
        // order they were added in.
        std::stable_sort(stages.begin(), stages.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        const auto made = planTriggers(plan.uid, p, stages, today);
        out.insert(out.end(), made.begin(), made.end());
    }
    return out;
}

std::pair<int, int> CardKind::defaultStartMonth(qint64 statementDay, std::optional<qint64> dueDay,
                                                std::optional<qint64> dueAfter, const Day &today)
{
    // The search starts two months back because an older statement may still be open. For 20 March
    // 2025, statement day 31 and dueAfter 60, the January bill is due 1 April, so January is the
    // start.
    const qint64 first = today.year * 12 + (today.month - 1) - 2;
    for (qint64 index = first; index < first + 120; ++index) {
        // Indexes below 12 would mean year 0; the upper limit is December 9999.
        if (index < 12 || index > 119999)
            continue;
        const auto [statement, due] = billOf(index, statementDay, dueDay, dueAfter);
        if (due >= today)
            return {int(index / 12), int(index % 12) + 1};
    }
    throw PlanError(kBadMonth);
}

JSONObject CardKind::validate(const JSONObject &params, const Day &today) const
{
    const auto statementDay = argInt(params, QStringLiteral("statementDay"));
    if (!statementDay)
        throw PlanError(kNoStatementDay);
    if (*statementDay < 1 || *statementDay > 31)
        throw PlanError(kStatementRange);
    const auto dueDay = argInt(params, QStringLiteral("dueDay"));
    const auto dueAfter = argInt(params, QStringLiteral("dueAfter"));
    if (!dueDay && !dueAfter)
        throw PlanError(QStringLiteral("缺少还款日（每月几号，或账单日后几天）"));
    if (dueDay && (*dueDay < 1 || *dueDay > 31))
        throw PlanError(kDueRange);
    if (dueAfter && (*dueAfter < 1 || *dueAfter > 60))
        throw PlanError(kDueAfterRange);
    std::pair<int, int> start;
    if (argString(params, QStringLiteral("startMonth")))
        start = startMonth(params);
    else
        start = defaultStartMonth(*statementDay, dueAfter ? std::nullopt : dueDay, dueAfter, today);
    if (start.second < 1 || start.second > 12 || start.first < 1 || start.first > 9999)
        throw PlanError(kBadMonth);
    // Only the keys written here survive; anything else in the input is dropped. The start month
    // is padded, so "2025-3" is stored as "2025-03".
    JSONObject out;
    out[QStringLiteral("v")] = JSON::number(1);
    out[QStringLiteral("startMonth")] = JSON(QString::asprintf("%04d-%02d", start.first, start.second));
    out[QStringLiteral("statementDay")] = JSON::number(double(*statementDay));
    out[QStringLiteral("autoDebit")] = JSON::boolean(autoDebit(params));
    if (dueAfter)
        out[QStringLiteral("dueAfter")] = JSON::number(double(*dueAfter));
    else
        out[QStringLiteral("dueDay")] = JSON::number(double(*dueDay));
    if (const auto issuer = argString(params, QStringLiteral("issuer")))
        out[QStringLiteral("issuer")] = JSON(*issuer);
    return out;
}
