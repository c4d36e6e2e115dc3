/*
 * Turns plans, their summaries, reminder triggers and loan calculations into finished text. Labels
 * and reminders take a language code: "en" selects English, and the wording chosen here is Chinese
 * for any other code. The plan description and the loan calculation are Chinese whatever the app's
 * language, and pass "zh" to the shared label functions. Figures arrive already computed, except
 * in loanCalcText, which runs the calculator itself. Amounts are formatted with formatFen as they
 * are joined to the text.
 */
#include "PlanTexts.h"

#include "AppLanguage.h"
#include "CardKind.h"
#include "LoanKind.h"
#include "Money.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

bool isEnglish(const QString &language)
{
    return language == QLatin1String("en");
}

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A missing number is written as 0 instead of failing.
QString dayNumberText(const JSONObject &params, const char *key)
{
    return QString::number(argInt(params, QString::fromLatin1(key)).value_or(0));
}

} // namespace

QString planKindLabel(const QString &kind, const QString &language)
{
    const bool en = isEnglish(language);
    if (kind == QLatin1String("loan"))
        return en ? QStringLiteral("Loan") : QStringLiteral("贷款");
    if (kind == QLatin1String("card"))
        return en ? QStringLiteral("Card bill") : QStringLiteral("信用卡");
    if (kind == QLatin1String("iou"))
        return en ? QStringLiteral("Personal loan") : QStringLiteral("借贷");
    // An unknown kind is shown by its raw name.
    return kind;
}

QString loanMethodLabel(LoanCalc::Method method, const QString &language)
{
    const bool en = isEnglish(language);
    switch (method) {
    case LoanCalc::Method::EqualPayment: return en ? QStringLiteral("Equal payments") : QStringLiteral("等额本息");
    case LoanCalc::Method::EqualPrincipal: return en ? QStringLiteral("Equal principal") : QStringLiteral("等额本金");
    case LoanCalc::Method::InterestOnly: return en ? QStringLiteral("Interest only") : QStringLiteral("先息后本");
    case LoanCalc::Method::EqualPrincipalFee: return en ? QStringLiteral("Installments with fee") : QStringLiteral("等本等费");
    }
    // Reached only by a value outside the listed methods; without a default label, compilers can
    // warn when a new method has no text.
    return QString();
}

QString loanMethodLabel(const JSONObject &params, const QString &language)
{
    // A missing or unknown method is labelled as equal payments.
    const auto method = LoanCalc::methodFromRawValue(argString(params, QStringLiteral("method")).value_or(QString()));
    return loanMethodLabel(method.value_or(LoanCalc::Method::EqualPayment), language);
}

QString planMonthDay(int month, int day, const QString &language)
{
    return monthDayText(month, day, language);
}

QString planYearMonth(int year, int month, const QString &language)
{
    // The double modulo keeps the index within 0 to 11 for any ordinary month number, negative
    // ones included: 1 gives 0 (Jan), 12 gives 11 (Dec), 0 gives -1 + 12 on the way for no case
    // but still lands on 11. The year is not adjusted when the month wraps.
    if (isEnglish(language))
        return QString::fromLatin1(kMonths[((month + 11) % 12 + 12) % 12]) + u' ' + QString::number(year);
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString planDisplayTitle(const QString &title, const QString &kind, const QString &language)
{
    // A title of spaces counts as empty and falls back to the kind's label; other titles lose
    // their outer spaces.
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? planKindLabel(kind, language) : trimmed;
}

QString statementAmountText(const QString &amountText, bool english)
{
    // The English form ends in a space because another sentence follows it directly; Chinese needs
    // none.
    return english ? QStringLiteral("This statement: ") + amountText + QStringLiteral(". ")
                   : QStringLiteral("本期 ") + amountText + QStringLiteral("。");
}

// Builds one line: number, title, fixed terms in brackets, then the current state after the colon.
// The branch follows the type held by the summary, not plan.kind. Parts are the terms from the
// parameters, while state comes from the computed figures.
QString describePlan(const Plan &plan, const PlanSummary &summary)
{
    const JSONObject &params = plan.params;
    const QString zh = QStringLiteral("zh");
    QStringList parts;
    QString state;
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value)) {
        parts << QStringLiteral("贷款") << loanMethodLabel(params, zh)
              << QStringLiteral("年利率") + argString(params, QStringLiteral("rate")).value_or(QString()) + QStringLiteral("%");
        if (LoanKind::autoDebit(params))
            parts << QStringLiteral("自动扣款");
        // No next period is what marks a loan as paid off; an IOU is judged by its remaining
        // amount instead.
        if (!loan->nextPeriod) {
            state = QStringLiteral("已还清");
        } else {
            // A next period without its date is written without the date.
            state = QStringLiteral("剩余本金") + formatFen(loan->remainingPrincipal)
                + QStringLiteral("，已还%1/%2期，下次").arg(loan->paidCount).arg(loan->count)
                + (loan->nextDate ? planDayText(*loan->nextDate) : QString()) + QStringLiteral(" ")
                + formatFen(loan->nextAmount.value_or(0));
            if (loan->overdueCount >= 1)
                state += QStringLiteral("，逾期%1期").arg(loan->overdueCount);
        }
    } else if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value)) {
        parts << QStringLiteral("信用卡") << QStringLiteral("账单日") + dayNumberText(params, "statementDay") + QStringLiteral("日");
        // When both keys are stored, dueAfter decides the wording and dueDay is not mentioned.
        if (params.count(QStringLiteral("dueAfter")))
            parts << QStringLiteral("账单日后") + dayNumberText(params, "dueAfter") + QStringLiteral("天还款");
        else
            parts << QStringLiteral("还款日") + dayNumberText(params, "dueDay") + QStringLiteral("日");
        if (CardKind::autoDebit(params))
            parts << QStringLiteral("自动还款");
        state = QStringLiteral("本期") + planDayText(card->statementDate) + QStringLiteral("出账，")
            + planDayText(card->dueDate) + QStringLiteral("到期，")
            + (card->amount ? formatFen(*card->amount) : QStringLiteral("金额未填"));
        // Paid is tested first, so a paid card bill is never also called overdue.
        if (card->paid)
            state += QStringLiteral("，已还");
        else if (card->isOverdue)
            state += QStringLiteral("，已逾期");
    } else {
        // std::get throws std::bad_variant_access if the summary holds none of the three types, so
        // a new summary type needs its own branch above.
        const auto &iou = std::get<PlanSummary::Iou>(summary.value);
        parts << (iou.lend ? QStringLiteral("借出") : QStringLiteral("借入"));
        // Interest is optional on an IOU, so the rate is left out when none is stored.
        if (const auto rate = argString(params, QStringLiteral("rate")))
            parts << QStringLiteral("年利率") + *rate + QStringLiteral("%");
        if (iou.schedule)
            parts << QStringLiteral("分期·") + loanMethodLabel(params, zh);
        // Nothing left to pay ends the description here, with or without a schedule.
        if (iou.remaining == 0) {
            state = QStringLiteral("已还清");
        } else if (iou.schedule) {
            const auto &loan = *iou.schedule;
            state = QStringLiteral("剩余") + formatFen(iou.remaining) + QStringLiteral("，已还%1/%2期").arg(loan.paidCount).arg(loan.count);
            // Without a date the whole next-payment clause is dropped, amount included; the loan
            // branch above keeps the amount.
            if (loan.nextDate)
                state += QStringLiteral("，下次") + planDayText(*loan.nextDate) + QStringLiteral(" ") + formatFen(loan.nextAmount.value_or(0));
            if (loan.overdueCount >= 1)
                state += QStringLiteral("，逾期%1期").arg(loan.overdueCount);
        } else {
            state = QStringLiteral("剩余") + formatFen(iou.remaining) + QStringLiteral("，")
                + (iou.dueDate ? QStringLiteral("约定") + planDayText(*iou.dueDate) + QStringLiteral("还") : QStringLiteral("没约定日期"));
            if (iou.isOverdue)
                state += QStringLiteral("，已逾期");
        }
    }
    // Only the number goes through arg. The title and terms are joined by +, so a percent sign in
    // them, as in a rate of 3.1%, is not taken for a placeholder.
    return QStringLiteral("#%1 ").arg(plan.id) + plan.title + QStringLiteral("（") + parts.join(u'·') + QStringLiteral("）：") + state;
}

// Gives the title and body of a reminder. The plan's kind picks the block and the trigger's stage
// picks the wording inside it; month and day are the date to print. Each kind ends in a fallback
// for stages it does not name, so a new stage needs a branch of its own or it takes that wording.
std::pair<QString, QString> planReminderText(const Plan &plan, const PlanTrigger &trigger, std::optional<qint64> amount,
                                             int month, int day, const QString &language)
{
    const bool en = isEnglish(language);
    const QString &t = plan.title;
    const QString a = amount ? formatFen(*amount) : QString();
    const QString d = planMonthDay(month, day, language);
    const QString &stage = trigger.stage;
    const QString period = QString::number(trigger.period);

    if (plan.kind == QLatin1String("loan")) {
        const bool automatic = LoanKind::autoDebit(plan.params);
        const QString v = automatic ? QStringLiteral("扣款") : QStringLiteral("还款");
        // With automatic debit the user has only to keep money in the account, so the text does
        // not ask for a tap on Paid. The same closing serves both the day before and the due day.
        const QString closing = automatic
            ? (en ? QStringLiteral("Make sure there's enough in the account.") : QStringLiteral("记得卡里留够钱。"))
            : (en ? QStringLiteral("Remember to make the payment. Tap Paid once it's done.")
                  : QStringLiteral("记得按时还款，还了之后点「已还」。"));
        if (stage == QLatin1String("d1") || stage == QLatin1String("d0")) {
            const bool today = stage == QLatin1String("d0");
            QString title;
            // An unknown amount is left out of the title together with its separator.
            if (en)
                title = amount ? t + QStringLiteral(": ") + a + (today ? QStringLiteral(" due today") : QStringLiteral(" due tomorrow"))
                               : t + (today ? QStringLiteral(": due today") : QStringLiteral(": due tomorrow"));
            else
                title = (today ? QStringLiteral("今天") : QStringLiteral("明天")) + t + v + (amount ? QStringLiteral(" ") + a : QString());
            return {title, closing};
        }
        // Any stage but d1 and d0 is worded as a period not yet marked paid, which is where the
        // period number and the due date are used.
        if (en)
            return {t + QStringLiteral(": payment ") + period + QStringLiteral(" not marked as paid"),
                    QStringLiteral("It was due ") + d + QStringLiteral(". Tap Paid if it's done.")};
        return {t + QStringLiteral("第 ") + period + QStringLiteral(" 期还没标记已还"),
                QStringLiteral("还款日是 ") + d + QStringLiteral("。已经还了的话点「已还」。")};
    }

    if (plan.kind == QLatin1String("card")) {
        const bool automatic = CardKind::autoDebit(plan.params);
        // The statement reminder asks for the amount, so it does not use one even if it is given.
        if (stage == QLatin1String("stmt")) {
            if (en)
                return {t + QStringLiteral(" statement is out"),
                        QStringLiteral("How much is this statement? Tell me and I'll keep track of the ") + d + QStringLiteral(" due date.")};
            return {t + QStringLiteral("出账了"), QStringLiteral("本期账单多少？告诉我，我记着 ") + d + QStringLiteral(" 还款。")};
        }
        if (stage == QLatin1String("d3")) {
            if (en)
                return {t + QStringLiteral(" due in 3 days"),
                        amount ? QStringLiteral("This statement: ") + a + QStringLiteral(", due ") + d + QStringLiteral(".")
                               : QStringLiteral("Statement amount not filled in yet. Due ") + d + QStringLiteral(".")};
            return {t + QStringLiteral(" 3 天后到期"),
                    amount ? QStringLiteral("本期 ") + a + QStringLiteral("，") + d + QStringLiteral(" 前还清。")
                           : QStringLiteral("本期金额还没填，") + d + QStringLiteral(" 到期。")};
        }
        if (stage == QLatin1String("d0")) {
            QString body;
            // An automatic payment leaves the amount out; a manual one puts it before the request
            // to tap Paid, if it is known.
            if (automatic)
                body = en ? QStringLiteral("Autopay runs today. Make sure there's enough in the account.")
                          : QStringLiteral("今天自动还款，记得卡里留够钱。");
            else
                body = (amount ? statementAmountText(a, en) : QString())
                    + (en ? QStringLiteral("Tap Paid once it's done.") : QStringLiteral("还了之后点「已还」。"));
            return {t + (en ? QStringLiteral(" is due today") : QStringLiteral("今天到期")), body};
        }
        // Remaining stages are taken as the day after the due date: the body says "yesterday" and
        // prints no date.
        if (en)
            return {t + QStringLiteral(" may be overdue"), QStringLiteral("It was due yesterday. Tap Paid if it's done.")};
        return {t + QStringLiteral("可能逾期了"), QStringLiteral("还款日是昨天。已经还了的话点「已还」。")};
    }

    // Kinds other than loan and card end up here and are worded as IOUs. The key is checked before
    // at(), which throws on a missing one, and the type before the string is read. Anything but
    // the string "borrow" counts as money lent.
    const bool borrowed = plan.params.count(QStringLiteral("direction"))
        && plan.params.at(QStringLiteral("direction")).isString()
        && plan.params.at(QStringLiteral("direction")).stringValue() == QLatin1String("borrow");
    std::optional<int> weeks;
    // The number after "over" is the count of weeks: "over3" gives 3, while "over" alone gives
    // none. The length test also keeps at(0) within the text.
    if (stage.startsWith(QLatin1String("over")) && stage.size() > 4) {
        bool ok = false;
        const int n = stage.mid(4).toInt(&ok);
        // toInt accepts a leading sign, so the digit test is what turns away "over-1" and
        // "over+1".
        if (ok && stage.mid(4).at(0).isDigit())
            weeks = n;
    }
    QString title;
    // English needs the singular for exactly 1 week; the Chinese form does not change.
    if (weeks)
        title = en ? t + QStringLiteral(": ") + QString::number(*weeks) + u' ' + (*weeks == 1 ? QStringLiteral("week") : QStringLiteral("weeks"))
                    + QStringLiteral(" overdue")
                   : t + QStringLiteral("：已逾期 ") + QString::number(*weeks) + QStringLiteral(" 周");
    else if (stage == QLatin1String("d7"))
        title = t + (en ? QStringLiteral(": due in 7 days") : QStringLiteral("：还有 7 天到期"));
    else if (stage == QLatin1String("d1"))
        title = t + (en ? QStringLiteral(": due tomorrow") : QStringLiteral("：明天到期"));
    else
        title = t + (en ? QStringLiteral(": due today") : QStringLiteral("：今天到期"));
    QString body;
    if (weeks) {
        // Help with raising the subject is offered only to the lender; a borrower is just reminded
        // of what is still owed.
        if (!borrowed)
            body = en ? a + QStringLiteral(" still outstanding. Want help bringing it up?")
                      : QStringLiteral("还剩 ") + a + QStringLiteral(" 没还。要我帮你想想怎么开口吗？");
        else
            body = en ? a + QStringLiteral(" still to pay back.") : QStringLiteral("还剩 ") + a + QStringLiteral(" 没还，别忘了。");
    } else if (!borrowed) {
        body = en ? a + QStringLiteral(" is due back ") + d + QStringLiteral(". Want help bringing it up?")
                  : QStringLiteral("约定 ") + d + QStringLiteral(" 还 ") + a + QStringLiteral("。要我帮你想想怎么开口吗？");
    } else {
        body = en ? QStringLiteral("Remember to pay back ") + a + QStringLiteral(" by ") + d + QStringLiteral(".")
                  : QStringLiteral("记得 ") + d + QStringLiteral(" 前还 ") + a + QStringLiteral("。");
    }
    return {title, body};
}

QString planReminderPrompt(const Plan &plan, const QString &text, const QString &language)
{
    // The closing full stop is added here, so a text that already ends in one would show two.
    if (isEnglish(language))
        return QStringLiteral("About \"") + plan.title + QStringLiteral("\": ") + text + QStringLiteral(".");
    return QStringLiteral("关于「") + plan.title + QStringLiteral("」：") + text + QStringLiteral("。");
}

QString loanPeriodLine(const LoanCalc::Period &period)
{
    return planDayText(period.date) + QStringLiteral(" ") + formatFen(period.payment) + QStringLiteral("（本金 ")
        + formatFen(period.principal) + QStringLiteral(" / 利息 ") + formatFen(period.interest) + QStringLiteral("）");
}

// Describes a loan from its parameters alone, with no recorded prepayments or rate changes.
// Whatever compute throws for parameters it cannot work out reaches the caller.
QString loanCalcText(const LoanCalc::Params &params)
{
    using LoanCalc::Method;
    const QString zh = QStringLiteral("zh");
    const LoanCalc::Result result = LoanCalc::compute(params);
    const LoanCalc::Totals &totals = result.totals;
    QString text;
    switch (params.method) {
    case Method::EqualPayment:
        // Payments are equal under this method, so the first one stands for the monthly figure;
        // the methods whose last payment differs print both.
        text = QStringLiteral("等额本息：月供 ") + formatFen(totals.firstPayment);
        break;
    case Method::EqualPrincipal:
        text = QStringLiteral("等额本金：首月 ") + formatFen(totals.firstPayment) + QStringLiteral("，末月 ") + formatFen(totals.lastPayment);
        break;
    case Method::InterestOnly:
        text = QStringLiteral("先息后本：每期利息 ") + formatFen(totals.firstPayment) + QStringLiteral("，最后一期 ")
            + formatFen(totals.lastPayment);
        break;
    case Method::EqualPrincipalFee:
        text = QStringLiteral("等本等费：每期 ") + formatFen(totals.firstPayment) + QStringLiteral("，总手续费 ") + formatFen(totals.fee);
        break;
    }
    text += QStringLiteral("，共 %1 期，总利息 ").arg(totals.count) + formatFen(totals.interest) + QStringLiteral("，总还款 ")
        + formatFen(totals.payment) + QStringLiteral("。");
    // Only these two methods are compared, each with the other. The fee and interest-only methods
    // go straight to the first periods.
    if (params.method == Method::EqualPayment || params.method == Method::EqualPrincipal) {
        // The copy differs in its method alone, so the gap in interest comes from the method and
        // nothing else.
        LoanCalc::Params other = params;
        other.method = params.method == Method::EqualPayment ? Method::EqualPrincipal : Method::EqualPayment;
        const LoanCalc::Totals otherTotals = LoanCalc::compute(other).totals;
        // Positive when the other method costs less interest. With 12000 fen here and 10000 there,
        // d is 2000 and the text says 2000 fen less is paid; swapped, d is -2000 and it says 2000
        // more. Equal totals read as 0 less.
        const qint64 d = totals.interest - otherTotals.interest; // both fit and are non-negative
        text += QStringLiteral("\n换成") + loanMethodLabel(other.method, zh) + QStringLiteral("：");
        if (other.method == Method::EqualPayment)
            text += QStringLiteral("月供 ") + formatFen(otherTotals.firstPayment);
        else
            text += QStringLiteral("首月 ") + formatFen(otherTotals.firstPayment) + QStringLiteral("，末月 ") + formatFen(otherTotals.lastPayment);
        text += QStringLiteral("，总利息 ") + formatFen(otherTotals.interest) + QStringLiteral("（")
            + (d < 0 ? QStringLiteral("多付") : QStringLiteral("少付")) + QStringLiteral(" ") + formatFen(d < 0 ? -d : d)
            + QStringLiteral("）。");
    }
    QStringList lines;
    // A loan with fewer than three periods lists just those it has, so the index stays within the
    // result.
    for (size_t i = 0; i < std::min<size_t>(3, result.periods.size()); ++i)
        lines << loanPeriodLine(result.periods[i]);
    text += QStringLiteral("\n前 3 期：") + lines.join(QStringLiteral("；")) + QStringLiteral("。");
    text += QStringLiteral("\n与银行可能有几分钱差异，以银行为准。");
    return text;
}
