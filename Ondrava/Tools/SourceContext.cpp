/*
 * Turns calendar events and health measurements into short Chinese lines. Events are sorted by
 * start and written one per line, with a closing count when a limit cuts the list. Health points
 * are first reduced to one per kind and local day, then each kind is summed up over a window of
 * days that ends yesterday or today. Days, clock times and windows follow local time, so the same
 * moment can land on another day in another time zone.
 */
#include "SourceContext.h"

#include "HealthKinds.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace SourceContext {

namespace {

QString monthDay(const Day &day)
{
    return QString::asprintf("%02d-%02d", day.month, day.day);
}

QString weekdayZh(const Day &day)
{
    return day.weekdayName(QStringLiteral("zh"));
}

} // namespace

QString clockText(const QDateTime &date)
{
    // An invalid time prints as 00:00.
    const QTime time = date.toLocalTime().time();
    return QString::asprintf("%02d:%02d", time.isValid() ? time.hour() : 0, time.isValid() ? time.minute() : 0);
}

QString valueText(double value)
{
    const double rounded = std::round(value * 10) / 10;
    // The whole-number branch casts to qint64, so infinities, NaN and values of 1e15 or more are
    // kept out of it and go to the formatted print.
    if (std::isfinite(rounded) && rounded == std::round(rounded) && std::fabs(rounded) < 1e15)
        return QString::number(qint64(std::round(rounded)));
    return QString::asprintf("%.1f", rounded);
}

QString Event::line() const
{
    const Day startDay = Day::fromLocal(start);
    QString text = monthDay(startDay) + u' ' + weekdayZh(startDay) + u' ';
    const QString shownTitle = title.trimmed().isEmpty() ? QStringLiteral("（无标题）") : title;
    if (allDay) {
        text += QStringLiteral("全天 ") + shownTitle;
        // The last day is named only when it lies after the first: "03-05 周三 全天 出差（至 03-07）".
        if (lastDay && startDay < *lastDay)
            text += QStringLiteral("（至 ") + monthDay(*lastDay) + QStringLiteral("）");
    } else {
        text += clockText(start) + QChar(0x2013);
        const Day endDay = Day::fromLocal(end);
        // An event that ends on another day shows that day before its end time, as in "03-05 周三
        // 23:00–03-06 01:00 值班".
        if (endDay != startDay)
            text += monthDay(endDay) + u' ';
        text += clockText(end) + u' ' + shownTitle;
    }
    if (!location.trimmed().isEmpty())
        text += QStringLiteral(" @") + location;
    return text;
}

void sortEvents(QList<Event> &events)
{
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        return a.start != b.start ? a.start < b.start : a.title < b.title;
    });
}

QStringList calendarSummary(QList<Event> events, int limit)
{
    // The list is a copy, so sorting leaves the caller's order alone. It has to come before the
    // cut for the earliest events to be the ones kept: 12 events with a limit of 10 give ten lines
    // and a count of 2.
    sortEvents(events);
    QStringList lines;
    for (qsizetype i = 0; i < events.size() && i < limit; ++i)
        lines << events[i].line();
    if (events.size() > limit)
        lines << QStringLiteral("还有 %1 条日程，用 get_calendar_events 查看").arg(events.size() - limit);
    return lines;
}

QStringList healthSummary(const QList<HealthPoint> &points, const Day &today)
{
    // The latest point of each kind and local day.
    QHash<QString, QMap<qint64, HealthPoint>> kept;
    for (const HealthPoint &point : points) {
        auto &days = kept[point.kind];
        const qint64 day = Day::fromLocal(point.at).dayNumber();
        const auto found = days.constFind(day);
        // On equal times the point later in the list replaces the earlier one.
        if (found == days.constEnd() || !(found->at > point.at))
            days.insert(day, point);
    }
    enum class Rule { Daily, Weekly, Monthly };
    // The order here is the order of the lines, and a kind not listed is never reported.
    static const QList<QPair<QString, Rule>> kinds{
        {"steps", Rule::Daily},  {"exercise", Rule::Daily},         {"sleep", Rule::Weekly},     {"heart_rate", Rule::Weekly},
        {"weight", Rule::Monthly}, {"blood_pressure", Rule::Monthly}, {"blood_sugar", Rule::Monthly},
    };
    const qint64 todayNumber = today.dayNumber();
    QStringList lines;
    for (const auto &[kind, rule] : kinds) {
        const auto days = kept.value(kind);
        const QString unit = HealthKinds::unit(kind);
        // Offsets in days from today, both ends included. Daily kinds take the seven days before
        // today, weekly ones the seven days up to today, monthly ones the thirty days up to today.
        const int lo = rule == Rule::Daily ? -7 : rule == Rule::Weekly ? -6 : -29;
        const int hi = rule == Rule::Daily ? -1 : 0;
        QList<QPair<qint64, HealthPoint>> window;
        for (auto it = days.constBegin(); it != days.constEnd(); ++it) {
            const qint64 offset = it.key() - todayNumber;
            if (offset >= lo && offset <= hi)
                window.append({it.key(), it.value()});
        }
        double sum = 0;
        for (const auto &entry : window)
            sum += entry.second.value;
        const qsizetype n = window.size();
        // The divisor is the number of days with a record, not the window's length: 6000, 7000 and
        // 8000 steps on three days average 7000.
        const double average = n > 0 ? sum / double(n) : 0;
        QStringList parts;
        // Named apart: clang 14 lambdas cannot capture a structured binding.
        const bool pressure = kind == QLatin1String("blood_pressure");
        // Needs a non-empty window, which the callers check through n > 0. The map is ordered by
        // day, so the last entry is the most recent.
        const auto lastText = [&] {
            const auto &last = window.last();
            QString value = valueText(last.second.value);
            if (pressure && last.second.value2)
                value += u'/' + valueText(*last.second.value2);
            return QStringLiteral("最近 ") + value + u' ' + unit + QStringLiteral("（") + monthDay(Day::fromDayNumber(last.first))
                + QStringLiteral("）");
        };
        if (rule == Rule::Daily) {
            if (n > 0)
                parts << QStringLiteral("近 7 天日均 %1 ").arg(std::llround(average)) + unit + QStringLiteral("（%1 天有记录）").arg(n);
            // Today is still running, so its figure stands apart and does not pull the average
            // down.
            if (days.contains(todayNumber))
                parts << QStringLiteral("今天 ") + valueText(days.value(todayNumber).value) + u' ' + unit;
        } else if (rule == Rule::Weekly) {
            if (n > 0) {
                // Sleep keeps one decimal because rounding would hide a half; the other weekly
                // kind is shown whole.
                const QString shown = kind == QLatin1String("sleep") ? valueText(average) : QString::number(std::llround(average));
                parts << QStringLiteral("近 7 天平均 ") + shown + u' ' + unit + QStringLiteral("（%1 天有记录）").arg(n);
                parts << lastText();
            }
        } else if (n > 0) {
            parts << lastText();
            if (kind == QLatin1String("weight") && n >= 2) {
                // Latest minus earliest day in the window: 70.2 then 69.5 gives "-0.7", and no
                // change gives "+0". One weighing has nothing to compare with, hence n >= 2.
                QString change = valueText(window.last().second.value - window.first().second.value);
                if (!change.startsWith(u'-'))
                    change.prepend(u'+');
                parts << QStringLiteral("30 天内 ") + change + u' ' + unit;
            }
        }
        if (!parts.isEmpty())
            lines << HealthKinds::label(kind) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
    }
    return lines;
}

} // namespace SourceContext
