/*
 * Turns a stored plan record into a Plan and writes the Chinese line that describes it. fromRecord
 * parses the parameters once; describePlan then combines them with a summary computed elsewhere.
 * The alternative held by the summary picks the wording, not the plan's kind string. Fixed terms
 * collect in a list and the current standing in a separate text, and both are joined at the end.
 */
#include "RepaymentPlan.h"

#include "PlanRecord.h"

#include <QStringList>

Plan Plan::fromRecord(const PlanRecord &record)
{
    Plan plan;
    plan.id = record.id();
    plan.uid = record.uid();
    plan.kind = record.kind();
    plan.title = record.title();
    // Text that does not parse, or parses to something other than an object, leaves params empty,
    // and the readers below then fall back to their defaults.
    if (const auto params = JSON::parse(record.params()); params && params->isObject())
        plan.params = params->objectValue();
    plan.status = record.status();
    plan.personId = record.personId();
    plan.logExpense = record.logExpense();
    return plan;
}

QString planKindLabel(const QString &kind, const QString &language)
{
    // Only the exact code "en" gives English; other values, an empty one included, give Chinese.
    const bool en = language == QLatin1String("en");
    if (kind == QLatin1String("loan"))
        return en ? QStringLiteral("Loan") : QStringLiteral("贷款");
    if (kind == QLatin1String("card"))
        return en ? QStringLiteral("Card bill") : QStringLiteral("信用卡");
    if (kind == QLatin1String("iou"))
        return en ? QStringLiteral("Personal loan") : QStringLiteral("借贷");
    return kind;
}

namespace {

// A missing or unknown method reads as 等额本息, so that label does not prove the parameter was set.
QString methodLabel(const JSONObject &params)
{
    const QString method = argString(params, QStringLiteral("method")).value_or(QString());
    if (method == QLatin1String("equal_principal"))
        return QStringLiteral("等额本金");
    if (method == QLatin1String("interest_only"))
        return QStringLiteral("先息后本");
    if (method == QLatin1String("equal_principal_fee"))
        return QStringLiteral("等本等费");
    return QStringLiteral("等额本息");
}

// On unless switched off: only false or the text "false" turns it off. A missing key, a null or a
// number counts as on.
bool loanAutoDebit(const JSONObject &params)
{
    const auto it = params.find(QStringLiteral("autoDebit"));
    if (it == params.end())
        return true;
    const JSON &value = it->second;
    return !((value.isBool() && !value.boolValue()) || (value.isString() && value.stringValue() == QLatin1String("false")));
}

// The opposite default to loanAutoDebit: only true or the text "true" turns it on, so the number 1
// counts as off. The two cannot be merged without changing one kind's texts.
bool cardAutoDebit(const JSONObject &params)
{
    const auto it = params.find(QStringLiteral("autoDebit"));
    if (it == params.end())
        return false;
    const JSON &value = it->second;
    return (value.isBool() && value.boolValue()) || (value.isString() && value.stringValue() == QLatin1String("true"));
}

// A missing number is written as 0, so the sentence keeps its shape.
QString dayNumberText(const JSONObject &params, const char *key)
{
    return QString::number(argInt(params, QString::fromLatin1(key)).value_or(0));
}

// Starts with a comma because it is appended to the remaining amount, as in "，已还3/12期" for 3 paid
// of 12. The next date and amount appear only when there is a date; a date without an amount shows
// zero fen.
QString scheduleState(const PlanSummary::Loan &loan)
{
    QString text = QStringLiteral("，已还%1/%2期").arg(loan.paidCount).arg(loan.count);
    if (loan.nextDate)
        text += QStringLiteral("，下次") + loan.nextDate->description() + QStringLiteral(" ")
            + formatFen(loan.nextAmount.value_or(0));
    if (loan.overdueCount >= 1)
        text += QStringLiteral("，逾期%1期").arg(loan.overdueCount);
    return text;
}

} // namespace

QString describePlan(const Plan &plan, const PlanSummary &summary)
{
    const JSONObject &params = plan.params;
    QStringList parts;
    QString state;
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value)) {
        parts << QStringLiteral("贷款") << methodLabel(params)
              << QStringLiteral("年利率") + argString(params, QStringLiteral("rate")).value_or(QString()) + QStringLiteral("%");
        if (loanAutoDebit(params))
            parts << QStringLiteral("自动扣款");
        // No next period means that the loan is paid off, whatever the other fields hold.
        if (!loan->nextPeriod) {
            state = QStringLiteral("已还清");
        } else {
            // A next period without its date is written without the date.
            state = QStringLiteral("剩余本金") + formatFen(loan->remainingPrincipal)
                + QStringLiteral("，已还%1/%2期，下次").arg(loan->paidCount).arg(loan->count)
                + (loan->nextDate ? loan->nextDate->description() : QString()) + QStringLiteral(" ")
                + formatFen(loan->nextAmount.value_or(0));
            if (loan->overdueCount >= 1)
                state += QStringLiteral("，逾期%1期").arg(loan->overdueCount);
        }
    } else if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value)) {
        parts << QStringLiteral("信用卡") << QStringLiteral("账单日") + dayNumberText(params, "statementDay") + QStringLiteral("日");
        // dueAfter wins when both it and dueDay are set; dueDay is read only without it.
        if (argInt(params, QStringLiteral("dueAfter")))
            parts << QStringLiteral("账单日后") + dayNumberText(params, "dueAfter") + QStringLiteral("天还款");
        else
            parts << QStringLiteral("还款日") + dayNumberText(params, "dueDay") + QStringLiteral("日");
        if (cardAutoDebit(params))
            parts << QStringLiteral("自动还款");
        state = QStringLiteral("本期") + card->statementDate.description() + QStringLiteral("出账，")
            + card->dueDate.description() + QStringLiteral("到期，")
            + (card->amount ? formatFen(*card->amount) : QStringLiteral("金额未填"));
        // Paid is tested first, so a card with both flags set is not called overdue.
        if (card->paid)
            state += QStringLiteral("，已还");
        else if (card->isOverdue)
            state += QStringLiteral("，已逾期");
    } else {
        // Iou is the last of the three alternatives. A fourth one added to the variant would land
        // here and make std::get throw.
        const auto &iou = std::get<PlanSummary::Iou>(summary.value);
        parts << (iou.lend ? QStringLiteral("借出") : QStringLiteral("借入"));
        if (const auto rate = argString(params, QStringLiteral("rate")))
            parts << QStringLiteral("年利率") + *rate + QStringLiteral("%");
        if (iou.schedule)
            parts << QStringLiteral("分期·") + methodLabel(params);
        // Tested before the schedule, so a settled debt shows no instalments or dates.
        if (iou.remaining == 0) {
            state = QStringLiteral("已还清");
        } else if (iou.schedule) {
            state = QStringLiteral("剩余") + formatFen(iou.remaining) + scheduleState(*iou.schedule);
        } else {
            state = QStringLiteral("剩余") + formatFen(iou.remaining) + QStringLiteral("，")
                + (iou.dueDate ? QStringLiteral("约定") + iou.dueDate->description() + QStringLiteral("还")
                               : QStringLiteral("没约定日期"));
            if (iou.isOverdue)
                state += QStringLiteral("，已逾期");
        }
    }
    // arg() fills the number in before the title is appended, so a "%1" within a title stays as it
    // is. Plan 7, a paid-off loan at 4.2, gives "#7 title（贷款·等额本息·年利率4.2%·自动扣款）：已还清".
    return QStringLiteral("#%1 ").arg(plan.id) + plan.title + QStringLiteral("（") + parts.join(u'·')
        + QStringLiteral("）：") + state;
}
