#pragma once

#include "Day.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Short Chinese lines about calendar events and health measurements for the model.
namespace SourceContext {

struct Event
{
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    // For an all-day event, the last day it covers.
    std::optional<Day> lastDay;
    QString location;

    // "03-05 周三 09:30–10:00 周会 @三楼会议室"
    QString line() const;
};

struct HealthPoint
{
    QString kind;
    QDateTime at;
    double value = 0;
    std::optional<double> value2;
};

// "%02d:%02d" in the user's time zone.
QString clockText(const QDateTime &date);
// One decimal at most: 7.25 → 7.3, 8.0 → 8.
QString valueText(double value);
// By start, then title; stable.
void sortEvents(QList<Event> &events);
// At most `limit` lines and one line counting the rest.
QStringList calendarSummary(QList<Event> events, int limit);
// One line per reported kind: steps, exercise, sleep, heart rate, weight, blood pressure, blood sugar.
QStringList healthSummary(const QList<HealthPoint> &points, const Day &today);

} // namespace SourceContext
