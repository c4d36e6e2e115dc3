/*
 * Turns dated records of the store into inbox items and desktop notices, one pass at a time. A
 * pass reads the store into a plain value, off this thread where possible, then applies it here:
 * pending requests are withdrawn, passed moments are filed in the inbox and coming ones are
 * requested anew. The same planning step runs in both halves, first to look up which passed
 * moments are filed, then to decide what to do. Passes start on request or after saves of the
 * watched models, and a lock keeps them from overlapping.
 */
#include "ReminderScheduler.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "Document.h"
#include "Goal.h"
#include "GoalStep.h"
#include "InboxItem.h"
#include "Notifier.h"
#include "Person.h"
#include "PlanRecord.h"
#include "ProfileEntry.h"
#include "PersonRef.h"
#include "PlaceholderText.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "SelfIdentity.h"

#include <QPointer>

#include <QCoroFuture>

#include <algorithm>

namespace {

// The day's text becomes part of the dedupe keys kept in the inbox, so a changed format would make
// moments already filed look new.
QString dayKey(const Day &day)
{
    return day.description();
}

QString timeKey(int minute)
{
    // Minutes since midnight with leading zeros: 545 gives "09:05". It appears both in reminder
    // keys and in the default body, so a new format changes the keys too.
    return QString::asprintf("%02d:%02d", minute / 60, minute % 60);
}

QString localText(const QString &key)
{
    return localizedText(key);
}

} // namespace

ReminderScheduler::ReminderScheduler(DataStore &store, Notifier &notifier, const SelfPerson &selfPerson,
                                     PlanNotices planNotices)
    : m_store(store), m_notifier(notifier), m_selfPerson(selfPerson), m_planNotices(std::move(planNotices))
{
}

const QSet<QString> &ReminderScheduler::timedModels()
{
    static const QSet<QString> models =
        DataStore::modelNames<Reminder, Goal, GoalStep, Document, Person, ProfileEntry, PlanRecord, PlanEntryRecord>();
    return models;
}

void ReminderScheduler::followSaves(const Clock &clock)
{
    // Only the address is kept and each later pass reads it, so the clock must outlive this
    // scheduler.
    m_clock = &clock;
    // The pass's own inbox items are not among these models, so a pass does not call the next.
    // Saves made while a pass waits for its turn are merged into it: it reads the store once it
    // begins; those made after it began call the next.
    m_store.onSavesOf(timedModels(), this, [this] {
        if (m_passQueued)
            return;
        m_passQueued = true;
        // Queued, so that the pass starts from the event loop and not inside the save that called
        // for it.
        QMetaObject::invokeMethod(this, [this] { passAfterSaves(); }, Qt::QueuedConnection);
    });
}

QCoro::Task<void> ReminderScheduler::passAfterSaves()
{
    co_await m_lock.acquire();
    // Cleared before the store is read. Cleared after the pass, it would swallow a save made
    // during the read, and that change would wait for some later save.
    m_passQueued = false;
    co_await passLocked(m_clock->now());
}

QCoro::Task<void> ReminderScheduler::reschedule(QDateTime now)
{
    co_await m_lock.acquire();
    co_await passLocked(now);
}

// The caller must already hold m_lock; it is released here once the result has been applied.
// Language and the user's id are read first, on this thread, and go to the reader by value, since
// the read may run on a worker.
QCoro::Task<void> ReminderScheduler::passLocked(QDateTime now)
{
    const QPointer<ReminderScheduler> self(this);
    const std::optional<qint64> selfId = m_selfPerson.id();
    const QString language = currentLanguage();
    // An empty pass would withdraw every notice: a worker that cannot open the file hands the
    // read to this thread.
    QFuture<Gathered> reading =
        m_store.readOffThreadOrHere([now, selfId, language, notices = m_planNotices](DataStore &reader) {
            return gather(reader, now, selfId, language, notices);
        });
    co_await reading;
    // The scheduler may have been destroyed during the read. The lock is its member, so nothing of
    // it may be touched then, not even to release it.
    if (!self)
        co_return;
    apply(reading.takeResult(), now);
    m_lock.release();
}

// Splits the triggers by time: those at or before now become catch-ups, without a limit, and later
// ones become scheduled requests up to the cap. `delivered` only decides whether a catch-up also
// notifies, so an empty set still yields the same steps in the same order.
QList<ReminderScheduler::Step> ReminderScheduler::plan(QList<TimedTrigger> triggers, const QDateTime &now,
                                                       const Day &today, const QSet<QString> &delivered)
{
    // Earliest first, so that the cap keeps the nearest moments. Triggers of the same minute keep
    // the order they were built in.
    std::stable_sort(triggers.begin(), triggers.end(), [](const TimedTrigger &a, const TimedTrigger &b) {
        if (a.trigger.date != b.trigger.date)
            return a.trigger.date < b.trigger.date;
        return a.minute < b.minute;
    });
    QList<Step> steps;
    int scheduled = 0;
    const qint64 nowDay = Day::fromLocal(now).dayNumber();
    for (const TimedTrigger &timed : std::as_const(triggers)) {
        // A moment on another local day lies wholly before or after now: only the current day's
        // need the time zone, whose look-up is costly for thousands of triggers.
        const qint64 offset = timed.trigger.date.dayNumber() - nowDay;
        std::optional<QDateTime> fire;
        // With now at 10:00, yesterday's trigger is passed and tomorrow's is not by the day alone;
        // today's at minute 540 (09:00) needs its real moment. So does a minute outside 0 to 1439,
        // for which the day does not settle the question.
        if (offset == 0 || timed.minute < 0 || timed.minute >= 24 * 60)
            fire = timed.trigger.date.localDate(timed.minute);
        if (fire ? *fire <= now : offset < 0) {
            // The prefix must match the identifier that apply() gives a scheduled request. A
            // moment whose notice was already delivered is then filed without a second one.
            steps.append(CatchUp{timed.trigger, !delivered.contains(u"plan:"_qs + timed.trigger.dedupeKey)});
            continue;
        }
        if (scheduled >= kScheduleCap)
            continue;
        // A "plan" trigger 14 days ahead is still scheduled, one 15 days ahead is not. Those left
        // out take no place under the cap and get their chance in a later pass.
        if (timed.trigger.kind == u"plan" && timed.trigger.date.dayNumber() - today.dayNumber() >= 15)
            continue;
        steps.append(Schedule{timed.trigger, fire ? *fire : timed.trigger.date.localDate(timed.minute)});
        ++scheduled;
    }
    return steps;
}

// Gives each document id the name used in prompts. The user's own documents read as "my ...",
// those with a known owner name that person, and unassigned ones get the bare label. For a
// repeated id the first entry wins.
QHash<qint64, QString> ReminderScheduler::documentLabels(const QList<DocInfo> &documents, const QString &language)
{
    QHash<qint64, QString> labels;
    for (const DocInfo &doc : documents) {
        if (labels.contains(doc.id))
            continue;
        if (!doc.ownerName && !doc.unassigned) {
            const QString name = language == u"zh" ? doc.name : DocTypes::noun(doc.type, doc.name, language);
            labels.insert(doc.id, fillPlaceholders(localizedText(u"我的%@"_qs, language), {name}));
            continue;
        }
        QString label = language == u"zh" ? doc.name : DocTypes::title(doc.type, doc.name);
        // Outside Chinese the type's name replaces the title, except for type "other" with a name
        // of its own, where the type would say nothing about the document.
        if (language != u"zh" && !(doc.type == u"other" && !doc.name.isEmpty()))
            label = DocTypes::name(doc.type, language);
        if (doc.ownerName)
            label = ownedDocumentTitle(label, *doc.ownerName, doc.ownerRelation.value_or(QString()), language);
        labels.insert(doc.id, label);
    }
    return labels;
}

QString ReminderScheduler::prompt(const Trigger &trigger, const QHash<qint64, QString> &labels,
                                  const QHash<qint64, QString> &names)
{
    if (trigger.kind == u"document") {
        const QString label = labels.value(trigger.refId, localText(u"我的证件"_qs));
        return label + u"："_qs + trigger.title
               + localText(u"。请告诉我怎么续办——需要准备什么材料、去哪里办、大概多久，并帮我安排好提醒或日程。"_qs);
    }
    // An id of -1 marks the user's own birthday, as set in gather(). It must be tested before the
    // general birthday case, which would look for a person under that id and ask for gift ideas.
    if (trigger.kind == u"birthday" && trigger.refId == -1)
        return trigger.title + localText(u"。帮我想想这一天怎么过，需要的话帮我安排好。"_qs);
    if (trigger.kind == u"birthday") {
        const QString name = names.value(trigger.refId, localText(u"TA"_qs));
        return trigger.title
               + fillPlaceholders(localText(u"。结合你记得的关于%@的信息，帮我想一段祝福和几个礼物建议，需要的话帮我拟好短信。"_qs),
                                  {name});
    }
    // Uses the body where the others use the title: a goal trigger's title is a fixed phrase, and
    // its body names the goal and the step.
    if (trigger.kind == u"goal")
        return fillPlaceholders(localText(u"我的目标步骤到期了：%@。帮我看看怎么推进，完成了的话帮我勾掉。"_qs), {trigger.body});
    return fillPlaceholders(localText(u"提醒：%@。帮我处理一下这件事。"_qs), {trigger.title});
}

// Works only from its arguments and the store it is given, because it may run on a worker thread
// with a reader of its own. It must not touch the scheduler's members or its store.
ReminderScheduler::Gathered ReminderScheduler::gather(
    DataStore &store, const QDateTime &now, std::optional<qint64> selfId, const QString &language,
    const PlanNotices &planNotices)
{
    const LanguageOverride shown(language);
    const QDateTime local = now.toLocalTime();
    const Day today = Day::fromLocal(now);
    const int currentMinute = local.time().hour() * 60 + local.time().minute();

    Gathered gathered;
    const auto documents = store.all<Document>();
    const auto others = peopleExcludingSelf(store.all<Person>(), selfId);
    QHash<qint64, std::shared_ptr<Person>> people;
    QHash<qint64, QString> &names = gathered.names;
    for (const auto &person : others) {
        if (!people.contains(person->id())) {
            people.insert(person->id(), person);
            names.insert(person->id(), person->name());
        }
    }
    const auto reminders = store.all<Reminder>(Reminder::q(Reminder::f_done) == false,
                                                 {Reminder::q(Reminder::f_date).ascending()});

    QList<DocInfo> docInfos;
    for (const auto &doc : documents) {
        DocInfo info{.id = doc->id(), .type = doc->type(), .name = doc->name(), .expiry = doc->expiryDay()};
        if (const auto owner = documentOwner(*doc, people, selfId)) {
            info.ownerName = owner->name();
            info.ownerRelation = owner->relation();
        }
        // Without this flag a document with no owner found would be labelled as the user's own.
        info.unassigned = belongsToUnlistedPerson(*doc, people, selfId);
        docInfos << info;
    }
    QList<PersonInfo> personInfos;
    for (const auto &person : others) {
        // Without both a month and a day there is no date to remind on. The year may be missing.
        if (!person->birthMonth() || !person->birthDay())
            continue;
        personInfos << PersonInfo{.id = person->id(), .name = person->name(), .month = *person->birthMonth(),
                                  .day = *person->birthDay(), .year = person->birthYear(),
                                  .lunar = person->lunarBirthday()};
    }
    // The user's own birthday comes from the profile only.
    if (const auto own = SelfIdentity::selfBirthday(store.profileValues()); own && own->month && own->day) {
        personInfos << PersonInfo{.id = -1, .name = u"我"_qs, .month = *own->month, .day = *own->day,
                                  .year = own->year ? std::optional<int>(int(*own->year)) : std::nullopt,
                                  .lunar = own->lunar, .isSelf = true};
    }
    QList<ReminderInfo> untimed;
    for (const auto &reminder : reminders) {
        if (!reminder->time())
            untimed << ReminderInfo{reminder->id(), reminder->title(), reminder->day(),
                                    repeatFromRaw(reminder->repeatRule()).value_or(Repeat::None)};
    }

    // Handles documents, birthdays and reminders without a time. Timed reminders, goal steps and
    // plan notices are added below, since the first two need their own date handling and the last
    // come from a callback.
    QList<Trigger> built = buildTriggers(today, docInfos, personInfos, untimed, 60, language);
    QList<TimedTrigger> &timed = gathered.timed;
    timed.reserve(built.size() + reminders.size());
    // These triggers carry a day but no time; 540 minutes puts them at 09:00.
    for (Trigger &trigger : built)
        timed.append(TimedTrigger{std::move(trigger), 540});
    built.clear();

    for (const auto &reminder : reminders) {
        const auto time = reminder->time();
        // Reminders without a time went through buildTriggers() above. One with a time outside
        // 00:00 to 23:59 is in neither group and gets no trigger.
        if (!time || *time < 0 || *time > 1439)
            continue;
        const Repeat rule = repeatFromRaw(reminder->repeatRule()).value_or(Repeat::None);
        auto next = nextOccurrence(today, reminder->day(), rule);
        if (!next)
            continue;
        if (*next == today && *time < currentMinute) {
            if (rule == Repeat::None)
                continue;
            next = nextOccurrence(today.adding(1), reminder->day(), rule);
            if (!next)
                continue;
        }
        const QString body = !reminder->note().isEmpty()
                                 ? reminder->note()
                                 : timeKey(*time) + localizedText(u" 的提醒"_qs, language);
        // The key names one occurrence: reminder 7 at minute 545 starts with "rem:7:" and ends
        // with ":09:05", with the day between. A changed day or time therefore counts as a new
        // moment, while a changed title or note does not.
        timed.append(TimedTrigger{Trigger{u"rem:"_qs + QString::number(reminder->id()) + u':' + dayKey(*next) + u':'
                                          + timeKey(*time),
                                      *next, reminder->title(), body, u"reminder"_qs, reminder->id()},
                              *time});
    }

    for (const auto &goal : store.all<Goal>(Goal::q(Goal::f_status) == u"active"_qs)) {
        const auto steps = store.all<GoalStep>(GoalStep::q(GoalStep::f_goalId) == goal->id(),
                                                 {GoalStep::q(GoalStep::f_position).ascending()});
        for (const auto &step : steps) {
            if (step->done() || !step->dueDate())
                continue;
            const Day due = Day::fromDayNumber(*step->dueDate());
            // Both ends are included: a step due today or in exactly 60 days is kept, an overdue
            // one is not.
            if (due < today || due.dayNumber() - today.dayNumber() > 60)
                continue;
            timed << TimedTrigger{Trigger{u"goal:"_qs + QString::number(step->id()) + u':' + dayKey(due), due,
                                          localizedText(u"目标步骤今天到期"_qs, language),
                                          goal->title() + u"："_qs + step->title(), u"goal"_qs, step->id()},
                                  540};
        }
    }

    if (planNotices) {
        // The callback gets the reader, so like the rest of this method it may run off the
        // scheduler's thread.
        for (const PlanNotice &notice : planNotices(store, today)) {
            timed << TimedTrigger{notice.trigger, 540};
            // When two notices share a key the first one's prompt stays, in step with apply(),
            // which files only the first passed trigger of a key.
            if (!gathered.planPrompts.contains(notice.trigger.dedupeKey))
                gathered.planPrompts.insert(notice.trigger.dedupeKey, notice.prompt);
        }
    }
    gathered.labels = documentLabels(docInfos, language);

    // The moments passed are the same whatever was delivered; which of them the inbox holds is
    // looked up here, one by one, so the pass itself does not.
    for (const Step &step : plan(timed, now, today, {})) {
        const auto *catchUp = std::get_if<CatchUp>(&step);
        if (catchUp && !gathered.filed.contains(catchUp->trigger.dedupeKey)
            && store.first<InboxItem>(InboxItem::q(InboxItem::f_dedupeKey) == catchUp->trigger.dedupeKey))
            gathered.filed.insert(catchUp->trigger.dedupeKey);
    }
    return gathered;
}

// Runs on the scheduler's own thread, with the lock held. Only `timed` is moved out of the
// gathered value; the labels, names, prompts and filed keys are still needed by the lambdas below.
void ReminderScheduler::apply(Gathered gathered, const QDateTime &now)
{
    const Day today = Day::fromLocal(now);
    // The withdrawals and the new requests reach the file in one write.
    const NotificationCenter::Hold hold(m_notifier.center());
    // Comes before planning, because it first delivers what is due and then reports it. Take a
    // request from the last pass that has fired since: its identifier is recorded but no longer
    // pending, so it is returned here and its moment is filed silently.
    const QSet<QString> delivered = m_notifier.clearPending(u"plan:"_qs);
    const auto steps = plan(std::move(gathered.timed), now, today, delivered);

    auto promptOf = [&](const Trigger &trigger) {
        // A prompt supplied with a plan notice goes before the generic wording.
        const auto planned = gathered.planPrompts.constFind(trigger.dedupeKey);
        return planned != gathered.planPrompts.cend() ? *planned : prompt(trigger, gathered.labels, gathered.names);
    };
    // What the store did not hold when the pass read it may have been filed since.
    auto inboxFor = [&](const QString &key) {
        // Keys found during the read need no second query; only a miss asks the live store.
        return gathered.filed.contains(key) || m_store.first<InboxItem>(InboxItem::q(InboxItem::f_dedupeKey) == key);
    };
    QSet<QString> scheduled;
    // The items a pass catches up on (a thousand on the first start over an imported store) go
    // into one save: nothing saves on its own meanwhile, not even a look-up.
    m_store.context().holdSaves();
    QSet<QString> added;
    for (const Step &step : steps) {
        if (const auto *catchUp = std::get_if<CatchUp>(&step)) {
            const Trigger &trigger = catchUp->trigger;
            // `added` catches a key repeated within this pass, so that each key gets at most one
            // item.
            if (added.contains(trigger.dedupeKey) || inboxFor(trigger.dedupeKey))
                continue;
            added.insert(trigger.dedupeKey);
            const QString text = promptOf(trigger);
            // The number is drawn before anything is saved, so the item and its notice can share
            // it.
            const qint64 number = nextRecordNumber<InboxItem>();
            m_store.context().insert(std::make_shared<InboxItem>(number, trigger.dedupeKey, trigger.kind, trigger.title,
                                                                 trigger.body, trigger.refId, text, false, false,
                                                                 now));
            if (catchUp->notify) {
                NotificationRequest request;
                // The suffix keeps this notice apart from the scheduled request for the same key.
                // It has no `at`, so the center delivers it at once and it is not recorded among
                // the scheduled keys.
                request.identifier = u"plan:"_qs + trigger.dedupeKey + u":now"_qs;
                request.title = trigger.title;
                request.body = trigger.body;
                request.prompt = text;
                request.inboxId = number;
                m_notifier.center().add(request);
            }
        } else {
            const auto &schedule = std::get<Schedule>(step);
            NotificationRequest request;
            request.identifier = u"plan:"_qs + schedule.trigger.dedupeKey;
            request.title = schedule.trigger.title;
            request.body = schedule.trigger.body;
            request.prompt = promptOf(schedule.trigger);
            request.at = schedule.fireDate;
            // Once delivered, the next pass files its moment in the inbox.
            request.inInbox = true;
            m_notifier.center().add(request);
            scheduled.insert(request.identifier);
        }
    }
    // Must follow every insert and look-up of the loop, and come before the explicit save.
    m_store.context().releaseSaves();
    // The hold on the center ends when this method returns, so the catch-up notices it keeps back
    // are shown after this save.
    if (!added.isEmpty())
        m_store.save(); // a failed save stays pending; the notices still carry the numbers
    // clearPending() forgot all recorded "plan:" identifiers, so this pass's must be recorded
    // anew. Without them the next pass could not tell a delivered request from one never made, and
    // would notify again.
    m_notifier.keys().insert(scheduled);
}
