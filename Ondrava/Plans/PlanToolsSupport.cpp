/*
 * Holds the helpers that the tool bodies share. The argument readers turn missing values into
 * empty results or a ToolError, and the text builders keep the wording the same across tools.
 * prepayMode settles how a prepayment is applied, and impactText computes the loan schedule twice
 * to describe the effect of one more entry. None of them writes to the repository.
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

// Folds a missing value into an empty string, for callers that treat both alike.
QString textOf(const JSONObject &args, const QString &key)
{
    return argString(args, key).value_or(QString());
}

// The keys are the kinds isKnownKind() accepts, and each list holds the entry types recordEntry
// allows for that kind. The list order is also the order shown in its error message.
const QHash<QString, QStringList> &entryTypes()
{
    static const QHash<QString, QStringList> types{{QStringLiteral("loan"), {"paid", "prepay", "rate"}},
                                                   {QStringLiteral("card"), {"paid", "statement"}},
                                                   {QStringLiteral("iou"), {"paid", "repay"}}};
    return types;
}

bool isKnownKind(const QString &kind)
{
    return entryTypes().contains(kind);
}

QString unknownKindText(const QString &kind)
{
    return QStringLiteral("未知的计划种类：") + kind + QStringLiteral("，只能是 loan、card 或 iou");
}

// Returns a plan or throws, so callers need not test the result and may dereference their id
// afterwards.
PlanRepository::Item findPlan(std::optional<qint64> id, const PlanRepository &store, const Day &today)
{
    if (!id)
        throw ToolError(QStringLiteral("缺少计划编号 id"));
    auto item = store.item(*id, today);
    if (!item)
        throw ToolError(QStringLiteral("找不到计划 #%1").arg(*id));
    return std::move(*item);
}

std::optional<qint64> planId(const JSONObject &args)
{
    return integer(args, QStringLiteral("id"), 1, 999999999999, QStringLiteral("计划编号 id"));
}

// Narrows without a test of its own, so pass only values already read with the 1 to 2000 bounds.
int checkedPeriod(qint64 period)
{
    return int(period); // within 1 to 2000 by the reader
}

// Anything other than a prepayment is worded as a rate change, so call it for those two types
// only.
QString duplicateText(const PlanEntry &entry, int period)
{
    const QString what = entry.type == QLatin1String("prepay")
        ? QStringLiteral("提前还款 ") + formatFen(entry.amount.value_or(0))
        : QStringLiteral("利率调整 ") + textOf(entry.data, QStringLiteral("rate")) + QStringLiteral("%");
    return QStringLiteral("第%1期已有").arg(period) + what + QStringLiteral("，要改请先删除那条记录（用户在还款页里删）");
}

QString periodRangeText(int period, int limit)
{
    return QStringLiteral("第 %1 期不存在：这个计划现在可记的是第 1 到 %2 期").arg(period).arg(limit);
}

// Returns the mode to apply and a note for the reply, which is empty unless a given mode was
// ignored. The fee method is refused before the mode is read, so it fails with or without one.
std::pair<QString, QString> prepayMode(const PlanRepository::Item &item, const JSONObject &args)
{
    const LoanCalc::Params params = LoanKind::params(item.plan.params);
    if (params.method == LoanCalc::Method::EqualPrincipalFee)
        throw ToolError(QStringLiteral("等本等费（信用卡分期）不支持提前还款"));
    const auto mode = argString(args, QStringLiteral("mode"));
    if (!mode)
        return {QStringLiteral("reduce"), QString()};
    if (*mode != QLatin1String("shorten") && *mode != QLatin1String("reduce"))
        throw ToolError(QStringLiteral("mode 只能是 shorten（缩短期限）或 reduce（减少月供）"));
    // Comes after the spelling check, so an unknown mode is an error for interest-only loans as
    // well.
    if (params.method == LoanCalc::Method::InterestOnly)
        return {QStringLiteral("reduce"), QStringLiteral("（先息后本不区分缩短期限与减少月供，mode 已忽略）")};
    return {*mode, QString()};
}

// Compares the remaining instalments, the next payment and the remaining interest before and after
// the entry. The entry must carry a period and must not be in entries yet, or it would count on
// both sides.
QString impactText(const PlanRepository::Item &item, const std::vector<PlanEntry> &entries, const PlanEntry &entry)
{
    const LoanCalc::Params params = LoanKind::params(item.plan.params);
    const auto before = LoanCalc::compute(params, LoanKind::events(entries));
    std::vector<PlanEntry> withEntry = entries;
    withEntry.push_back(entry);
    const auto after = LoanCalc::compute(params, LoanKind::events(withEntry));
    if (!entry.period)
        throw PlanError(QStringLiteral("缺少期数"));
    const int p = *entry.period;
    const bool prepay = entry.type == QLatin1String("prepay");
    const auto rows = [&](const LoanCalc::Result &result) {
        std::vector<LoanCalc::Period> out;
        for (const auto &row : result.periods) {
            // A prepayment leaves its own period alone, while a rate change includes it. For 12
            // periods and p = 3, a prepayment compares periods 4 to 12, which is 9 rows, and a
            // rate change 3 to 12, which is 10. If a prepayment shortens the loan to 10 periods,
            // the text reads 9 → 7.
            if (prepay ? row.period > p : row.period >= p)
                out.push_back(row);
        }
        return out;
    };
    const auto rowsBefore = rows(before);
    const auto rowsAfter = rows(after);
    const auto interestOf = [](const std::vector<LoanCalc::Period> &list) {
        qint64 sum = 0;
        for (const auto &row : list)
            sum += row.interest; // within the schedule's checked total
        return sum;
    };
    const auto firstPayment = [](const std::vector<LoanCalc::Period> &list) {
        // The list is empty when no period remains after the change, and front() must not be
        // called then.
        return list.empty() ? QStringLiteral("无") : formatFen(list.front().payment);
    };
    const qint64 interestBefore = interestOf(rowsBefore);
    const qint64 interestAfter = interestOf(rowsAfter);
    return QStringLiteral("剩余期数 %1 → %2；下一期 ").arg(rowsBefore.size()).arg(rowsAfter.size()) + firstPayment(rowsBefore)
        + QStringLiteral(" → ") + firstPayment(rowsAfter) + QStringLiteral("；剩余利息 ") + formatFen(interestBefore)
        + QStringLiteral(" → ") + formatFen(interestAfter) + QStringLiteral("，")
        + (interestAfter > interestBefore ? QStringLiteral("多付利息 ") + formatFen(interestAfter - interestBefore)
                                          : QStringLiteral("省下利息 ") + formatFen(interestBefore - interestAfter))
        + QStringLiteral("。");
}

} // namespace PlanTools
