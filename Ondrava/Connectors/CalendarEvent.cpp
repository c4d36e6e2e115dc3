/*
 * Collects reminders, birthdays, document expiries and external calendar events into one map from
 * day to calendar entries. eventsByDay() expands the application's own records for an inclusive
 * range of days, repeating reminders and birthdays once per occurrence; addCalendarEvents() then
 * appends external events to such a map. Entries of a day keep the order in which they were added:
 * reminders, birthdays, documents, events. Ids start with a letter for the kind (r, p, d, e),
 * because records of different kinds may share a number, and repeated entries add a date or year.
 */
#include "CalendarEvent.h"

#include "AppLanguage.h"
#include "CalendarLabels.h"
#include "DocTypes.h"
#include "Document.h"
#include "LunarCalendar.h"
#include "Person.h"
#include "PersonRef.h"
#include "PlaceholderText.h"
#include "Reminder.h"

#include <algorithm>

QString CalendarEvent::kindRaw(Kind kind)
{
    switch (kind) {
    case Kind::reminder:
        return QStringLiteral("reminder");
    case Kind::birthday:
        return QStringLiteral("birthday");
    case Kind::document:
        return QStringLiteral("document");
    case Kind::event:
        return QStringLiteral("event");
    }
    // Reached only by a value outside the enum.
    return {};
}

PeopleById peopleById(const QList<std::shared_ptr<Person>> &people)
{
    PeopleById map;
    for (const auto &person : people) {
        // The first person with an id wins, and null entries are skipped.
        if (person && !map.contains(person->id()))
            map.insert(person->id(), person);
    }
    return map;
}

namespace {

// One reminder on a day is "Reminder", where the reminders' own page is "Reminders".
const char *const kReminderContext = "CalendarEvent";
// The macro only marks the text for translation. The lookup in addReminder() must pass the same
// context, or it would not find this entry.
const char *const kReminder = QT_TRANSLATE_NOOP("CalendarEvent", "提醒");

// The most occurrences of one monthly reminder that are ever shown.
constexpr int MaxMonthlySteps = 600;

// D plus k months; a day past the end of the target month falls on its last day.
Day addMonths(const Day &day, qint64 months)
{
    // Months are counted from year 0 with January as 0, and the division rounds down for negative
    // counts too. 31 January 2024 plus 1 gives index 24289, so year 2024, month 2, and the day is
    // limited to 29.
    const qint64 index = day.year * 12 + (day.month - 1) + months;
    const qint64 year = index >= 0 ? index / 12 : (index - 11) / 12;
    const int month = int(index - year * 12) + 1;
    const Day first{year, month, 1};
    return Day{year, month, std::min(day.day, first.daysInMonth())};
}

QString localFormat(const QString &key, const QString &value)
{
    return fillPlaceholders(localizedText(key), {value});
}

// Looked up in the table of the interface language and filled with plain digits.
QString ageText(qint64 age)
{
    // The text ends with its separator, so the birthday can be appended directly.
    return fillPlaceholders(localizedText(u"%lld 岁 · "_qs, currentLanguage()), {QString::number(age)});
}

void addReminder(CalendarDayItems &items, const Day &from, const Day &to, const Reminder &reminder)
{
    if (reminder.done())
        return;
    std::optional<QString> time;
    // The time is in minutes since midnight: 545 gives "09:05".
    if (const auto minutes = reminder.time())
        time = QString::asprintf("%02d:%02d", *minutes / 60, *minutes % 60);
    const Day date = reminder.day();
    const QString id = u"r"_qs + QString::number(reminder.id());
    const auto item = [&](const QString &itemId, const QString &fallback) {
        // A set time takes the place of the fallback, so the words for monthly, yearly or a plain
        // reminder appear only when there is none.
        return CalendarEvent{itemId, CalendarEvent::Kind::reminder, reminder.title(), time.value_or(fallback),
                             reminder.id()};
    };
    const Repeat rule = reminder.repeatKind();
    if (rule == Repeat::Monthly) {
        // Months before `from` give nothing: start a month short of it, never before the date.
        const qint64 gap = (from.year - date.year) * 12 + (from.month - date.month) - 1;
        // k counts from the reminder's own date, so the limit ends the series 599 months after it,
        // wherever the range starts. For 31 January 2024 and a range from 1 March, gap is 1: k = 1
        // gives 29 February, which is skipped, and k = 2 gives 31 March.
        for (qint64 k = std::max<qint64>(0, gap); k < MaxMonthlySteps; ++k) {
            // Each occurrence is computed from the original date, not from the previous one;
            // otherwise a reminder on the 31st would stay on the 29th after February.
            const Day occurrence = addMonths(date, k);
            if (occurrence > to)
                break;
            if (occurrence >= from)
                items[occurrence].append(item(id + u'-' + occurrence.description(), localizedText(u"每月"_qs)));
        }
    } else if (rule == Repeat::Yearly) {
        for (qint64 year = std::max(from.year, date.year); year <= to.year; ++year) {
            // 29 February falls on the 28th in common years.
            const Day occurrence = Day::make(year, date.month, date.day).value_or(Day{year, date.month, 28});
            if (occurrence >= from && occurrence <= to)
                items[occurrence].append(item(id + u'-' + QString::number(year), localizedText(u"每年"_qs)));
        }
    } else if (date >= from && date <= to) {
        items[date].append(item(id, localizedText(QString::fromUtf8(kReminder), kReminderContext)));
    }
}

void addBirthday(CalendarDayItems &items, const Day &from, const Day &to, const Person &person)
{
    const auto month = person.birthMonth();
    const auto day = person.birthDay();
    if (!month || !day)
        return;
    // Read first because it decides how month and day are checked and converted. The year 2000 in
    // the check is a leap year, so 29 February passes.
    const bool lunar = person.lunarBirthday();
    // A birthday that no year has (31 April, 30 February) reads as none.
    if (lunar ? (*month < 1 || *month > 12 || *day < 1 || *day > 30) : !Day::make(2000, *month, *day))
        return;
    const QString birthday = lunar ? lunarDateText(*month, *day, false) : monthDayText(*month, *day, currentLanguage());
    const QString title = localFormat(u"%@的生日"_qs, person.name());
    // Starts a year early because a lunar birthday late in the year falls in January or February
    // of the next solar year: day 20 of month 12 in lunar 2023 is 30 January 2024. For solar
    // birthdays the extra year is dropped by the range check.
    for (qint64 year = from.year - 1; year <= to.year; ++year) {
        // A lunar 30th falls on the last day of a 29-day month, as the next birthday does.
        const auto occurrence = lunar ? lunarToSolarOrLastDay(year, *month, *day)
                                      : Day::make(year, *month, *day).value_or(Day{year, *month, 28});
        if (!occurrence || *occurrence < from || *occurrence > to)
            continue;
        const auto age = ageOn(*occurrence, person.birthYear(), lunar);
        // Nobody has a birthday before being born.
        if (age && *age < 0)
            continue;
        QString detail = (age ? ageText(*age) : QString()) + birthday;
        // Adds a note when the lunar day had to move to the end of a shorter month.
        if (lunar && lunarBirthdayMoved(*occurrence, *day))
            detail += u" · "_qs + lunarBirthdayMovedText(*month, currentLanguage());
        items[*occurrence].append({u"p"_qs + QString::number(person.id()) + u'-' + QString::number(year),
                                   CalendarEvent::Kind::birthday, title, detail, person.id()});
    }
}

void addDocument(CalendarDayItems &items, const Day &from, const Day &to, const Document &document,
                 const PeopleById &owners)
{
    const auto expiry = document.expiryDay();
    if (!expiry || *expiry < from || *expiry > to)
        return;
    const QString name = DocTypes::displayName(document.type(), document.name());
    QString prefixed = name;
    if (const auto personId = document.personId()) {
        // An owner missing from the map leaves the document's plain name in the title.
        if (const auto owner = owners.value(*personId))
            prefixed = ownedDocumentTitle(name, owner->name(), owner->relation(), currentLanguage());
    }
    items[*expiry].append({u"d"_qs + QString::number(document.id()), CalendarEvent::Kind::document,
                           localFormat(u"%@到期"_qs, prefixed), DocTypes::name(document.type(), currentLanguage()),
                           document.id()});
}

} // namespace

CalendarDayItems eventsByDay(const Day &from, const Day &to, const QList<std::shared_ptr<Reminder>> &reminders,
                             const QList<std::shared_ptr<Person>> &people,
                             const QList<std::shared_ptr<Document>> &documents, const PeopleById &owners)
{
    CalendarDayItems items;
    // An inverted range gives an empty map. Days without entries have no key in the result, as a
    // key is created only when something is appended.
    if (to < from)
        return items;
    for (const auto &reminder : reminders) {
        if (reminder)
            addReminder(items, from, to, *reminder);
    }
    for (const auto &person : people) {
        if (person)
            addBirthday(items, from, to, *person);
    }
    for (const auto &document : documents) {
        if (document)
            addDocument(items, from, to, *document, owners);
    }
    return items;
}

void addCalendarEvents(CalendarDayItems &items, const Day &from, const Day &to, QList<SourceContext::Event> events)
{
    // Sorts the function's own copy, so the caller's list keeps its order. n below is the position
    // after sorting, so an event's id can change when the set of events does.
    SourceContext::sortEvents(events);
    for (qsizetype n = 0; n < events.size(); ++n) {
        const SourceContext::Event &event = events.at(n);
        const Day first = Day::fromLocal(event.start);
        // A timed event that ends at midnight does not reach into the next day.
        Day last = event.allDay ? event.lastDay.value_or(first)
                                : Day::fromLocal(event.end > event.start ? event.end.addMSecs(-1) : event.start);
        if (last < first)
            last = first;
        QString detail = event.allDay ? localizedText(u"全天"_qs)
                                      : event.start.toString(u"HH:mm"_qs) + QChar(0x2013) + event.end.toString(u"HH:mm"_qs);
        if (!event.location.trimmed().isEmpty())
            detail += u" · "_qs + event.location.trimmed();
        const QString title = event.title.trimmed().isEmpty() ? localizedText(u"（无标题）"_qs) : event.title;
        // Clipped to the range, so an event that began earlier shows from the first visible day.
        // Each day gets its own entry with the same title and detail, and the date in the id keeps
        // them apart.
        for (Day day = std::max(first, from); day <= std::min(last, to); day = day.adding(1)) {
            // The last field is 0 because an external event has no record of the application
            // behind it.
            items[day].append({u"e"_qs + QString::number(n) + u'-' + day.description(), CalendarEvent::Kind::event, title,
                               detail, 0});
        }
    }
}
