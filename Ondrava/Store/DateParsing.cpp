#include "DateParsing.h"

#include "HorizontalSpace.h"

#include <QChar>
#include <QList>
#include <QRegularExpression>
#include <QStringView>

namespace {

struct DatePatterns
{
    QRegularExpression fullDate{QStringLiteral(R"((\d{4})\s*[-/.年]\s*(\d{1,2})\s*[-/.月]\s*(\d{1,2}))")};
    // \A…\z rather than ^…$: a trailing line break must not pass as the whole text.
    QRegularExpression compactDate{QStringLiteral(R"(\A(\d{4})(\d{2})(\d{2})\z)")};
    QRegularExpression monthDay{QStringLiteral(R"(\A(\d{1,2})\s*[-/.月]\s*(\d{1,2})日?\z)")};
    QRegularExpression clock{QStringLiteral(R"((\d{1,2})[:：](\d{2}))")};

    DatePatterns()
    {
        for (QRegularExpression *pattern : {&fullDate, &compactDate, &monthDay, &clock}) {
            // Unicode white space (the ideographic space of Chinese input) and digits.
            pattern->setPatternOptions(QRegularExpression::UseUnicodePropertiesOption);
            // Compile now, so that threads only ever read them.
            pattern->optimize();
        }
    }
};

const DatePatterns &patterns()
{
    static const DatePatterns instance;
    return instance;
}

// \d also takes the digits of other scripts ("２０２４"); they count by their value.
std::optional<qint64> decimalValue(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char32_t c : digits.toUcs4()) {
        const int digit = QChar::digitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The integers of the groups that took part in the match, group 1 first.
std::optional<QList<qint64>> captureIntegers(const QRegularExpressionMatch &match)
{
    QList<qint64> numbers;
    for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
        const QStringView captured = match.capturedView(group);
        if (match.capturedStart(group) < 0 || captured.isEmpty())
            continue;
        const auto value = decimalValue(captured);
        if (!value)
            return std::nullopt;
        numbers.append(*value);
    }
    return numbers;
}

// The numbers of a match when it has at least `count` of them, each small enough for an int;
// none when the text did not match.
std::optional<QList<qint64>> matchNumbers(const QRegularExpressionMatch &match, qsizetype count)
{
    if (!match.hasMatch())
        return std::nullopt;
    auto numbers = captureIntegers(match);
    if (!numbers || numbers->size() < count)
        return std::nullopt;
    for (const qint64 n : *numbers) {
        if (n > 1'000'000'000)
            return std::nullopt;
    }
    return numbers;
}

// Spaces and tabs only: a line break left at either end keeps the text from matching.
QString trimmedText(const std::optional<QString> &text)
{
    return text ? trimmedHorizontalSpace(*text) : QString();
}

std::optional<Day> dayOfParts(const QList<qint64> &numbers)
{
    return Day::make(numbers[0], int(numbers[1]), int(numbers[2]));
}

} // namespace

std::optional<Day> Day::parse(const std::optional<QString> &text, const Day &today)
{
    const QString s = trimmedText(text);
    if (s.isEmpty())
        return std::nullopt;

    if (s == u"今天" || s == u"今日")
        return today;
    if (s == u"明天")
        return today.adding(1);
    if (s == u"后天")
        return today.adding(2);
    if (s == u"昨天")
        return today.adding(-1);

    const DatePatterns &p = patterns();
    if (const auto match = p.fullDate.match(s); match.hasMatch()) {
        const auto numbers = matchNumbers(match, 3);
        return numbers ? dayOfParts(*numbers) : std::nullopt;
    }
    if (const auto match = p.compactDate.match(s); match.hasMatch()) {
        const auto numbers = matchNumbers(match, 3);
        return numbers ? dayOfParts(*numbers) : std::nullopt;
    }
    const auto numbers = matchNumbers(p.monthDay.match(s), 2);
    if (!numbers)
        return std::nullopt;
    const int month = int(numbers->at(0));
    const int day = int(numbers->at(1));
    const auto candidate = Day::make(today.year, month, day);
    if (!candidate)
        return std::nullopt;
    if (!(*candidate < today))
        return candidate;
    // Already past this year: the next one, unless that year has no such day (29 February).
    if (const auto next = Day::make(today.year + 1, month, day))
        return next;
    return candidate;
}

std::optional<ClockTime> parseClockTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto numbers = matchNumbers(patterns().clock.match(*text), 2);
    if (!numbers)
        return std::nullopt;
    const qint64 hour = numbers->at(0);
    const qint64 minute = numbers->at(1);
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return ClockTime{int(hour), int(minute)};
}

std::optional<MonthDay> parseMonthDay(const std::optional<QString> &text)
{
    const QString s = trimmedText(text);
    const DatePatterns &p = patterns();
    if (const auto match = p.fullDate.match(s); match.hasMatch()) {
        const auto numbers = matchNumbers(match, 3);
        if (!numbers)
            return std::nullopt;
        // A birthday that never was ("2024-13-40", "2023-02-29") is no birthday.
        const auto day = dayOfParts(*numbers);
        if (!day)
            return std::nullopt;
        return MonthDay{day->month, day->day, day->year};
    }
    const auto numbers = matchNumbers(p.monthDay.match(s), 2);
    if (!numbers)
        return std::nullopt;
    const qint64 month = numbers->at(0);
    const qint64 day = numbers->at(1);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Without a year, check against a leap year, so that 2月29日 stays a birthday but 4月31日 does not.
    if (!Day::make(2000, int(month), int(day)))
        return std::nullopt;
    return MonthDay{int(month), int(day), std::nullopt};
}

std::optional<DayAndTime> parseDayAndTime(const std::optional<QString> &text, const Day &today)
{
    const QString s = trimmedText(text);
    std::optional<Day> day;
    QString rest;
    if (const auto match = patterns().fullDate.match(s); match.hasMatch()) {
        const auto numbers = matchNumbers(match, 3);
        if (numbers)
            day = dayOfParts(*numbers);
        if (!day)
            return std::nullopt;
        rest = s.mid(match.capturedEnd(0));
    } else {
        const QStringList pieces = s.split(u' ', Qt::SkipEmptyParts);
        const QString piece = pieces.isEmpty() ? s : pieces.first();
        day = Day::parse(piece, today);
        if (!day)
            return std::nullopt;
        rest = s.mid(piece.size());
    }
    int minuteOfDay = 9 * 60;
    if (const auto clock = parseClockTime(rest))
        minuteOfDay = clock->hour * 60 + clock->minute;
    return DayAndTime{*day, minuteOfDay};
}
