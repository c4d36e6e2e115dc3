#pragma once

#include "Day.h"
#include "LoanDecimal.h"

#include <QString>
#include <QtGlobal>

// GCC 12 sees an overlapping copy in boost's fixed formatting (the string assignment it
// inlines) where there is none, and judges the template where it is read: here, for every file
// that reaches the type through this header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <boost/multiprecision/cpp_dec_float.hpp>
#pragma GCC diagnostic pop

#include <optional>
#include <vector>

// The repayment schedule of a loan in whole fen: one row per monthly period. The only place
// where loan arithmetic happens; all of it exact (LoanDecimal), so that every screen, reminder
// and tool agrees to the fen. Pure functions; nothing is stored or cached.
namespace LoanCalc {

enum class Method { EqualPayment, EqualPrincipal, InterestOnly, EqualPrincipalFee };
inline constexpr Method allMethods[] = {Method::EqualPayment, Method::EqualPrincipal, Method::InterestOnly,
                                        Method::EqualPrincipalFee};
QString methodRawValue(Method method);
std::optional<Method> methodFromRawValue(const QString &raw);

enum class PrepayMode { Shorten, Reduce };
QString prepayModeRawValue(PrepayMode mode);

inline constexpr int maxMonths = 600;
inline constexpr int maxPeriods = 2000;

struct Params
{
    qint64 principal = 0;
    qint64 months = 0;
    QString rate;
    Method method = Method::EqualPayment;
    Day firstDate;
    std::optional<qint64> day;
    std::optional<QString> feeRate;
    friend bool operator==(const Params &, const Params &) = default;
};

struct Event
{
    enum class Type { Prepay, Rate };
    Type type = Type::Prepay;
    qint64 period = 0;
    qint64 amount = 0;                 // prepay
    PrepayMode mode = PrepayMode::Reduce; // prepay
    QString rate;                      // rate

    static Event prepay(qint64 period, qint64 amount, PrepayMode mode) { return {Type::Prepay, period, amount, mode, {}}; }
    static Event rateChange(qint64 period, const QString &rate) { return {Type::Rate, period, 0, PrepayMode::Reduce, rate}; }
    friend bool operator==(const Event &, const Event &) = default;
};

struct Period
{
    int period = 0;
    Day date;
    qint64 principal = 0;
    qint64 interest = 0;
    qint64 fee = 0;
    qint64 payment = 0;
    qint64 balance = 0;
    std::optional<qint64> prepaid;
    friend bool operator==(const Period &, const Period &) = default;
};

struct Totals
{
    int count = 0;
    qint64 interest = 0;
    qint64 fee = 0;
    qint64 payment = 0;
    qint64 firstPayment = 0;
    qint64 lastPayment = 0;
    friend bool operator==(const Totals &, const Totals &) = default;
};

struct Result
{
    std::vector<Period> periods;
    Totals totals;
    friend bool operator==(const Result &, const Result &) = default;
};

// Throws PlanError with the message the user sees.
Result compute(const Params &params, const std::vector<Event> &events = {});
// The level instalment of a balance over n periods; throws "金额过大".
qint64 payment(qint64 balance, const LoanDecimal &monthlyRate, qint64 periods);
// Periods needed to repay a balance at a fixed instalment; throws.
int periodsToRepay(qint64 balance, qint64 instalment, const LoanDecimal &monthlyRate);
// The monthly rate of an annual percentage text; throws.
LoanDecimal monthlyRate(const QString &annualRate);

// The decimal type of amounts typed by people and of personal-loan interest.
using PlatformDecimal = boost::multiprecision::cpp_dec_float_50;
// A plain decimal text read exactly; throws PlanError label + "不是数字：" + text.
PlatformDecimal parseDecimal(const QString &text, const QString &label);

} // namespace LoanCalc
