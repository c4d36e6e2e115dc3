/*
 * Validates what is typed into the prepayment and rate sheets and previews the effect on the loan.
 * prepay and rate share period for the period field; each returns the first problem it meets, or
 * an Ok check carrying an entry filled in for recording. checkText words the problems, and impact
 * computes the schedule with and without such an entry. Nothing is saved here.
 */
#include "PlanSheetRules.h"

#include "AppLanguage.h"
#include "LoanKind.h"
#include "Money.h"
#include "PlanForm.h"

namespace PlanSheetRules {

namespace {

constexpr qint64 kSheetMostFen = 2'305'843'009'213'693'950;

Check make(Check::Kind kind)
{
    Check check;
    check.kind = kind;
    return check;
}

} // namespace

QString checkText(const Check &check)
{
    switch (check.kind) {
    case Check::Kind::Blocked:
        switch (check.block) {
        case PlanRules::PrepayBlock::Settled: return localizedText(QStringLiteral("这笔贷款已经还清，不能提前还款"));
        case PlanRules::PrepayBlock::SinglePeriod: return localizedText(QStringLiteral("只有 1 期的贷款不能提前还款"));
        case PlanRules::PrepayBlock::FeeMethod: return localizedText(QStringLiteral("等本等费（信用卡分期）不支持提前还款"));
        }
        break;
    case Check::Kind::BadPeriod:
        // With a limit below 1 there is no range to print, so the text says no period can be
        // recorded.
        return check.max < 1 ? localizedText(QStringLiteral("现在没有可以记录的期数"))
                             : localizedText(QStringLiteral("期数请填 1 到 %1")).arg(check.max);
    case Check::Kind::Duplicate: {
        const int p = check.entry.period.value_or(0);
        // The other duplicate wording is for rate entries, the second type these sheets check.
        if (check.entry.type == QLatin1String("prepay"))
            return localizedText(QStringLiteral("第 %1 期已有提前还款 %2，要改请先删除那条记录")).arg(p).arg(formatFen(check.entry.amount.value_or(0)));
        return localizedText(QStringLiteral("第 %1 期起已有利率调整（%2%），要改请先删除那条记录"))
            .arg(p)
            .arg(argString(check.entry.data, QStringLiteral("rate")).value_or(QStringLiteral("-")));
    }
    case Check::Kind::RateSettled: return localizedText(QStringLiteral("这笔贷款已经还清，没有可调整利率的期数"));
    case Check::Kind::BadAmount: return localizedText(QStringLiteral("金额看不懂"));
    case Check::Kind::BadRate: return localizedText(QStringLiteral("利率请填 0 到 100 之间的数字，如 3.1"));
    case Check::Kind::Ok:
    case Check::Kind::Incomplete: break;
    }
    return QString();
}

std::variant<int, Check> period(const QString &text, const std::vector<PlanEntry> &entries, int count, const QString &type)
{
    if (text.trimmed().isEmpty())
        return make(Check::Kind::Incomplete);
    // A prepayment needs a later period to act on, so the last one is excluded: with 12 periods,
    // prepay allows 1 to 11 and rate allows 1 to 12.
    const int max = type == QLatin1String("prepay") ? count - 1 : count;
    Check bad = make(Check::Kind::BadPeriod);
    bad.max = max;
    const auto value = PlanForm::integer(text);
    if (!value)
        return bad;
    // Looked up before the range test, so an entry already stored at period 12 of 12 is reported
    // as a duplicate prepayment, not as a bad period. The bounds keep the cast to int from losing
    // digits.
    if (*value >= 1 && *value <= 1'000'000) {
        if (const auto existing = PlanRules::entry(entries, type, int(*value))) {
            Check duplicate = make(Check::Kind::Duplicate);
            duplicate.entry = *existing;
            return duplicate;
        }
    }
    if (*value < 1 || max < 1 || *value > max)
        return bad;
    return int(*value);
}

Check prepay(const QString &amount, const QString &after, LoanCalc::PrepayMode mode, const PlanRepository::Item &item,
             const PlanSummary::Loan &summary, const Day &today)
{
    // The loan itself is judged before the typed fields, so a blocked loan says so even while the
    // sheet is empty.
    if (const auto block = PlanRules::prepayBlock(item, summary)) {
        Check blocked = make(Check::Kind::Blocked);
        blocked.block = *block;
        return blocked;
    }
    if (amount.trimmed().isEmpty())
        return make(Check::Kind::Incomplete);
    const auto fen = PlanForm::fen(amount);
    if (!fen || *fen < 1 || *fen > kSheetMostFen)
        return make(Check::Kind::BadAmount);
    const auto accepted = period(after, item.entries, summary.count, QStringLiteral("prepay"));
    if (const auto *check = std::get_if<Check>(&accepted))
        return *check;
    // Interest-only loans always store the Reduce mode, whatever was chosen. If the parameters
    // cannot be read, the chosen mode is kept.
    bool interestOnly = false;
    try {
        interestOnly = LoanKind::params(item.plan.params).method == LoanCalc::Method::InterestOnly;
    } catch (const std::exception &) {
    }
    Check ok = make(Check::Kind::Ok);
    ok.entry.type = QStringLiteral("prepay");
    // The entry is dated today; the period it applies to is held separately.
    ok.entry.date = today;
    ok.entry.period = std::get<int>(accepted);
    ok.entry.amount = fen;
    ok.entry.data = {{QStringLiteral("mode"), JSON(LoanCalc::prepayModeRawValue(interestOnly ? LoanCalc::PrepayMode::Reduce : mode))}};
    return ok;
}

Check rate(const QString &rateText, const QString &from, const PlanRepository::Item &item, const PlanSummary::Loan &summary,
           const Day &today)
{
    // Unlike a prepayment, a rate change is open to single-period loans; only a settled one is
    // refused up front.
    if (!summary.nextPeriod)
        return make(Check::Kind::RateSettled);
    if (rateText.trimmed().isEmpty())
        return make(Check::Kind::Incomplete);
    const auto normalised = PlanForm::rate(rateText);
    if (!normalised)
        return make(Check::Kind::BadRate);
    const auto accepted = period(from, item.entries, summary.count, QStringLiteral("rate"));
    if (const auto *check = std::get_if<Check>(&accepted))
        return *check;
    Check ok = make(Check::Kind::Ok);
    ok.entry.type = QStringLiteral("rate");
    ok.entry.date = today;
    ok.entry.period = std::get<int>(accepted);
    // Stores the normalised rate, not the text as typed.
    ok.entry.data = {{QStringLiteral("rate"), JSON(*normalised)}};
    return ok;
}

Impact impact(const PlanRepository::Item &item, const PlanEntry &entry)
{
    const LoanCalc::Params params = LoanKind::params(item.plan.params);
    const auto before = LoanCalc::compute(params, LoanKind::events(item.entries));
    // Works on a copy, so the preview leaves the item's own entries alone.
    std::vector<PlanEntry> entries = item.entries;
    entries.push_back(entry);
    const auto after = LoanCalc::compute(params, LoanKind::events(entries));
    const int p = entry.period.value_or(0);
    const bool prepayment = entry.type == QLatin1String("prepay");
    Impact out;
    qint64 interestBefore = 0;
    qint64 interestAfter = 0;
    for (const auto &row : before.periods) {
        // A prepayment acts after period p, a rate change from p itself. For 12 periods and p = 3,
        // the prepayment compares periods 4 to 12 (9 rows) and the rate change 3 to 12 (10 rows).
        // Both loops must use the same test or the figures do not compare.
        if (prepayment ? row.period > p : row.period >= p) {
            if (!out.paymentBefore)
                out.paymentBefore = row.payment;
            ++out.periodsBefore;
            interestBefore += row.interest;
        }
    }
    // If no row is left after the change, the count stays 0 and paymentAfter stays empty.
    for (const auto &row : after.periods) {
        if (prepayment ? row.period > p : row.period >= p) {
            if (!out.paymentAfter)
                out.paymentAfter = row.payment;
            ++out.periodsAfter;
            interestAfter += row.interest;
        }
    }
    // Negative when the change costs more interest, as a higher rate can.
    out.interestSaved = interestBefore - interestAfter;
    return out;
}

} // namespace PlanSheetRules
