/*
 * Answers with the details of one plan: its summary line, stored parameters, a window of periods
 * around the current one, and its prepayments and rate changes. The periods are computed from the
 * plan and its entries at the time of the call. If that fails or the kind is not available, the
 * answer simply has no period lines.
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

namespace {

QString stateLabel(OccState state)
{
    switch (state) {
    case OccState::Upcoming: return QStringLiteral("待还");
    case OccState::Due: return QStringLiteral("今天到期");
    case OccState::Paid: return QStringLiteral("已还");
    case OccState::Overdue: return QStringLiteral("逾期");
    }
    return QString();
}

// A period without an amount, such as a bill not yet entered, says so instead of showing zero.
QString occurrenceLine(const Occurrence &o)
{
    return QStringLiteral("第%1期 ").arg(o.period) + planDayText(o.date) + u' '
        + (o.amount ? formatFen(*o.amount) : QStringLiteral("金额未填")) + u' ' + stateLabel(o.state);
}

// Lists the stored parameters in a fixed order per kind and skips absent ones. Gives none when
// nothing was listed, as for an unknown kind, so that the caller leaves out the heading.
std::optional<QString> paramsText(const Plan &plan)
{
    const JSONObject &p = plan.params;
    QStringList pieces;
    const auto value = [&](const char *key) -> std::optional<QString> {
        const auto it = p.find(QString::fromLatin1(key));
        if (it == p.end())
            return std::nullopt;
        // Booleans are turned into words here so that yesNo can compare text.
        if (it->second.isBool())
            return it->second.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
        return argString(p, QString::fromLatin1(key));
    };
    const auto piece = [&](const char *label, const char *key, const char *suffix = "") {
        if (const auto v = value(key))
            pieces << QString::fromUtf8(label) + *v + QString::fromUtf8(suffix);
    };
    const auto yesNo = [&](const char *label, const char *key) {
        if (const auto v = value(key))
            pieces << QString::fromUtf8(label) + (*v == QLatin1String("true") ? QStringLiteral("是") : QStringLiteral("否"));
    };
    const auto principal = [&] {
        if (p.count(QStringLiteral("principal")))
            pieces << QStringLiteral("本金") + formatFen(paramInt(QStringLiteral("principal"), p).value_or(0));
    };
    if (plan.kind == QLatin1String("loan")) {
        principal();
        piece("期数", "months");
        piece("方式", "method");
        piece("年利率", "rate", "%");
        piece("首期日", "firstDate");
        piece("还款日", "day");
        piece("每期费率", "feeRate", "%");
        yesNo("自动扣款", "autoDebit");
    } else if (plan.kind == QLatin1String("card")) {
        piece("账单日", "statementDay");
        piece("还款日", "dueDay");
        piece("账单日后天数", "dueAfter");
        piece("第1期账单月", "startMonth");
        piece("发卡行", "issuer");
        yesNo("自动还款", "autoDebit");
    } else if (plan.kind == QLatin1String("iou")) {
        piece("方向", "direction");
        principal();
        piece("借款日", "startDate");
        piece("约定还款日", "dueDate");
        piece("年利率", "rate", "%");
        piece("分期方式", "method");
        piece("期数", "months");
        piece("首期日", "firstDate");
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QStringLiteral("，"));
}

} // namespace

QString getPlan(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto item = findPlan(planId(args), *d.store, today);
    // Set before the periods are computed, so the card is there even if they fail.
    context.sink->card = planCard(item);
    std::vector<Occurrence> periods;
    if (item.kind) {
        try {
            periods = item.kind->occurrences(item.plan, item.entries, today);
        } catch (const std::exception &) {
        }
    }
    const qint64 count = qint64(periods.size());
    // Index of the first period not yet paid. It starts at count, so a plan with everything paid
    // shows its last three periods.
    qint64 current = count;
    for (qint64 i = 0; i < count; ++i) {
        if (periods[size_t(i)].state != OccState::Paid) {
            current = i;
            break;
        }
    }
    QString text = planLine(item);
    if (const auto params = paramsText(item.plan))
        text += QStringLiteral("\n参数：") + *params;
    QStringList window;
    // Three periods before the current one, then the current one and five more, cut off at both
    // ends. With 12 periods and index 4 current, indexes 1 to 9 are shown; with all 12 paid, 9 to
    // 11.
    for (qint64 i = std::max<qint64>(0, current - 3); i < std::min(count, current + 6); ++i)
        window << occurrenceLine(periods[size_t(i)]);
    if (!window.isEmpty())
        text += u'\n' + window.join(u'\n');
    // Only entries that alter the loan's terms are listed; payments already show in the states of
    // the periods.
    for (const PlanEntry &entry : item.entries) {
        if (entry.type == QLatin1String("prepay"))
            text += QStringLiteral("\n第%1期后提前还款 ").arg(entry.period.value_or(0)) + formatFen(entry.amount.value_or(0));
        else if (entry.type == QLatin1String("rate"))
            text += QStringLiteral("\n第%1期起年利率改为 ").arg(entry.period.value_or(0)) + textOf(entry.data, QStringLiteral("rate"))
                + QStringLiteral("%");
    }
    return text;
}

} // namespace PlanTools
