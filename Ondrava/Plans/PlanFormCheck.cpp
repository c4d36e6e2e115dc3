/*
 * Converts between the plan edit forms, whose numbers are typed text, and the JSON parameters a
 * plan stores. The fromParams functions fill a form from stored parameters, with defaults where a
 * value is missing. On the way back, check picks the checker for the form's kind, which yields
 * either a final Outcome (incomplete or bad) or fresh parameters with a set of keys to drop. Those
 * are merged into the existing parameters when there are any, and the plan kind's own validate has
 * the last word.
 */
#include "PlanFormCheck.h"

#include "AppLanguage.h"
#include "PlanError.h"
#include "PlanKind.h"
#include "PlanRules.h"

namespace PlanForm {

namespace {

// The largest amount in fen a form accepts; anything above is reported as Problem::Amount.
constexpr qint64 kMostFen = 2'305'843'009'213'693'950;

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Narrows fen to amounts a plan can have: zero reads well as a number but is refused here.
std::optional<qint64> amountFen(const QString &text)
{
    const auto value = fen(text);
    if (!value || *value < 1 || *value > kMostFen)
        return std::nullopt;
    return value;
}

QString methodOf(LoanCalc::Method method)
{
    return LoanCalc::methodRawValue(method);
}

std::optional<Day> dayParam(const JSONObject &params, const char *key)
{
    // A missing key becomes an empty text, which parseDay answers with none, so absent and
    // unreadable days look the same to the caller.
    return parseDay(argString(params, QString::fromLatin1(key)).value_or(QString()));
}

} // namespace

Loan Loan::fresh(const Day &today)
{
    Loan loan;
    // A new loan starts with its first payment one month from today, clamped to the month's end:
    // 31 January gives the last day of February.
    loan.firstDate = oneMonthLater(today);
    return loan;
}

Loan Loan::fromParams(const JSONObject &params, const Day &today)
{
    Loan loan = fresh(today);
    // A missing principal leaves the field blank, which checkLoan reports as incomplete and not as
    // a bad amount.
    loan.amount = yuanText(paramInt(QStringLiteral("principal"), params));
    if (const auto months = argInt(params, QStringLiteral("months"))) {
        // Whole years are shown as years: 360 months become 30 years, while 18 stays 18 months.
        loan.byYears = *months % 12 == 0;
        loan.term = QString::number(loan.byYears ? *months / 12 : *months);
    }
    loan.rate = argString(params, QStringLiteral("rate")).value_or(QString());
    // A method that is absent or unknown falls back to equal payment, as LoanKind does for an
    // absent one.
    loan.method = LoanCalc::methodFromRawValue(argString(params, QStringLiteral("method")).value_or(QString()))
                      .value_or(LoanCalc::Method::EqualPayment);
    loan.firstDate = dayParam(params, "firstDate").value_or(oneMonthLater(today));
    loan.feeRate = argString(params, QStringLiteral("feeRate")).value_or(QString());
    // A loan without the key counts as debited automatically; a card without it does not.
    loan.autoDebit = argBool(params, QStringLiteral("autoDebit")).value_or(true);
    return loan;
}

Card Card::fromParams(const JSONObject &params)
{
    Card card;
    card.statementDay = argString(params, QStringLiteral("statementDay")).value_or(QString());
    // The mere presence of dueAfter selects days after the statement, even when dueDay is stored
    // too.
    if (params.count(QStringLiteral("dueAfter"))) {
        card.dueByDay = false;
        card.due = argString(params, QStringLiteral("dueAfter")).value_or(QString());
    } else {
        card.due = argString(params, QStringLiteral("dueDay")).value_or(QString());
    }
    card.autoDebit = argBool(params, QStringLiteral("autoDebit")).value_or(false);
    card.startMonth = Month::parse(argString(params, QStringLiteral("startMonth")));
    return card;
}

Iou Iou::fresh(const Day &today)
{
    Iou iou;
    iou.startDate = today;
    return iou;
}

Iou Iou::fromParams(const JSONObject &params, const Day &today)
{
    Iou iou = fresh(today);
    // Anything but "borrow" reads as lending, a missing direction included.
    iou.lend = argString(params, QStringLiteral("direction")) != QStringLiteral("borrow");
    iou.amount = yuanText(paramInt(QStringLiteral("principal"), params));
    iou.startDate = dayParam(params, "startDate").value_or(today);
    iou.dueDate = dayParam(params, "dueDate");
    iou.rate = argString(params, QStringLiteral("rate")).value_or(QString());
    const auto method = argString(params, QStringLiteral("method"));
    // A stored method is what marks an IOU as repaid in instalments, even if its value is not a
    // known one.
    iou.installment = method.has_value();
    const auto known = LoanCalc::methodFromRawValue(method.value_or(QString()));
    // IOUs offer three methods; any other, such as the one with a fee, becomes equal payment.
    iou.method = known == LoanCalc::Method::EqualPrincipal || known == LoanCalc::Method::InterestOnly ? *known
                                                                                                     : LoanCalc::Method::EqualPayment;
    if (const auto months = argInt(params, QStringLiteral("months"))) {
        // Unlike a loan, an IOU switches to years from 24 months on, so 12 months stay "12" and 24
        // become 2 years.
        iou.byYears = *months >= 24 && *months % 12 == 0;
        iou.term = QString::number(iou.byYears ? *months / 12 : *months);
    }
    // Left empty when not stored; checkIou then works with effectiveFirstDate instead of this
    // field.
    iou.firstDate = dayParam(params, "firstDate");
    return iou;
}

// The key serves both to look up the plan kind and to steer the merge in check, so it must equal
// the kind's own key().
QString kindKey(const Form &form)
{
    if (std::holds_alternative<Loan>(form))
        return QStringLiteral("loan");
    if (std::holds_alternative<Card>(form))
        return QStringLiteral("card");
    return QStringLiteral("iou");
}

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::Amount: return localizedText(QStringLiteral("金额看不懂"));
    case Problem::Term: return localizedText(QStringLiteral("期限应在 1 到 600 个月（50 年）之间"));
    case Problem::Rate: return localizedText(QStringLiteral("利率请填 0 到 100 之间的数字，如 3.1"));
    case Problem::FeeRate: return localizedText(QStringLiteral("费率请填 0 到 100 之间的数字，如 0.6"));
    case Problem::StatementDay: return localizedText(QStringLiteral("账单日应在 1 到 31 号之间"));
    case Problem::DueDay: return localizedText(QStringLiteral("还款日应在 1 到 31 号之间"));
    case Problem::DueAfter: return localizedText(QStringLiteral("账单日后天数应在 1 到 60 之间"));
    case Problem::DueBeforeStart: return localizedText(QStringLiteral("约定还款日不能早于借款日期"));
    case Problem::StartMonthLocked:
        return localizedText(QStringLiteral("这张卡已经有已还或账单金额的记录，第 1 期账单月不能再改；需要的话请新建一张"));
    case Problem::Invalid: return localizedText(QStringLiteral("这些参数算不出来，检查一下数字"));
    }
    // Reached by a value outside the enumeration; the switch has no default, which lets a compiler
    // warn when a new Problem lacks its text.
    return QString();
}

Partial checkLoan(const Loan &loan, const std::optional<JSONObject> &existing)
{
    // Blank fields come first, so a half-filled form is incomplete and shows no error yet.
    if (blank(loan.amount) || blank(loan.term) || blank(loan.rate))
        return Outcome::incomplete();
    const auto principal = amountFen(loan.amount);
    if (!principal)
        return Outcome::bad(Problem::Amount);
    const auto n = integer(loan.term);
    // The bound on n is tested before the multiplication, which therefore cannot overflow. 50
    // years make 600 months and pass; 51 make 612 and fail.
    if (!n || *n < 1 || *n > 600 || (loan.byYears ? *n * 12 : *n) > 600)
        return Outcome::bad(Problem::Term);
    const qint64 months = loan.byYears ? *n * 12 : *n;
    const auto rate = PlanForm::rate(loan.rate);
    if (!rate)
        return Outcome::bad(Problem::Rate);
    std::optional<QString> feeRate;
    // The fee rate is required by this one method; under the others whatever was typed there is
    // ignored.
    if (loan.method == LoanCalc::Method::EqualPrincipalFee) {
        if (blank(loan.feeRate))
            return Outcome::incomplete();
        feeRate = PlanForm::rate(loan.feeRate);
        if (!feeRate)
            return Outcome::bad(Problem::FeeRate);
    }
    JSONObject params{{QStringLiteral("principal"), JSON::number(double(*principal))},
                      {QStringLiteral("months"), JSON::number(double(months))},
                      {QStringLiteral("rate"), JSON(*rate)},
                      {QStringLiteral("method"), JSON(methodOf(loan.method))},
                      {QStringLiteral("autoDebit"), JSON::boolean(loan.autoDebit)}};
    // The first day is written for a new plan, or when it differs from the stored one or none can
    // be read. An unchanged day is left out, so the merge does not see it as new input.
    const auto stored = existing ? dayParam(*existing, "firstDate") : std::nullopt;
    if (!existing || !stored || *stored != loan.firstDate)
        params[QStringLiteral("firstDate")] = JSON(planDayText(loan.firstDate));
    // Names the keys the merge is to leave out. Without a fee method an earlier feeRate is listed
    // here, so that it does not outlive a change of method.
    QSet<QString> drop;
    if (feeRate)
        params[QStringLiteral("feeRate")] = JSON(*feeRate);
    else
        drop.insert(QStringLiteral("feeRate"));
    return std::make_pair(params, drop);
}

// GCC 12 reads the month held in an absent optional as maybe unset, though it is only read when
// present.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
Partial checkCard(const Card &card, const std::optional<JSONObject> &existing, bool locked)
{
    if (blank(card.statementDay) || blank(card.due))
        return Outcome::incomplete();
    const auto statement = integer(card.statementDay);
    if (!statement || *statement < 1 || *statement > 31)
        return Outcome::bad(Problem::StatementDay);
    // The same field means a day of the month or a number of days, depending on dueByDay; the
    // limits are 31 and 60.
    const auto due = integer(card.due);
    if (card.dueByDay && (!due || *due < 1 || *due > 31))
        return Outcome::bad(Problem::DueDay);
    if (!card.dueByDay && (!due || *due < 1 || *due > 60))
        return Outcome::bad(Problem::DueAfter);
    const auto stored = existing ? Month::parse(argString(*existing, QStringLiteral("startMonth"))) : std::nullopt;
    // A locked card refuses a different first statement month, but not a form that has none or a
    // plan that never stored one.
    if (locked && stored && card.startMonth && *stored != *card.startMonth)
        return Outcome::bad(Problem::StartMonthLocked);
    // Either dueDay or dueAfter is written, never both, because Card::fromParams takes the
    // presence of dueAfter as the choice.
    JSONObject params{{QStringLiteral("statementDay"), JSON::number(double(*statement))},
                      {QStringLiteral("autoDebit"), JSON::boolean(card.autoDebit)},
                      {card.dueByDay ? QStringLiteral("dueDay") : QStringLiteral("dueAfter"), JSON::number(double(*due))}};
    // Zero-padded to "yyyy-MM", the form Month::parse reads back; an unchanged month is left out.
    if (card.startMonth && (!stored || *stored != *card.startMonth))
        params[QStringLiteral("startMonth")] = JSON(QString::asprintf("%04d-%02d", card.startMonth->year, card.startMonth->month));
    return std::make_pair(params, QSet<QString>());
}
#pragma GCC diagnostic pop

Partial checkIou(const Iou &iou)
{
    if (blank(iou.amount))
        return Outcome::incomplete();
    const auto principal = amountFen(iou.amount);
    if (!principal)
        return Outcome::bad(Problem::Amount);
    std::optional<QString> rate;
    // The rate is optional for an IOU: a blank one is dropped from the parameters further down,
    // while an unreadable one is an error.
    if (!blank(iou.rate)) {
        rate = PlanForm::rate(iou.rate);
        if (!rate)
            return Outcome::bad(Problem::Rate);
    }
    JSONObject params{{QStringLiteral("direction"), JSON(iou.lend ? QStringLiteral("lend") : QStringLiteral("borrow"))},
                      {QStringLiteral("principal"), JSON::number(double(*principal))},
                      {QStringLiteral("startDate"), JSON(planDayText(iou.startDate))}};
    QSet<QString> drop;
    // Instalments and a single repayment use separate keys. Each branch writes its own and drops
    // the other's, so switching modes leaves no stale method or due day, and fromParams sees the
    // right mode again.
    if (iou.installment) {
        if (blank(iou.term))
            return Outcome::incomplete();
        const auto n = integer(iou.term);
        if (!n || *n < 1 || *n > 600 || (iou.byYears ? *n * 12 : *n) > 600)
            return Outcome::bad(Problem::Term);
        // The first instalment may fall on the start day itself but not before it; the message is
        // the one for an early due day.
        if (iou.effectiveFirstDate() < iou.startDate)
            return Outcome::bad(Problem::DueBeforeStart);
        params[QStringLiteral("method")] = JSON(methodOf(iou.method));
        params[QStringLiteral("months")] = JSON::number(double(iou.byYears ? *n * 12 : *n));
        params[QStringLiteral("firstDate")] = JSON(planDayText(iou.effectiveFirstDate()));
        drop.insert(QStringLiteral("dueDate"));
    } else {
        // An agreed day is optional; when given, it may equal the start day.
        if (iou.dueDate && *iou.dueDate < iou.startDate)
            return Outcome::bad(Problem::DueBeforeStart);
        if (iou.dueDate)
            params[QStringLiteral("dueDate")] = JSON(planDayText(*iou.dueDate));
        else
            drop.insert(QStringLiteral("dueDate"));
        drop.insert(QStringLiteral("method"));
        drop.insert(QStringLiteral("months"));
        drop.insert(QStringLiteral("firstDate"));
    }
    if (rate)
        params[QStringLiteral("rate")] = JSON(*rate);
    else
        drop.insert(QStringLiteral("rate"));
    return std::make_pair(params, drop);
}

Outcome check(const Form &form, const std::optional<JSONObject> &existing, const Day &today, bool locked)
{
    Partial partial;
    if (const auto *loan = std::get_if<Loan>(&form))
        partial = checkLoan(*loan, existing);
    else if (const auto *card = std::get_if<Card>(&form))
        partial = checkCard(*card, existing, locked);
    else
        partial = checkIou(std::get<Iou>(form));
    // The checker has already decided: a field is blank or wrong, so there is nothing to merge.
    if (const auto *final = std::get_if<Outcome>(&partial))
        return *final;
    const auto &[fresh, drop] = std::get<std::pair<JSONObject, QSet<QString>>>(partial);
    const QString key = kindKey(form);
    // The drop set matters just for an existing plan; a new one consists of the fresh parameters
    // alone.
    const JSONObject params = existing ? PlanRules::merge(key, *existing, fresh, drop) : fresh;
    const PlanKind *kind = PlanKinds::find(key);
    if (!kind)
        return Outcome::bad(Problem::Invalid);
    try {
        // The outcome carries what validate returns, not the parameters put together here. It is
        // the step that catches combinations the field checks cannot judge.
        return Outcome::ok(kind->validate(params, today));
    } catch (const PlanError &error) {
        // A PlanError is written for the user, so its sentence goes along; other exceptions give
        // the general text alone.
        return Outcome::bad(Problem::Invalid, error.message());
    } catch (const std::exception &) {
        return Outcome::bad(Problem::Invalid);
    }
}

} // namespace PlanForm
