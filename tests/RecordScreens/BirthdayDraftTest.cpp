/*
 * Checks how a birthday stored as optional month, day and year plus a lunar flag becomes an
 * editable draft, and how the draft turns back into those fields. from() fills the draft, parts()
 * reads it out again, and setLunar() converts the entered day between the two calendars. The tests
 * also write the public members directly to set up states in between.
 */
#include "BirthdayDraft.h"

#include <gtest/gtest.h>

namespace {

using Parts = BirthdayDraft::Parts;

TEST(BirthdayDraft, FromStoredFieldsAndBack)
{
    const struct
    {
        const char *name;
        std::optional<int> month, day, year;
        bool lunar;
        // Parts lists year, month, day, while from() takes month, day, year.
        Parts parts;
    } cases[] = {
        {"29 February without year", 2, 29, std::nullopt, false, {std::nullopt, 2, 29}},
        {"solar with year", 3, 5, 1990, false, {1990, 3, 5}},
        {"lunar flag without month: year only", std::nullopt, std::nullopt, 1960, true, {1960, std::nullopt, std::nullopt}},
        {"lunar with year", 8, 15, 1966, true, {1966, 8, 15}},
        {"lunar without day falls back to the year only", 8, std::nullopt, std::nullopt, true,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"month 13 from sync stores nothing of it", 13, 40, std::nullopt, false, {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BirthdayDraft::from(c.month, c.day, c.year, c.lunar).parts(), c.parts);
    }
    // A 29 February without a year is held as a day in 2000, a leap year, so the date exists;
    // knowYear stays false and keeps 2000 out of parts().
    const BirthdayDraft leap = BirthdayDraft::from(2, 29, std::nullopt, false);
    EXPECT_EQ(leap.date, Day::make(2000, 2, 29));
    EXPECT_FALSE(leap.knowYear);
    const BirthdayDraft yearOnly = BirthdayDraft::from(std::nullopt, std::nullopt, 1960, true);
    EXPECT_FALSE(yearOnly.lunar);
    EXPECT_TRUE(yearOnly.knowYear);
}

TEST(BirthdayDraft, SwitchingCalendars)
{
    BirthdayDraft known = BirthdayDraft::from(2, 10, 2024, false);
    known.setLunar(true);
    EXPECT_EQ(known.lunarMonth, 1);
    EXPECT_EQ(known.lunarDay, 1);
    EXPECT_EQ(known.lunarYear, QStringLiteral("2024"));
    BirthdayDraft unknown = BirthdayDraft::from(2, 10, std::nullopt, false);
    // The date gets a full year here while knowYear stays false; switching must not pass that year
    // off as one that was entered.
    unknown.date = Day::make(2024, 2, 10);
    unknown.setLunar(true);
    EXPECT_TRUE(unknown.lunarYear.isEmpty());

    BirthdayDraft back = BirthdayDraft::from(1, 1, 2024, true);
    back.setLunar(false);
    EXPECT_EQ(back.date, Day::make(2024, 2, 10));
    EXPECT_TRUE(back.knowYear);

    // A 30th that the month lacked that year (lunar 2024's twelfth had 29 days) has no solar day;
    // one that it had is converted.
    BirthdayDraft missing = BirthdayDraft::from(12, 30, 2024, true);
    missing.setLunar(false);
    EXPECT_FALSE(missing.date);
    EXPECT_TRUE(missing.knowYear);
    BirthdayDraft thirtieth = BirthdayDraft::from(12, 30, 2023, true);
    thirtieth.setLunar(false);
    EXPECT_EQ(thirtieth.date, Day::make(2024, 2, 9));

    // Switching parses the year as typed; storing trims spaces and tabs first.
    BirthdayDraft spaced = BirthdayDraft::from(1, 1, std::nullopt, true);
    spaced.lunarYear = QStringLiteral(" 1966");
    EXPECT_EQ(spaced.parts().year, 1966);
    spaced.setLunar(false);
    EXPECT_FALSE(spaced.date);
    spaced.lunarYear = QStringLiteral("abc");
    // Setting the member directly skips the conversion in setLunar(), so parts() meets the
    // unreadable year itself: it drops the year and keeps month and day.
    spaced.lunar = true;
    EXPECT_EQ(spaced.parts(), (Parts{std::nullopt, 1, 1}));
}

} // namespace
