/*
 * Turns the loosely typed arguments sent by the model into parameter objects for loans, cards and
 * personal loans. Small readers fetch one argument each, and the builders per kind set a key only
 * when its argument was given. That lets newParams tell what is missing and add defaults, while
 * changedParams lays just the given keys over the stored ones. Money is kept as whole fen, and
 * rates and dates as text. Problems are thrown as errors whose Chinese message tells the model
 * what to send instead.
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

#include <cmath>

namespace PlanTools {

namespace {

// Accepts a JSON number or a string holding one, since models send both. Commas are removed
// wherever they stand, so "1,200" reads as 1200; any other JSON type gives none.
std::optional<double> numberOf(const JSON &value)
{
    if (value.isNumber())
        return value.numberValue();
    if (value.isString()) {
        QString text = value.stringValue();
        text.remove(u',');
        return parseFloatText(text.trimmed());
    }
    return std::nullopt;
}

// Tests presence only, because the readers have already checked the values. It throws at the first
// missing key, so the order of the list decides which one the model hears about.
void requireKeys(const JSONObject &params, const std::vector<std::pair<const char *, const char *>> &keys)
{
    for (const auto &[key, label] : keys) {
        if (!params.count(QString::fromLatin1(key)))
            throw ToolError(QStringLiteral("缺少") + QString::fromUtf8(label));
    }
}

} // namespace

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// not be null, as rethrowing a null one is undefined.
ToolError toolErrorOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ToolError &e) {
        return e;
    } catch (const PlanError &e) {
        return ToolError(e.message());
    } catch (...) {
        return ToolError(QStringLiteral("参数有误"));
    }
}

// Accepts a JSON boolean or the words true and false. Unlike the other readers it does not throw
// on anything else: such a value counts as not given, so the builders leave the key unset.
std::optional<bool> flag(const JSONObject &args, const QString &key)
{
    const auto it = args.find(key);
    if (it == args.end())
        return std::nullopt;
    if (it->second.isBool())
        return it->second.boolValue();
    if (it->second.isString()) {
        if (it->second.stringValue() == QLatin1String("true"))
            return true;
        if (it->second.stringValue() == QLatin1String("false"))
            return false;
    }
    // Lower-casing lets other capitalisations such as "True" count as well.
    const QString text = textOf(args, key).toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// Reads an amount written in yuan and returns fen, so "350000" becomes 35000000. An absent
// argument gives none, while text that PlanForm cannot read is an error, so a mistyped amount is
// never taken for a missing one.
std::optional<qint64> fen(const JSONObject &args, const QString &key)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = PlanForm::fen(*text);
    if (!value)
        throw ToolError(QStringLiteral("金额看不懂或太大：") + *text
                        + QStringLiteral("。请用元为单位的数字，如 \"350000\"、\"100万\"、\"1.5万\"（最多两位小数）"));
    return value;
}

// The result stays text rather than a double, so a rate such as "3.1" is stored without binary
// rounding.
std::optional<QString> rate(const JSONObject &args, const QString &key)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = PlanForm::rate(*text);
    if (!value)
        throw ToolError(QStringLiteral("年利率看不懂：") + *text + QStringLiteral("。请用 0 到 100 之间的百分数，如 \"3.1\""));
    return value;
}

std::optional<Day> day(const JSONObject &args, const QString &key, const Day &today)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    // Text over 64 characters is refused without being parsed and gets the same message as an
    // unreadable date.
    const auto value = text->size() <= 64 ? Day::parse(*text, today) : std::nullopt;
    if (!value)
        throw ToolError(QStringLiteral("日期看不懂：") + *text + QStringLiteral("。请用 yyyy-MM-dd"));
    return value;
}

// Reads a whole number with both bounds included. With bounds 1 and 31, "31" and 31.0 pass, while
// 31.5 and 32 are refused, each with a message of its own that repeats what was received.
std::optional<qint64> integer(const JSONObject &args, const QString &key, qint64 min, qint64 max, const QString &label)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    // The number is read from the raw JSON value; text only serves the messages. Infinity has to
    // be refused here because it would pass the whole-number test below.
    const auto value = numberOf(args.at(key));
    if (!value || !std::isfinite(*value))
        throw ToolError(label + QStringLiteral(" 看不懂：") + *text + QStringLiteral("，要整数"));
    if (std::trunc(*value) != *value)
        throw ToolError(label + QStringLiteral(" 必须是整数，收到 ") + *text);
    // Compared as doubles first, so that values beyond 64 bits are refused before conversion.
    if (*value < double(min) || *value > double(max))
        throw ToolError(label + QStringLiteral(" 应在 %1 到 %2 之间，收到 ").arg(min).arg(max) + *text);
    return qint64(*value);
}

// Writes the term in months into params, or leaves params alone when neither argument was given. A
// given months wins over years, and an invalid one throws instead of falling back to years. The
// limits agree: 600 months are 50 years.
void months(const JSONObject &args, JSONObject &params)
{
    if (const auto count = integer(args, QStringLiteral("months"), 1, 600, QStringLiteral("期数 months"))) {
        params[QStringLiteral("months")] = JSON::number(double(*count));
        return;
    }
    const auto text = argString(args, QStringLiteral("years"));
    if (!text)
        return;
    const auto value = numberOf(args.at(QStringLiteral("years")));
    if (!value || !std::isfinite(*value))
        throw ToolError(QStringLiteral("年限 years 看不懂：") + *text);
    if (!(*value > 0 && *value <= 50))
        throw ToolError(QStringLiteral("年限 years 应在 0 到 50 之间，收到 ") + *text);
    // Twelve times the years, halves away from zero, in decimal rather than binary arithmetic.
    QString plainYears = args.at(QStringLiteral("years")).isString() ? args.at(QStringLiteral("years")).stringValue() : *text;
    // Commas go here too, so that the decimal parser sees the same digits numberOf accepted.
    plainYears.remove(u',');
    LoanCalc::PlatformDecimal years;
    try {
        // The decimal type has its own parser and throws on text it cannot read, even if numberOf
        // could, so that case is reported like any other unreadable term.
        years = LoanCalc::PlatformDecimal(plainYears.trimmed().toStdString());
    } catch (const std::exception &) {
        throw ToolError(QStringLiteral("年限 years 看不懂：") + *text);
    }
    // 2.5 years give 30 months. 1.375 years give 16.5, plus 0.5 is 17, so 17 months. Flooring
    // after adding a half rounds correctly because years is already known to be positive.
    const LoanCalc::PlatformDecimal count = boost::multiprecision::floor(years * 12 + LoanCalc::PlatformDecimal("0.5"));
    params[QStringLiteral("months")] = JSON::number(double(count.convert_to<qint64>()));
}

// Builds a partial loan: nothing is required and no default is added here, because edits use this
// function too. The argument amount is stored under the key principal.
JSONObject loanParams(const JSONObject &args, const Day &today)
{
    JSONObject params;
    if (const auto value = fen(args, QStringLiteral("amount")))
        params[QStringLiteral("principal")] = JSON::number(double(*value));
    months(args, params);
    if (const auto value = rate(args, QStringLiteral("rate")))
        params[QStringLiteral("rate")] = JSON(*value);
    if (const auto method = argString(args, QStringLiteral("method"))) {
        // Throws a PlanError, unlike the other checks here; toolErrorOf later turns it into a
        // ToolError with the same message.
        if (!LoanCalc::methodFromRawValue(*method))
            throw PlanError(QStringLiteral("未知的还款方式：") + *method);
        params[QStringLiteral("method")] = JSON(*method);
    }
    if (const auto value = day(args, QStringLiteral("firstDate"), today))
        params[QStringLiteral("firstDate")] = JSON(planDayText(*value));
    if (const auto value = integer(args, QStringLiteral("day"), 1, 31, QStringLiteral("还款日 day")))
        params[QStringLiteral("day")] = JSON::number(double(*value));
    if (const auto value = rate(args, QStringLiteral("feeRate")))
        params[QStringLiteral("feeRate")] = JSON(*value);
    // The condition tests whether a value was given, not whether it is true, so an explicit false
    // is stored as well.
    if (const auto value = flag(args, QStringLiteral("autoDebit")))
        params[QStringLiteral("autoDebit")] = JSON::boolean(*value);
    return params;
}

// Like loanParams, returns only what was given. dueDay and dueAfter are two ways to set the
// payment date, and no choice between them is made here.
JSONObject cardParams(const JSONObject &args)
{
    JSONObject params;
    if (const auto value = integer(args, QStringLiteral("statementDay"), 1, 31, QStringLiteral("账单日 statementDay")))
        params[QStringLiteral("statementDay")] = JSON::number(double(*value));
    if (const auto value = integer(args, QStringLiteral("dueDay"), 1, 31, QStringLiteral("还款日 dueDay")))
        params[QStringLiteral("dueDay")] = JSON::number(double(*value));
    if (const auto value = integer(args, QStringLiteral("dueAfter"), 1, 60, QStringLiteral("账单日后天数 dueAfter")))
        params[QStringLiteral("dueAfter")] = JSON::number(double(*value));
    if (const auto value = argString(args, QStringLiteral("issuer")))
        params[QStringLiteral("issuer")] = JSON(*value);
    if (const auto value = flag(args, QStringLiteral("autoDebit")))
        params[QStringLiteral("autoDebit")] = JSON::boolean(*value);
    if (const auto text = argString(args, QStringLiteral("startMonth"))) {
        const QStringList pieces = text->split(u'-');
        bool yearOk = false;
        bool monthOk = false;
        // toInt runs only when the text has exactly two pieces of the right length; otherwise
        // yearOk and monthOk stay false and the check below throws. A one-digit month is allowed.
        const int year = pieces.size() == 2 && pieces[0].size() == 4 ? pieces[0].toInt(&yearOk) : 0;
        const int month = pieces.size() == 2 && (pieces[1].size() == 1 || pieces[1].size() == 2) ? pieces[1].toInt(&monthOk) : 0;
        // toInt also accepts a sign, so "+024" would pass as a year without this test. An absent
        // piece counts as digits only, but the ok flags have already ruled that case out.
        const auto digitsOnly = [](const QString &s) { return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); };
        if (!yearOk || !monthOk || !digitsOnly(pieces.value(0)) || !digitsOnly(pieces.value(1)) || year < 1 || year > 9999
            || month < 1 || month > 12)
            throw ToolError(QStringLiteral("startMonth 看不懂：") + *text + QStringLiteral("，请用 yyyy-MM"));
        // Zero padding gives one stored form: "2024-3" and "2024-03" both become "2024-03".
        params[QStringLiteral("startMonth")] = JSON(QString::asprintf("%04d-%02d", year, month));
    }
    return params;
}

// Covers both forms of personal loan, repaid at once or in instalments. The method "once" is still
// in the result, so callers pass it through dropOnce before storing it.
JSONObject iouParams(const JSONObject &args, const Day &today)
{
    JSONObject params;
    if (const auto direction = argString(args, QStringLiteral("direction"))) {
        if (*direction != QLatin1String("lend") && *direction != QLatin1String("borrow"))
            throw ToolError(QStringLiteral("direction 只能是 lend（我借出）或 borrow（我借入）"));
        params[QStringLiteral("direction")] = JSON(*direction);
    }
    if (const auto value = fen(args, QStringLiteral("amount")))
        params[QStringLiteral("principal")] = JSON::number(double(*value));
    if (const auto value = day(args, QStringLiteral("startDate"), today))
        params[QStringLiteral("startDate")] = JSON(planDayText(*value));
    if (const auto value = day(args, QStringLiteral("dueDate"), today))
        params[QStringLiteral("dueDate")] = JSON(planDayText(*value));
    if (const auto value = rate(args, QStringLiteral("rate")))
        params[QStringLiteral("rate")] = JSON(*value);
    if (const auto method = argString(args, QStringLiteral("method"))) {
        static const QStringList allowed{"once", "equal_payment", "equal_principal", "interest_only"};
        if (!allowed.contains(*method))
            throw ToolError(QStringLiteral("借贷的 method 只能是 once（到期一次还）、equal_payment、equal_principal 或 interest_only"));
        params[QStringLiteral("method")] = JSON(*method);
    }
    months(args, params);
    if (const auto value = day(args, QStringLiteral("firstDate"), today))
        params[QStringLiteral("firstDate")] = JSON(planDayText(*value));
    return params;
}

// A single repayment is stored as the absence of a method, so "once" itself must not remain.
// Returns the cleaned parameters and the keys removed, which an edit needs to clear the same keys
// from the stored plan; without "once" the set is empty.
std::pair<JSONObject, QSet<QString>> dropOnce(JSONObject params)
{
    const auto it = params.find(QStringLiteral("method"));
    if (it == params.end() || !it->second.isString() || it->second.stringValue() != QLatin1String("once"))
        return {std::move(params), {}};
    const QSet<QString> drop{QStringLiteral("method"), QStringLiteral("months"), QStringLiteral("firstDate")};
    // The term and first date go too, even if the model sent them: method "once" with months 12
    // leaves neither key.
    for (const QString &key : drop)
        params.erase(key);
    return {std::move(params), drop};
}

// Builds the full parameters of a new plan, refusing an unknown kind before reading anything. For
// a loan of "100万" over 30 years, principal is 100000000 fen, months is 360, the method is
// equal_payment and the first date is a month from today.
JSONObject newParams(const QString &kind, const JSONObject &args, const Day &today)
{
    if (!isKnownKind(kind))
        throw ToolError(unknownKindText(kind));
    if (kind == QLatin1String("loan")) {
        JSONObject params = loanParams(args, today);
        requireKeys(params, {{"principal", "贷款金额 amount"}, {"months", "期限（months 或 years）"}, {"rate", "年利率 rate"}});
        // try_emplace leaves a value the model gave untouched, so these two are defaults only.
        params.try_emplace(QStringLiteral("method"), JSON(QStringLiteral("equal_payment")));
        params.try_emplace(QStringLiteral("firstDate"), JSON(planDayText(oneMonthLater(today))));
        return params;
    }
    if (kind == QLatin1String("card")) {
        JSONObject params = cardParams(args);
        requireKeys(params, {{"statementDay", "账单日 statementDay"}});
        return params;
    }
    // Neither loan nor card, so it is read as a personal loan. The removed keys are ignored
    // because a new plan has nothing stored to clear.
    JSONObject params = dropOnce(iouParams(args, today)).first;
    requireKeys(params, {{"direction", "方向 direction（lend 借出 / borrow 借入）"}, {"principal", "金额 amount"}});
    // A method that survived dropOnce means instalments, which cannot be laid out without a term.
    if (params.count(QStringLiteral("method")))
        requireKeys(params, {{"months", "分期期数（months 或 years）"}});
    return params;
}

// Required keys and defaults are left out on purpose: a default such as equal_payment would
// overwrite the stored choice. The kind is not checked here, and anything but loan or card is
// treated as a personal loan, so pass a known one.
JSONObject changedParams(const QString &kind, const JSONObject &stored, const JSONObject &args, const Day &today)
{
    if (kind == QLatin1String("loan"))
        return PlanRules::merge(kind, stored, loanParams(args, today), {});
    if (kind == QLatin1String("card"))
        return PlanRules::merge(kind, stored, cardParams(args), {});
    // With method "once", drop tells the merge which instalment keys to take out of the stored
    // plan.
    auto [params, drop] = dropOnce(iouParams(args, today));
    return PlanRules::merge(kind, stored, params, drop);
}

} // namespace PlanTools
