#pragma once

#include "LoanCalc.h"

#include <QString>

#include <optional>

// The readers of numbers that people and the assistant type into plans: one text always
// means the same amount and rate everywhere. Absent is the only failure.
namespace PlanForm {

// Full-width digits, full stop and comma as ASCII.
QString halfWidth(const QString &text);
// A whole number with an optional sign, nothing else.
std::optional<qint64> integer(const QString &text);
// Only the digits (full-width ones as ASCII), at most `limit` of them.
QString digits(const QString &text, int limit);
// A plain non-negative decimal ("12.", ".5" and "+3" included).
std::optional<LoanCalc::PlatformDecimal> decimal(const QString &text);
// Yuan text ("1.5万", "¥1,200.50元") as whole fen within 64 bits.
std::optional<qint64> fen(const QString &text);
// A percentage from 0 to 100 as its shortest decimal text ("4.90%" gives "4.9").
std::optional<QString> rate(const QString &text);
// Fen as editable yuan text: 12300 gives "123", 12350 gives "123.50"; none gives "".
QString yuanText(std::optional<qint64> fen);

struct Month
{
    int year = 0;
    int month = 0;
    // "yyyy-MM"; none for anything else.
    static std::optional<Month> parse(const std::optional<QString> &text);
    friend bool operator==(const Month &, const Month &) = default;
};

} // namespace PlanForm
