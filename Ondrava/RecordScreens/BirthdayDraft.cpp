/*
 * Turns the stored parts of a birthday into an editable draft and back, and moves a draft between
 * the solar and lunar calendars. from() picks one of three forms: lunar, solar, or a year alone.
 * parts() makes the same choice in reverse, from the fields filled in at that moment.
 */
#include "BirthdayDraft.h"

#include "LunarCalendar.h"
#include "Region.h"
#include "TextCut.h"

#include <QRegularExpression>

#include <limits>

namespace {

// A decimal integer with an optional sign, the whole text; none otherwise or beyond int.
std::optional<int> signedInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    // The longest int, "-2147483648", has 11 characters; an 11-character text beyond int is caught
    // by toInt.
    if (text.size() > 11 || !pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

BirthdayDraft BirthdayDraft::from(std::optional<int> month, std::optional<int> day, std::optional<int> year, bool lunar)
{
    BirthdayDraft draft;
    // A lunar flag without a month is not enough: such input falls through to the forms below.
    if (lunar && month) {
        draft.lunar = true;
        draft.lunarMonth = month;
        draft.lunarDay = day;
        draft.lunarYear = year ? QString::number(*year) : QString();
        draft.knowYear = year.has_value();
        return draft;
    }
    if (month && day) {
        // 2000 is a leap year, so 29 February with no known year is still a real date.
        draft.date = Day::make(year.value_or(2000), *month, *day);
        draft.knowYear = year.has_value();
        return draft;
    }
    draft.knowYear = true;
    draft.yearOnly = year;
    return draft;
}

BirthdayDraft::Parts BirthdayDraft::parts() const
{
    if (lunar && lunarMonth && lunarDay)
        return {lunarBirthYear(), lunarMonth, lunarDay};
    if (!lunar && date) {
        std::optional<int> year;
        // With knowYear off the placeholder year is left out. A year beyond int is left out too,
        // while month and day are kept.
        if (knowYear && date->year >= std::numeric_limits<int>::min() && date->year <= std::numeric_limits<int>::max())
            year = int(date->year);
        return {year, date->month, date->day};
    }
    return {yearOnly, std::nullopt, std::nullopt};
}

std::optional<int> BirthdayDraft::lunarBirthYear() const
{
    return signedInteger(trimSpacesTabs(lunarYear));
}

void BirthdayDraft::setLunar(bool value)
{
    // Conversion runs only when the flag really changes, so setting the same calendar twice leaves
    // the date alone. If no lunar date is found, the old lunar fields stay and the flag still
    // switches.
    if (value && !lunar && date) {
        if (const auto converted = solarToLunar(*date)) {
            lunarMonth = converted->month;
            lunarDay = converted->day;
            lunarYear = knowYear ? QString::number(converted->year) : QString();
        }
    } else if (!value && lunar && lunarMonth && lunarDay) {
        // A lunar month and day fall on different solar dates from year to year, so without a
        // readable year the solar date is cleared.
        if (const auto year = signedInteger(lunarYear)) {
            // None for a 30th that month lacked that year: no solar day is made up.
            date = lunarToSolar(*year, *lunarMonth, *lunarDay);
            knowYear = true;
        } else {
            date.reset();
        }
    }
    lunar = value;
}
