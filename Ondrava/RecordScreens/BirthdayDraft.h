#pragma once

#include "Day.h"

#include <QString>

#include <optional>

// The editable form of a birthday, solar or lunar, with or without a known birth year.
struct BirthdayDraft
{
    bool lunar = false;
    // The solar birthday; its year is a placeholder (2000) while the birth year is unknown.
    std::optional<Day> date;
    bool knowYear = false;
    std::optional<int> lunarMonth;
    std::optional<int> lunarDay;
    // The lunar birth year as typed; may be empty.
    QString lunarYear;
    // A birth year known while month and day are not.
    std::optional<int> yearOnly;

    friend bool operator==(const BirthdayDraft &, const BirthdayDraft &) = default;

    struct Parts
    {
        std::optional<int> year;
        std::optional<int> month;
        std::optional<int> day;
        friend bool operator==(const Parts &, const Parts &) = default;
    };

    static BirthdayDraft from(std::optional<int> month, std::optional<int> day, std::optional<int> year, bool lunar);
    // The year, month and day to store.
    Parts parts() const;
    // The lunar birth year typed, as it is stored; none while it is not a number.
    std::optional<int> lunarBirthYear() const;
    // Switches between the calendars, converting the date where there is one to convert.
    void setLunar(bool value);
};
