/*
 * Settles, from a plan's parameters, entries and computed summary, which periods and prepayments
 * may be recorded, how edited parameters combine with stored ones, and how due days and failures
 * are worded. The functions keep no state and leave the caller's objects unchanged. An empty
 * optional is an ordinary answer: no block, no known limit or no matching entry.
 */
#include "PlanRules.h"

#include "AppLanguage.h"
#include "LoanKind.h"
#include "PlanError.h"


namespace PlanRules {

std::optional<PrepayBlock> prepayBlock(const PlanRepository::Item &item, const PlanSummary::Loan &summary)
{
    // Tested first, so a one-period loan that is paid off reports Settled rather than
    // SinglePeriod.
    if (!summary.nextPeriod)
        return PrepayBlock::Settled;
    if (summary.count < 2)
        return PrepayBlock::SinglePeriod;
    // A PlanError from the parameters counts as no block; other exceptions pass to the caller.
    try {
        if (LoanKind::params(item.plan.params).method == LoanCalc::Method::EqualPrincipalFee)
            return PrepayBlock::FeeMethod;
    } catch (const PlanError &) {
    }
    return std::nullopt;
}

std::optional<int> periodLimit(const PlanRepository::Item &item, const PlanSummary &summary, const Day &today)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->count;
    // An IOU without a schedule is repaid as one period, number 1.
    if (const auto *iou = std::get_if<PlanSummary::Iou>(&summary.value))
        return iou->schedule ? iou->schedule->count : 1;
    std::optional<int> highest;
    if (!item.kind)
        return highest;
    try {
        for (const Occurrence &o : item.kind->occurrences(item.plan, item.entries, today)) {
            // Occurrences whose statement is still to come are left out. With periods 4, 5 and 6
            // stated yesterday, today and tomorrow, the limit is 5.
            if (!o.statementDate || *o.statementDate <= today)
                highest = std::max(highest.value_or(o.period), o.period);
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return highest;
}

bool hasRecords(const std::vector<PlanEntry> &entries)
{
    for (const PlanEntry &e : entries) {
        if (e.type == QLatin1String("paid") || e.type == QLatin1String("statement"))
            return true;
    }
    return false;
}

JSONObject merge(const QString &kind, const JSONObject &existing, const JSONObject &fresh, QSet<QString> drop)
{
    // A stored day belongs to the old first date, so a new firstDate without its own day removes
    // it.
    if (kind == QLatin1String("loan") && fresh.count(QStringLiteral("firstDate")) && !fresh.count(QStringLiteral("day")))
        drop.insert(QStringLiteral("day"));
    if (kind == QLatin1String("card")) {
        // The two due rules replace each other: a fresh dueDay removes a stored dueAfter, and the
        // reverse. Dropping touches stored keys only, so fresh values are still written below.
        if (fresh.count(QStringLiteral("dueDay")))
            drop.insert(QStringLiteral("dueAfter"));
        if (fresh.count(QStringLiteral("dueAfter")))
            drop.insert(QStringLiteral("dueDay"));
    }
    JSONObject out;
    for (const auto &[key, value] : existing) {
        if (!drop.contains(key))
            out[key] = value;
    }
    for (const auto &[key, value] : fresh)
        out[key] = value;
    return out;
}

std::optional<PlanEntry> entry(const std::vector<PlanEntry> &entries, const QString &type, int period)
{
    for (const PlanEntry &e : entries) {
        // An entry without a period never matches.
        if (e.type == type && e.period && *e.period == period)
            return e;
    }
    return std::nullopt;
}

} // namespace PlanRules

Day snoozeUntil(const std::optional<QString> &text, const Day &today)
{
    const Day tomorrow = today.adding(1);
    const auto day = text ? parseDay(*text) : std::nullopt;
    // Missing or unreadable text, today and past days all give tomorrow.
    return day && *day > tomorrow ? *day : tomorrow;
}

QString dueLabel(qint64 days, const QString &language)
{
    if (days > 0)
        return localizedCount(QStringLiteral("还有 %n 天"), days, language);
    // Negating the smallest qint64 would overflow, so the largest value stands in for it.
    if (days < 0)
        return localizedCount(QStringLiteral("逾期 %n 天"), days == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -days, language);
    return language == QLatin1String("en") ? localizedText(QStringLiteral("plan.due_today"), language)
                                           : localizedText(QStringLiteral("今天到期"), language);
}

QString planProblemText(const PlanRepository::Item &item)
{
    if (!item.error)
        return localizedText(QStringLiteral("需要更新 App 才能查看"));
    const QString text = localizedText(QStringLiteral("这些参数算不出来，检查一下数字"));
    const QString detail = item.error->trimmed();
    // The detail is added only when the app runs in Chinese.
    if (detail.isEmpty() || currentLanguage() != QLatin1String("zh"))
        return text;
    return text + QStringLiteral("（") + detail + QStringLiteral("）");
}
