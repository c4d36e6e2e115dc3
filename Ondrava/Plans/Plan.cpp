/*
 * Turns stored plan and entry records into the value types the plan kinds work on, and supplies
 * the readers and date rules around them. The two fromRecord functions copy fields and parse the
 * JSON texts into objects. parseDay and paramInt read loosely typed values through signedInteger
 * and wholeNumber and report unreadable input as none. planTriggers and oneMonthLater do calendar
 * arithmetic on the day they are given; nothing here reads a clock or keeps state between calls.
 */
#include "Plan.h"

#include "PlanRecord.h"

#include <QStringList>

#include <cmath>

JSONObject jsonObjectOfText(const QString &text)
{
    if (const auto value = JSON::parse(text); value && value->isObject())
        return value->objectValue();
    // Malformed text and JSON that is not an object both end here, so a caller sees missing
    // parameters instead of an error.
    return {};
}

Plan Plan::fromRecord(const PlanRecord &record)
{
    Plan plan;
    plan.id = record.id();
    plan.uid = record.uid();
    plan.kind = record.kind();
    plan.title = record.title();
    plan.params = jsonObjectOfText(record.params());
    plan.status = record.status();
    plan.personId = record.personId();
    plan.logExpense = record.logExpense();
    return plan;
}

PlanEntry PlanEntry::fromRecord(const PlanEntryRecord &record)
{
    PlanEntry entry;
    entry.type = record.type();
    entry.date = Day::fromDayNumber(record.date());
    entry.period = record.period();
    entry.amount = record.amount();
    entry.data = jsonObjectOfText(record.data());
    entry.id = record.id();
    entry.uid = record.uid();
    return entry;
}

OccState unpaidState(const Day &date, const Day &today)
{
    if (date < today)
        return OccState::Overdue;
    return date == today ? OccState::Due : OccState::Upcoming;
}

bool PlanSummary::isFinished() const
{
    // A default-constructed summary holds a Loan without a next period, so it reads as finished.
    if (const auto *loan = std::get_if<Loan>(&value))
        return !loan->nextPeriod;
    if (const auto *iou = std::get_if<Iou>(&value))
        return iou->remaining == 0;
    return false;
}

namespace {

std::optional<qint64> signedInteger(const QString &text)
{
    bool ok = false;
    QString body = text;
    if (body.startsWith(u'+'))
        body.remove(0, 1);
    if (body.isEmpty() || body.startsWith(u'+'))
        return std::nullopt;
    // ASCII digits are checked by hand because toLongLong also accepts surrounding spaces; it is
    // left to report overflow and a lone "-".
    for (qsizetype i = body.startsWith(u'-') ? 1 : 0; i < body.size(); ++i) {
        if (body.at(i) < u'0' || body.at(i) > u'9')
            return std::nullopt;
    }
    const qint64 value = body.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> wholeNumber(double value)
{
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    // 2^63 itself is excluded: the largest qint64 has no exact double, and converting a double
    // outside the range is undefined.
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

} // namespace

std::optional<Day> parseDay(const QString &text)
{
    const QStringList pieces = text.left(10).split(u'-', Qt::SkipEmptyParts);
    std::vector<qint64> numbers;
    // Pieces that are not integers are dropped, so "2024-xx-05" leaves two numbers and fails the
    // count below.
    for (const QString &piece : pieces) {
        if (const auto number = signedInteger(piece))
            numbers.push_back(*number);
    }
    if (numbers.size() != 3 || numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31)
        return std::nullopt;
    return Day::make(numbers[0], int(numbers[1]), int(numbers[2]));
}

std::optional<qint64> paramInt(const QString &key, const JSONObject &params)
{
    const auto it = params.find(key);
    if (it == params.end())
        return std::nullopt;
    const JSON &value = it->second;
    if (value.isNumber())
        return wholeNumber(value.numberValue());
    if (!value.isString())
        return std::nullopt;
    const QString text = value.stringValue();
    QString withoutCommas = text;
    withoutCommas.remove(u',');
    // Once the text reads as a number, its wholeness decides: "3.5" gives none without a try at
    // the integer reader below.
    if (const auto number = parseFloatText(withoutCommas))
        return wholeNumber(*number);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return signedInteger(trimmed);
}

QSet<int> paidPeriods(const std::vector<PlanEntry> &entries)
{
    QSet<int> out;
    for (const PlanEntry &entry : entries) {
        if (entry.type == QLatin1String("paid") && entry.period)
            out.insert(*entry.period);
    }
    return out;
}

std::vector<PlanTrigger> planTriggers(const QString &uid, int period, const std::vector<std::pair<QString, Day>> &stages,
                                      const Day &today)
{
    const auto make = [&](const QString &stage, const Day &day) {
        return PlanTrigger{QStringLiteral("plan:%1:%2:%3").arg(uid).arg(period).arg(stage), day, stage, period};
    };
    std::vector<PlanTrigger> out;
    // Walks backwards to find the latest stage reached, which relies on the stages being in
    // ascending order of day. With stages on the 7th, 9th and 12th and today the 10th, the 9th is
    // sent dated the 10th and the 7th is skipped.
    for (auto it = stages.rbegin(); it != stages.rend(); ++it) {
        if (it->second <= today) {
            out.push_back(make(it->first, today));
            break;
        }
    }
    const Day horizon = today.adding(60);
    for (const auto &[stage, day] : stages) {
        // Strictly after today, so a stage due today is not added a second time after the
        // catch-up.
        if (day > today && day <= horizon)
            out.push_back(make(stage, day));
    }
    return out;
}

Day oneMonthLater(const Day &day)
{
    // Months counted from year 0, plus one: December 2024 gives 24300, which is year 2025 and
    // month 1.
    const qint64 index = day.year * 12 + (day.month - 1) + 1;
    // Division truncates towards zero, so negative indexes are rounded down by hand to keep the
    // month within 1 to 12.
    const qint64 year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const int month = int(index - year * 12) + 1;
    const int last = Day{year, month, 1}.daysInMonth();
    return Day{year, month, std::min(day.day, last)};
}

QString planDayText(const Day &day)
{
    return day.description();
}
