/*
 * Reads typed numbers into exact values, going through decimal arithmetic so that no binary
 * rounding touches an amount or a rate. fen and rate first bring the text to half-width form and
 * strip its decoration, then hand the rest to decimal, which admits plain digits with at most one
 * point. Failures come back as an empty optional, including a PlanError thrown by the calculator's
 * parser.
 */
#include "PlanForm.h"

#include "HorizontalSpace.h"
#include "Money.h"
#include "PlanError.h"
#include "SignedDigits.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace PlanForm {

namespace {

using Decimal = LoanCalc::PlatformDecimal;

// Longer texts cannot be an amount or a rate that fits; refusing them keeps reading bounded.
constexpr qsizetype kLongestNumber = 80;

struct Unit
{
    QChar suffix;
    int multiplier;
};

// The suffixes for 100000000, 10000, 1000 and 100. fen takes off a single one, so a text with two
// stacked units is refused by decimal.
const std::array<Unit, 4> &amountUnits()
{
    static const std::array<Unit, 4> units{{{QChar(0x4EBF), 100000000}, {QChar(0x4E07), 10000}, {QChar(0x5343), 1000}, {QChar(0x767E), 100}}};
    return units;
}

// The shortest plain text of a non-negative value that has few enough digits.
QString plainText(const Decimal &value)
{
    std::string text = value.str(60, std::ios_base::fixed);
    if (text.find('.') != std::string::npos) {
        // The point stops the trimming, so "100.000" becomes "100" and not "1".
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text.empty() || text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

} // namespace

QString halfWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E)
            c = u'.';
        else if (u == 0xFF0C)
            c = u',';
    }
    return out;
}

std::optional<qint64> integer(const QString &text)
{
    const QString trimmed = trimmedHorizontalSpace(text);
    if (trimmed.size() > kLongestNumber || !isSignedDigits(trimmed))
        return std::nullopt;
    // The length limit still admits numbers beyond 64 bits; toLongLong reports those through ok.
    bool ok = false;
    const qint64 value = (trimmed.startsWith(u'+') ? trimmed.mid(1) : trimmed).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString digits(const QString &text, int limit)
{
    QString out;
    // Other characters are skipped and do not end the reading: "12a3" with a limit of 3 gives
    // "123".
    for (QChar c : text) {
        if (out.size() >= limit)
            break;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            out += c;
        else if (u >= 0xFF10 && u <= 0xFF19)
            out += QChar(u'0' + (u - 0xFF10));
    }
    return out;
}

std::optional<Decimal> decimal(const QString &text)
{
    // No sign but "+", no exponent and no spaces; a lone "." fails because both branches need a
    // digit.
    static const QRegularExpression pattern(QStringLiteral("^\\+?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (text.size() > kLongestNumber || !pattern.match(text).hasMatch())
        return std::nullopt;
    QString body = text;
    if (body.startsWith(u'+'))
        body.remove(0, 1);
    // The pattern allows ".5" and "12."; they reach the parser as "0.5" and "12".
    if (body.startsWith(u'.'))
        body.prepend(u'0');
    if (body.endsWith(u'.'))
        body.chop(1);
    try {
        return LoanCalc::parseDecimal(body, QStringLiteral("金额"));
    } catch (const PlanError &) {
        return std::nullopt;
    }
}

std::optional<qint64> fen(const QString &text)
{
    QString body = trimmedHorizontalSpace(halfWidth(text));
    if (body.startsWith(QChar(0x00A5)))
        body.remove(0, 1);
    if (body.startsWith(QChar(0xFFE5)))
        body.remove(0, 1);
    // The yuan sign must go before the unit is looked for, since "1.5万元" ends with it. That text
    // then gives 1.5 × 10000 × 100 = 1500000 fen.
    if (body.endsWith(QChar(0x5143)))
        body.chop(1);
    body.remove(u',');
    body.remove(u' ');
    if (body.isEmpty())
        return std::nullopt;
    int multiplier = 1;
    for (const Unit &unit : amountUnits()) {
        if (body.endsWith(unit.suffix)) {
            body.chop(1);
            multiplier = unit.multiplier;
            break;
        }
    }
    const auto value = decimal(body);
    if (!value)
        return std::nullopt;
    const Decimal total = *value * multiplier * 100;
    // A fraction of a fen is refused, not rounded: "0.005" would be half a fen.
    if (total != boost::multiprecision::trunc(total))
        return std::nullopt;
    // The range is checked while the value is still a decimal, before the conversion to 64 bits.
    if (total > Decimal("9223372036854775807"))
        return std::nullopt;
    const qint64 whole = total.convert_to<qint64>();
    if (Decimal(whole) != total)
        return std::nullopt;
    return whole;
}

std::optional<QString> rate(const QString &text)
{
    QString body = trimmedHorizontalSpace(halfWidth(text));
    if (body.endsWith(u'%'))
        body = trimmedHorizontalSpace(body.chopped(1));
    // A comma is a decimal point in a rate, whereas fen drops it as a thousands separator: "3,1"
    // means 3.1 here, and "1,234.5" fails with two points.
    body.replace(u',', u'.');
    const auto value = decimal(body);
    if (!value || *value > 100)
        return std::nullopt;
    return plainText(*value);
}

QString yuanText(std::optional<qint64> fen)
{
    return fen ? formatFen(*fen, MoneyStyle::plain()) : QString();
}

std::optional<Month> Month::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    std::vector<qint64> numbers;
    for (const QString &piece : text->split(u'-', Qt::SkipEmptyParts)) {
        if (const auto number = integer(piece))
            numbers.push_back(*number);
    }
    // Exactly two numbers are wanted, so a full day such as "2024-03-05" is not taken for a month.
    if (numbers.size() != 2 || numbers[0] < 1 || numbers[0] > 9999 || numbers[1] < 1 || numbers[1] > 12)
        return std::nullopt;
    return Month{int(numbers[0]), int(numbers[1])};
}

} // namespace PlanForm
