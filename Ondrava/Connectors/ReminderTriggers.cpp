/*
 * Turns documents, people and reminders into dated notices for a window of days that starts today.
 * buildTriggers walks the three lists in turn, works out which days fall inside the window, words
 * the notices in the given language and sorts the result; the smaller functions supply the wording
 * and the date arithmetic. Nothing is remembered between calls, so a notice is recognised from one
 * pass to the next by its dedupeKey, which is built from the record and the day and not from the
 * wording.
 */
#include "ReminderTriggers.h"

#include "AppLanguage.h"
#include "DocTypes.h"
#include "PersonRef.h"
#include "PlaceholderText.h"

#include <algorithm>

namespace {

// The key looked up in the language, its "%@" and "%lld" filled in order.
QString text(const QString &key, const QString &language, const QStringList &arguments = {})
{
    return fillPlaceholders(localizedText(key, language), arguments);
}

// A text about `count` days or years: its form for the count, "%n" the count.
QString countText(const QString &key, qint64 count, const QString &language, const QStringList &arguments = {})
{
    return fillPlaceholders(localizedCount(key, count, language), arguments);
}

// The day part of the dedupe keys, also shown as the expiry date outside English. A changed format
// would give existing notices a new identity.
QString triggerDayKey(const Day &day)
{
    return day.description();
}

// The days before expiry on which a notice falls due, 0 being the expiry day itself. The lists are
// static because a reference to them is returned.
const QList<int> &documentStages(const QString &type)
{
    static const QList<int> longer = {180, 90, 30, 7, 0};
    static const QList<int> shorter = {30, 7, 1, 0};
    return isLongValidityKind(type) ? longer : shorter;
}

} // namespace

std::optional<Repeat> repeatFromRaw(const QString &raw)
{
    if (raw == u"NONE")
        return Repeat::None;
    if (raw == u"MONTHLY")
        return Repeat::Monthly;
    if (raw == u"YEARLY")
        return Repeat::Yearly;
    return std::nullopt;
}

// Anything but the two repeating values is written as NONE, which repeatFromRaw reads back as
// Repeat::None.
QString repeatRaw(Repeat repeat)
{
    switch (repeat) {
    case Repeat::Monthly:
        return u"MONTHLY"_qs;
    case Repeat::Yearly:
        return u"YEARLY"_qs;
    case Repeat::None:
        break;
    }
    return u"NONE"_qs;
}

Day nextYearlyDay(const Day &today, const Day &date)
{
    for (qint64 year = today.year;; ++year) {
        // A 29 February that the year lacks becomes the 28th. With today 1 March 2025, the try for
        // 2025 gives 28 February, which is past, so the answer is 28 February 2026. The loop ends
        // with the second year at the latest, since any day of next year is after today.
        const Day candidate = Day::make(year, date.month, date.day).value_or(Day{year, date.month, 28});
        if (candidate >= today)
            return candidate;
    }
}

std::optional<Day> nextOccurrence(const Day &today, const Day &date, Repeat rule)
{
    // Today or a day still to come is the answer for every rule, so the branches below deal only
    // with past dates.
    if (date >= today)
        return date;
    switch (rule) {
    case Repeat::None:
        return std::nullopt;
    case Repeat::Monthly: {
        // Jump close to today first; counted from the item's own date each time, so a 31st
        // comes back as the month's last day.
        const qint64 base = date.year * 12 + (date.month - 1);
        // k counts months after the item's own month. For 31 January 2024 seen on 10 April 2024
        // the difference is 3, so k starts at 2: 31 March is past, then k = 3 gives April, cut to
        // the 30th. The minimum of 1 skips the item's own day, already known to be past.
        const qint64 start = std::max<qint64>(1, (today.year * 12 + (today.month - 1)) - base - 1);
        for (qint64 k = start; k <= 100000; ++k) {
            const qint64 months = base + k;
            // Integer division truncates toward zero, so negative counts need the shift by 11 to
            // round down: months = -1 gives year -1 and month 12, where plain division would give
            // year 0 and month 0.
            const qint64 year = months >= 0 ? months / 12 : (months - 11) / 12;
            const int month = int(months - year * 12) + 1;
            const Day candidate{year, month, std::min(date.day, Day{year, month, 1}.daysInMonth())};
            if (candidate >= today)
                return candidate;
        }
        return std::nullopt;
    }
    case Repeat::Yearly:
        return nextYearlyDay(today, date);
    }
    return std::nullopt;
}

QString triggerDocTitle(const QString &language, const DocInfo &document)
{
    QString base = document.name;
    // Chinese titles use the document's own name. Other languages use the name of its type, unless
    // the type is "other" and the document has a name.
    if (language != u"zh") {
        base = document.type == u"other" && !document.name.isEmpty() ? document.name
                                                                      : DocTypes::name(document.type, language);
    }
    if (!document.ownerName)
        return base;
    return ownedDocumentTitle(base, *document.ownerName, document.ownerRelation.value_or(QString()), language);
}

QString expiryBody(const QString &type, qint64 days, const Day &expiry, const QString &language)
{
    // `days` is the stage for a planned notice and the days really left for a late one. A
    // long-validity document so gets the renewal advice at 180 and 90 days and the plain date from
    // 30 down.
    if (isLongValidityKind(type) && days >= 90)
        return text(u"出境通常要求剩余 6 个月以上有效期，建议现在预约换发。"_qs, language);
    const QString day = language == u"en" ? expiry.longText(language) : triggerDayKey(expiry);
    return text(u"到期日 %@，点我看看怎么续办。"_qs, language, {day});
}

QString birthdayTodayTitle(const PersonInfo &person, const QString &language)
{
    return person.isSelf ? text(u"今天是我的生日"_qs, language) : text(u"今天是%@的生日"_qs, language, {person.name});
}

QString birthdayTomorrowTitle(const PersonInfo &person, const QString &language)
{
    return person.isSelf ? text(u"明天是我的生日"_qs, language) : text(u"明天是%@的生日"_qs, language, {person.name});
}

QString birthdayCountdownTitle(qint64 days, const PersonInfo &person, const QString &language)
{
    if (person.isSelf)
        return countText(u"我的生日还有 %n 天"_qs, days, language);
    return countText(u"%@的生日还有 %n 天"_qs, days, language, {person.name});
}

void sortTriggers(QList<Trigger> &triggers)
{
    std::stable_sort(triggers.begin(), triggers.end(), [](const Trigger &a, const Trigger &b) {
        // Kinds compare as text, so on one day birthdays come before documents and documents
        // before reminders.
        if (a.date != b.date)
            return a.date < b.date;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.refId < b.refId;
    });
}

QList<Trigger> buildTriggers(const Day &today, const QList<DocInfo> &documents, const QList<PersonInfo> &people,
                             const QList<ReminderInfo> &reminders, int horizonDays, const QString &language)
{
    QList<Trigger> out;
    const Day horizon = today.adding(horizonDays);
    const QString documentKind = u"document"_qs;

    for (const DocInfo &document : documents) {
        if (!document.expiry)
            continue;
        const Day expiry = *document.expiry;
        const QString title = triggerDocTitle(language, document);
        const QString keyBase = u"doc:"_qs + QString::number(document.id) + u':';
        // An expired document gets a single notice, dated today on every pass. Its key holds the
        // expiry day and not today, so the notice keeps one identity while its day count grows.
        if (expiry < today) {
            const qint64 since = today.dayNumber() - expiry.dayNumber();
            out.append({keyBase + u"expired:"_qs + triggerDayKey(expiry), today, text(u"%@已过期"_qs, language, {title}),
                        countText(u"已过期 %n 天，建议尽快办理换领。"_qs, since, language),
                        documentKind, document.id});
            continue;
        }
        const qint64 daysLeft = expiry.dayNumber() - today.dayNumber();
        const QList<int> &stages = documentStages(document.type);
        std::optional<int> passed;
        // Finds the most recent stage whose day has gone by, which is the smallest such number. A
        // long-validity document 50 days from expiry has passed 180 and 90, so `passed` is 90.
        for (int stage : stages) {
            if (stage > 0 && expiry.adding(-stage) < today)
                passed = passed ? std::min(*passed, stage) : stage;
        }
        // Makes up for the passed stage: in that example a notice dated today says 50 days but
        // carries the key of stage 90, so both count as one notice. If a stage falls exactly on
        // today, the loop below makes the notice and none is added here. The cap keeps the count
        // within int for the cast.
        if (passed && daysLeft > 0 && !stages.contains(int(std::min<qint64>(daysLeft, 1000000)))) {
            out.append({keyBase + triggerDayKey(expiry) + u':' + QString::number(*passed), today,
                        countText(u"%@还有 %n 天到期"_qs, daysLeft, language, {title}),
                        expiryBody(document.type, daysLeft, expiry, language), documentKind, document.id});
        }
        for (int stage : stages) {
            const Day on = expiry.adding(-stage);
            // Both ends belong to the window: a stage falling today or on the horizon itself is
            // kept.
            if (on < today || on > horizon)
                continue;
            const QString stageTitle = stage == 0
                                           ? text(u"%@今天到期"_qs, language, {title})
                                           : countText(u"%@还有 %n 天到期"_qs, stage, language, {title});
            out.append({keyBase + triggerDayKey(expiry) + u':' + QString::number(stage), on, stageTitle,
                        expiryBody(document.type, stage, expiry, language), documentKind, document.id});
        }
    }

    for (const PersonInfo &person : people) {
        const auto next = nextBirthday(today, person.month, person.day, person.lunar);
        if (!next)
            continue;
        QString body;
        if (person.year) {
            // Reckoned for the coming birthday and not for today, so the text gives the age the
            // person will reach.
            const auto age = ageOn(*next, person.year, person.lunar);
            // No age before the person was born.
            if (age && *age >= 0)
                body = countText(u"%n 岁生日。"_qs, *age, language);
        }
        if (person.lunar && lunarBirthdayMoved(*next, person.day))
            body += text(u"%@。"_qs, language, {lunarBirthdayMovedText(person.month, language)});
        body += person.isSelf ? text(u"生日快乐！要我帮你安排一下这一天吗？"_qs, language)
                              : text(u"要我帮你想想祝福语或礼物吗？"_qs, language);
        // The user's own key has no record id, so it does not depend on which person record stands
        // for the user; refId still carries that id.
        const QString keyBase = (person.isSelf ? u"bday:self"_qs : u"bday:"_qs + QString::number(person.id)) + u':'
                                + triggerDayKey(*next) + u':';
        const qint64 daysUntil = next->dayNumber() - today.dayNumber();
        std::optional<int> passed;
        for (int stage : {7, 1}) {
            if (next->adding(-stage) < today)
                passed = passed ? std::min(*passed, stage) : stage;
        }
        // As with documents, a passed stage is made up today: 3 days ahead, stage 7 is gone and
        // its key is used. Days 7, 1 and 0 are excluded because the loop below has a notice for
        // each.
        if (passed && daysUntil > 0 && daysUntil != 1 && daysUntil != 7)
            out.append({keyBase + QString::number(*passed), today, birthdayCountdownTitle(daysUntil, person, language),
                        body, u"birthday"_qs, person.id});
        for (int stage : {7, 1, 0}) {
            const Day on = next->adding(-stage);
            if (on < today || on > horizon)
                continue;
            const QString title = stage == 1   ? birthdayTomorrowTitle(person, language)
                                  : stage == 0 ? birthdayTodayTitle(person, language)
                                               : birthdayCountdownTitle(stage, person, language);
            out.append({keyBase + QString::number(stage), on, title, body, u"birthday"_qs, person.id});
        }
    }

    for (const ReminderInfo &reminder : reminders) {
        // Only the next occurrence is planned, even when a monthly item falls twice within the
        // horizon. Its day is part of the key, so the occurrence after it is a new notice.
        const auto next = nextOccurrence(today, reminder.date, reminder.repeatRule);
        if (!next || *next > horizon)
            continue;
        out.append({u"rem:"_qs + QString::number(reminder.id) + u':' + triggerDayKey(*next), *next, reminder.title,
                    text(u"提醒事项"_qs, language), u"reminder"_qs, reminder.id});
    }

    sortTriggers(out);
    return out;
}
