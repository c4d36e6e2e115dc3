/*
 * Builds the rows of what comes up from documents, birthdays, reminders and ready-made plan rows,
 * and words their trailing labels. The store overloads go through headOf, which reads the records
 * into an UpcomingInput and hands it to the list builder that knows no store. That builder appends
 * one kind after another and sorts once at the end. Days are counted from the given today, so
 * negative ones lie in the past.
 */
#include "Upcoming.h"

#include "SelfIdentity.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "Document.h"
#include "Money.h"
#include "Person.h"
#include "PersonLabel.h"
#include "PersonDays.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "PlanTotals.h"
#include "Reminder.h"
#include "SelfPerson.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>


namespace {

// The language is looked up at each call, so these texts follow an override bound on the calling
// thread.
QString upcomingText(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Tests for the presence of an age, not its value, so an age of 0 is still shown.
QString ageSuffix(std::optional<qint64> age)
{
    return age ? upcomingText(" · %1 岁").arg(*age) : QString();
}

} // namespace

QList<Upcoming> upcomingList(const UpcomingInput &input)
{
    const Day &today = input.today;
    const QString language = currentLanguage();
    QList<Upcoming> rows;

    const QList<std::shared_ptr<Person>> others = peopleExcludingSelf(input.people, input.selfPersonId);
    QHash<qint64, std::shared_ptr<Person>> byId;
    for (const auto &person : others) {
        // The first person with an id wins; later duplicates do not replace it.
        if (!byId.contains(person->id()))
            byId.insert(person->id(), person);
    }

    for (const auto &doc : input.docs) {
        // A document without a level falls back to none and is skipped by the test below.
        const auto [level, days] = docLevel(today, doc->type(), doc->expiryDay()).value_or(std::pair{DocLevel::none, qint64(0)});
        if (level != DocLevel::soon && level != DocLevel::urgent && level != DocLevel::expired)
            continue;
        QString title = language == QLatin1String("en") ? DocTypes::displayName(doc->type(), doc->name()) : doc->name();
        if (const auto owner = documentOwner(*doc, byId, input.selfPersonId))
            title = ownedDocumentTitle(title, owner->name(), owner->relation(), language);
        // Reached with a soon, urgent or expired level, which presupposes an expiry day; a level
        // given without one would make this dereference invalid.
        const Day expiry = *doc->expiryDay();
        const QString dayText = language == QLatin1String("en") ? expiry.longText(language) : expiry.description();
        rows.append({QStringLiteral("d%1").arg(doc->id()), title,
                     DocTypes::name(doc->type(), language) + QStringLiteral(" · ") + dayText, days, level,
                     QStringLiteral("document"), doc->id()});
    }

    for (const auto &person : others) {
        const auto next = nextBirthday(*person, today);
        if (!next)
            continue;
        const qint64 days = next->dayNumber() - today.dayNumber();
        // Both ends count: a birthday today (0) and one in 30 days are listed, one in 31 is not.
        // Below, 7 days is still urgent and 8 is soon.
        if (days < 0 || days > 30)
            continue;
        QString sub = ::monthDayText(next->month, next->day, language);
        if (person->lunarBirthday())
            sub += upcomingText("（农历）");
        sub += ageSuffix(ageOn(*next, person->birthYear(), person->lunarBirthday()));
        rows.append({QStringLiteral("p%1").arg(person->id()), upcomingText("%1的生日").arg(person->name()), sub, days,
                     days < 8 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("birthday"), person->id()});
    }

    // The user was taken out of the people above, so their birthday comes from the profile
    // instead. Without both month and day there is no row.
    if (const auto own = input.ownBirthday; own && own->month && own->day) {
        if (const auto next = nextBirthday(today, *own->month, *own->day, own->lunar)) {
            const qint64 days = next->dayNumber() - today.dayNumber();
            if (days >= 0 && days <= 30) {
                QString sub = ::monthDayText(next->month, next->day, language);
                if (own->lunar)
                    sub += upcomingText("（农历）");
                sub += ageSuffix(ageOn(*next, own->year, own->lunar));
                // The row stands for the profile, not a person record, so it has a fixed id and -1
                // as its reference.
                rows.append({QStringLiteral("p-self"), upcomingText("我的生日"), sub, days,
                             days < 8 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("birthday"), -1});
            }
        }
    }

    for (const auto &reminder : input.reminders) {
        if (reminder->done())
            continue;
        const auto due = nextOccurrence(today, reminder->day(), reminder->repeatKind());
        if (!due)
            continue;
        const qint64 days = due->dayNumber() - today.dayNumber();
        // There is no lower bound: a due day in the past stays listed, and counts as urgent like
        // today and tomorrow.
        if (days > 14)
            continue;
        QString sub = upcomingText("提醒 · %1").arg(::monthDayText(due->month, due->day, language));
        // The time is in minutes since midnight: 545 gives 545 / 60 = 9 and 545 % 60 = 5, shown as
        // 09:05.
        if (const auto time = reminder->time())
            sub += QStringLiteral(" ") + QString::asprintf("%02d:%02d", *time / 60, *time % 60);
        rows.append({QStringLiteral("r%1").arg(reminder->id()), reminder->title(), sub, days,
                     days < 2 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("reminder"), reminder->id()});
    }

    rows.append(input.planRows);
    // Stability matters for equal days: documents stay ahead of birthdays, then the user's own,
    // reminders and plans, in the order appended.
    std::stable_sort(rows.begin(), rows.end(), [](const Upcoming &a, const Upcoming &b) { return a.days < b.days; });
    return rows;
}

QList<Upcoming> planUpcomingRows(const std::vector<PlanRepository::Item> &items, const Day &today, const QString &language)
{
    QList<Upcoming> rows;
    for (const auto &item : items) {
        // A plan without a summary has no due day to work from, so it is left out like an inactive
        // one.
        if (!item.plan.isActive() || !item.summary)
            continue;
        const auto due = PlanTotals::nextDueDay(*item.summary);
        if (!due)
            continue;
        const qint64 days = due->dayNumber() - today.dayNumber();
        // Overdue plans have negative days and pass; below they become expired, 0 and 1 urgent,
        // and 2 to 7 soon.
        if (days > 7)
            continue;
        std::optional<qint64> amount;
        bool collect = false;
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
            amount = loan->nextAmount;
        } else if (const auto *card = std::get_if<PlanSummary::Card>(&item.summary->value)) {
            amount = card->amount;
        } else {
            // Whatever is neither a loan nor a card must be an Iou; std::get throws for another
            // alternative, so a new kind of summary needs its own branch above.
            const auto &iou = std::get<PlanSummary::Iou>(item.summary->value);
            // The next scheduled amount comes first; without a schedule, or with no next amount in
            // it, the remaining sum is shown.
            amount = iou.schedule && iou.schedule->nextAmount ? iou.schedule->nextAmount : std::optional<qint64>(iou.remaining);
            collect = iou.lend;
        }
        const QString sub = (collect ? upcomingText("收回") + QStringLiteral(" · ") : QString()) + planMonthDay(due->month, due->day, language)
            + QStringLiteral(" · ") + (amount ? formatFen(*amount) : upcomingText("金额未填"));
        rows.append({QStringLiteral("plan%1").arg(item.plan.id), item.plan.title, sub, days,
                     days < 0 ? DocLevel::expired : days < 2 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("plan"),
                     item.plan.id});
    }
    return rows;
}

QString upcomingDayLabel(const Upcoming &row)
{
    // Plans leave before the tests below, so their own wording also covers today, tomorrow and
    // overdue days.
    if (row.kind == QLatin1String("plan"))
        return dueLabel(row.days, currentLanguage());
    if (row.days == 0)
        return upcomingText("今天");
    if (row.days == 1)
        return upcomingText("明天");
    if (row.days < 0)
        return expiryCountdownText(row.days);
    return upcomingText("%1 天后").arg(row.days);
}

std::optional<OwnBirthday> selfBirthday(const QHash<QString, QString> &profile)
{
    const auto own = SelfIdentity::selfBirthday(profile);
    if (!own || !own->hasMonthDay())
        return std::nullopt;
    OwnBirthday out;
    // The range is checked before narrowing to int. A year outside 1 to 9999 is dropped alone; the
    // month and day still make a birthday.
    if (own->year && *own->year >= 1 && *own->year <= 9999)
        out.year = int(*own->year);
    out.month = own->month;
    out.day = own->day;
    out.lunar = own->lunar;
    return out;
}

namespace {

// With `shown` empty all due documents are asked for and no row is cut; with a number it limits
// both the documents read and the rows returned.
UpcomingHead headOf(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                    const std::function<QList<Upcoming>(const Day &)> &planRows, std::optional<int> shown)
{
    // A negative limit becomes 0, which yields no rows but still a total.
    if (shown)
        shown = std::max(0, *shown);
    UpcomingInput input;
    input.today = today;
    // Only what can come up: documents due (in expiry order, so that the first few are the
    // first few rows of their kind), birthdays within 30 days, and the people the documents name.
    input.docs = store.dueDocuments(today, shown);
    QList<qint64> named;
    for (const auto &doc : input.docs)
        if (doc->personId())
            named << *doc->personId();
    input.people = store.peopleWithBirthdayWithin(today, 30);
    QSet<qint64> listed;
    for (const auto &person : input.people)
        listed.insert(person->id());
    // People already fetched for their birthdays are not fetched again as document owners, which
    // would list their birthday twice.
    named.removeIf([&](qint64 id) { return listed.contains(id); });
    input.people << store.people(named);
    input.reminders = store.openReminders();
    input.selfPersonId = selfPersonId;
    input.ownBirthday = selfBirthday(store.profileValues());
    // Calling an empty std::function throws, so a caller without plans may pass none.
    if (planRows)
        input.planRows = planRows(today);
    UpcomingHead head;
    head.rows = upcomingList(input);
    // Counted before the cut below, so the total covers the rows that are dropped.
    head.total = head.rows.size();
    if (shown) {
        // Fewer documents than the limit means all were read. At the limit more may exist: with 5
        // shown, 5 read, 40 due and 3 other rows, the total is 8 + 35 = 43.
        if (input.docs.size() == *shown)
            head.total += store.dueDocumentCount(today) - input.docs.size();
        // The minimum keeps resize from padding a short list with default rows.
        head.rows.resize(std::min<qsizetype>(head.rows.size(), *shown));
    }
    return head;
}

} // namespace

QList<Upcoming> upcomingList(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                             const std::function<QList<Upcoming>(const Day &)> &planRows)
{
    return headOf(store, today, selfPersonId, planRows, std::nullopt).rows;
}

UpcomingHead upcomingHead(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                          const std::function<QList<Upcoming>(const Day &)> &planRows, int shown)
{
    return headOf(store, today, selfPersonId, planRows, shown);
}
