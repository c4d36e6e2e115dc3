#pragma once

#include "Clock.h"

// A clock that stands where the test puts it: at local noon of a day, or at a moment.
class TestClock final : public Clock
{
public:
    TestClock() = default;
    explicit TestClock(const Day &day) { setToday(day); }
    explicit TestClock(const QDateTime &at) : at(at) {}
    QDateTime now() const override { return at; }

    void setToday(const Day &day) { at = day.localDate(12 * 60); }

    QDateTime at;
};
