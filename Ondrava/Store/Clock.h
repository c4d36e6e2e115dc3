#pragma once

#include "Day.h"

#include <QDateTime>

// The wall clock: the local date and time now, and the user's day. The features hold this;
// tests hand in a fixed one.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    Day today() const { return Day::fromLocal(now()); }

    // The system's clock: what a feature holds unless it is given another.
    static const Clock &system();
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

inline const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
