#pragma once

#include <QtGlobal>

#include <array>

// Entry i describes lunar year 1901 + i: bits 0–12 the month lengths in calendar order (set =
// 30 days), bits 13–16 the month a leap month follows (0 = none), bits 17 up the days from
// 1900-12-31 to its new year.
extern const std::array<quint64, 199> lunarYearTable;
// Entry i holds the 24 solar-term days of Gregorian year 1901 + i, each the day of month minus
// one as one base-36 digit; terms 2(m − 1) and 2(m − 1) + 1 fall in month m.
extern const std::array<const char *, 200> solarTermTable;
