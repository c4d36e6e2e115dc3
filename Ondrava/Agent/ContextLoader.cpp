/*
 * Collects what the assistant should know about the user and turns it into the text of its system
 * prompt. Store records become short lines in a Snapshot, memories that suit the query are
 * recalled, fitToBudget trims both to a character budget, and Persona::render writes the result.
 * One path does this in a single call on the caller's thread. The other is a coroutine that reads
 * and renders on worker threads, so it copies what it needs from the loader before it first waits.
 * Both share a cache of memories, which is dropped when a Memory record changes and guarded by a
 * version number against reads that began earlier.
 */
#include "ContextLoader.h"

#include "SelfIdentity.h"

#include "AppLanguage.h"
#include "ConfigResolver.h"
#include "UserPreferences.h"
#include "Cards.h"
#include "DataStore.h"
#include "DocLevel.h"
#include "DocTypes.h"
#include "HealthKinds.h"
#include "LunarCalendar.h"
#include "Memory.h"
#include "MemoryPages.h"
#include "Money.h"
#include "PersonLabel.h"
#include "ReminderTriggers.h"
#include "SelfPerson.h"
#include "ProfileFields.h"
#include "TextCut.h"

#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QPointer>


#include <algorithm>
#include <numeric>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

using namespace agentcontext;

namespace {

// Entries with these keys are skipped before anything else looks at the profile, so they reach
// neither the profile lines nor the birthday lookup.
const QSet<QString> &hiddenProfileKeys()
{
    static const QSet<QString> keys{QStringLiteral("app_region"), QStringLiteral("family_merge_no"),
                                    QStringLiteral("assistant_name")};
    return keys;
}

QString contextIsoDay(const Day &day)
{
    return day.description();
}

// Positive when `to` is later: from day 100 to day 97 gives -3, which callers read as three days
// overdue.
qint64 daysBetween(const Day &from, const Day &to)
{
    return to.dayNumber() - from.dayNumber();
}

// ---- the user's own birthday from the profile

std::optional<QString> selfBirthdayText(const SelfBirthday &birthday)
{
    // Empty when no year is known, so it can be appended to the month and day without a check.
    const QString yearText = birthday.year ? QStringLiteral("（%1 年）").arg(*birthday.year) : QString();
    if (birthday.month && birthday.day)
        return birthdayText(*birthday.month, *birthday.day, birthday.lunar, QStringLiteral("zh")) + yearText;
    // With only a year the text is the bracketed year alone. A month without a day, or the
    // reverse, counts as no date.
    if (birthday.year)
        return yearText;
    return std::nullopt;
}

// ---- health

QString valueText(double x)
{
    // Rounds to one decimal and drops a zero decimal: 72.04 gives "72" and 72.06 gives "72.1". A
    // tiny negative such as -0.04 becomes "0", not "-0", because it passes through an integer.
    const double r = std::round(x * 10) / 10;
    if (r == std::trunc(r))
        return QString::number(qint64(r));
    return QString::asprintf("%.1f", r);
}

// One reading. `value2` is the second number of a pair and is shown for blood pressure only.
struct HealthPoint
{
    QString kind;
    QDateTime at;
    double value = 0;
    std::optional<double> value2;
};

// Reduces the readings to one per kind and local day, then writes at most one line per kind, in
// the order of the `kinds` table. Kinds outside that table are ignored.
QStringList healthSummary(const QList<HealthPoint> &points, const Day &today)
{
    // Keyed by kind, then day number, so walking the map meets the days of one kind in ascending
    // order. The code below relies on that when it takes the first and last entry of a window as
    // the oldest and newest.
    std::map<std::pair<QString, qint64>, HealthPoint> kept;
    for (const HealthPoint &p : points) {
        const auto key = std::pair{p.kind, Day::fromLocal(p.at).dayNumber()};
        auto it = kept.find(key);
        // The latest reading of a day wins. For two with the same time, the one further on in
        // `points` replaces the earlier one.
        if (it == kept.end() || !(it->second.at > p.at))
            kept[key] = p;
    }
    enum class Rule { daily, weekly, monthly };
    static const QList<std::pair<QString, Rule>> kinds{
        {QStringLiteral("steps"), Rule::daily},        {QStringLiteral("exercise"), Rule::daily},
        {QStringLiteral("sleep"), Rule::weekly},       {QStringLiteral("heart_rate"), Rule::weekly},
        {QStringLiteral("weight"), Rule::monthly},     {QStringLiteral("blood_pressure"), Rule::monthly},
        {QStringLiteral("blood_sugar"), Rule::monthly}};
    const qint64 todayNumber = today.dayNumber();
    QStringList lines;
    for (const auto &[kind, rule] : kinds) {
        const QString unit = HealthKinds::unit(kind);
        // Offsets in days from today. Daily kinds average the seven full days before today, since
        // today's total may still grow. Weekly kinds use seven days including today, and monthly
        // kinds thirty including today.
        const int lo = rule == Rule::daily ? -7 : rule == Rule::weekly ? -6 : -29;
        const int hi = rule == Rule::daily ? -1 : 0;
        QList<std::pair<qint64, HealthPoint>> window; // ascending by day: the map is ordered
        // Kept apart from the window because daily kinds leave today out of their average and show
        // it on its own.
        std::optional<HealthPoint> todays;
        for (const auto &[key, point] : kept) {
            if (key.first != kind)
                continue;
            const qint64 offset = key.second - todayNumber;
            if (offset >= lo && offset <= hi)
                window << std::pair{key.second, point};
            if (offset == 0)
                todays = point;
        }
        double sum = 0;
        for (const auto &entry : window)
            sum += entry.second.value;
        const qsizetype n = window.size();
        // Divides by the days that have a reading, not by the window's length: 6000 and 8000 steps
        // on two days average 7000, shown with a count of 2 days.
        const double average = n ? sum / double(n) : 0;
        auto dayText = [](qint64 dayNumber) {
            const Day d = Day::fromDayNumber(dayNumber);
            return QString::asprintf("%02d-%02d", d.month, d.day);
        };
        QStringList parts;
        if (rule == Rule::daily) {
            if (n > 0)
                parts << QStringLiteral("近 7 天日均 %1 %2（%3 天有记录）").arg(qint64(std::round(average))).arg(unit).arg(n);
            if (todays)
                parts << QStringLiteral("今天 %1 %2").arg(valueText(todays->value), unit);
        } else if (n > 0) {
            const auto &last = window.last();
            if (rule == Rule::weekly) {
                // Sleep keeps one decimal, as rounding to whole units would hide most of the
                // change; the other weekly kind is shown as a whole number.
                const QString avg = kind == u"sleep" ? valueText(average) : QString::number(qint64(std::round(average)));
                parts << QStringLiteral("近 7 天平均 %1 %2（%3 天有记录）").arg(avg, unit).arg(n);
                parts << QStringLiteral("最近 %1 %2（%3）").arg(valueText(last.second.value), unit, dayText(last.first));
            } else {
                QString value = valueText(last.second.value);
                if (kind == u"blood_pressure" && last.second.value2)
                    value += QStringLiteral("/") + valueText(*last.second.value2);
                parts << QStringLiteral("最近 %1 %2（%3）").arg(value, unit, dayText(last.first));
                // With a single day in the window, first and last would be the same reading and
                // the change would say nothing.
                if (kind == u"weight" && n >= 2) {
                    // Newest minus oldest in the window: 70.5 then 69.8 gives "-0.7". Anything
                    // without a minus gets a plus, so no change reads "+0".
                    QString change = valueText(last.second.value - window.first().second.value);
                    if (!change.startsWith(u'-'))
                        change.prepend(u'+');
                    parts << QStringLiteral("30 天内 %1 %2").arg(change, unit);
                }
            }
        }
        // A kind with no reading in its window, and none today if it is a daily kind, leaves no
        // line.
        if (!parts.isEmpty())
            lines << HealthKinds::label(kind) + QStringLiteral("：") + parts.join(QStringLiteral("；"));
    }
    return lines;
}

// ---- plans

struct Due
{
    Day day;
    // Empty when the amount is unknown; planDues then says so in words instead of printing a zero.
    std::optional<qint64> amount;
};

// Finds the next payment of a plan, or nothing when the plan is settled or has no date. Both the
// order of the plan lines and the upcoming payments come from here, so a change affects both.
std::optional<Due> nextDue(const PlanDigestItem::Summary &s)
{
    using Kind = PlanDigestItem::Summary::Kind;
    switch (s.kind) {
    case Kind::loan:
        if (!s.nextDate)
            return std::nullopt;
        return Due{*s.nextDate, s.nextAmount};
    case Kind::card:
        // A card already paid has nothing due, even if its date is still set.
        if (s.paid || !s.dueDate)
            return std::nullopt;
        return Due{*s.dueDate, s.amount};
    case Kind::iou: {
        if (s.remaining == 0)
            return std::nullopt;
        // A repayment schedule's next date goes before the single due date, which is used when
        // there is no schedule or it has no next date.
        const std::optional<Day> day = s.schedule && s.schedule->nextDate ? s.schedule->nextDate : s.dueDate;
        if (!day)
            return std::nullopt;
        // Without an instalment amount the whole remaining sum is shown as due.
        const std::optional<qint64> amount =
            s.schedule && s.schedule->nextAmount ? s.schedule->nextAmount : std::optional<qint64>(s.remaining);
        return Due{*day, amount};
    }
    }
    return std::nullopt;
}

} // namespace

// ---- shared texts

namespace agentcontext {

QString groupedAmount(double amount)
{
    return formatYuan(amount, MoneyStyle::grouped());
}

namespace {

// Cuts text into lower-case tokens for matching. A run of Chinese characters gives each
// overlapping pair, since no spaces mark its words; other letters and digits give whole words.
// "喜欢吃鱼 Tea a" becomes 喜欢, 欢吃, 吃鱼 and tea. Repeats are kept here, and callers put the tokens in a
// set.
QStringList matchTokens(const QString &text)
{
    QStringList tokens;
    const QString lower = text.toLower();
    // Whole code points, so that a character stored as two UTF-16 units counts as one and is never
    // split between two pairs.
    const QList<uint> chars = lower.toUcs4();
    auto isIdeograph = [](uint c) {
        // Ideographs only. Japanese kana and Korean syllables fall outside these ranges and are
        // treated as word characters.
        return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0x20000 && c <= 0x2FFFF);
    };
    // Combining marks belong to the word, otherwise an accent stored separately would cut it in
    // two.
    auto isWordChar = [](uint c) {
        const auto cat = QChar::category(char32_t(c));
        return QChar::isLetterOrNumber(char32_t(c)) || cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining
            || cat == QChar::Mark_Enclosing;
    };
    qsizetype i = 0;
    while (i < chars.size()) {
        const uint c = chars.at(i);
        if (isIdeograph(c)) {
            qsizetype j = i;
            while (j < chars.size() && isIdeograph(chars.at(j)))
                ++j;
            // A lone character has no neighbour to pair with, so it becomes a token by itself. It
            // will match another lone character, not a pair that contains it.
            if (j - i == 1) {
                tokens << QString::fromUcs4(reinterpret_cast<const char32_t *>(&chars.at(i)), 1);
            } else {
                for (qsizetype k = i; k + 1 < j; ++k)
                    tokens << QString::fromUcs4(reinterpret_cast<const char32_t *>(&chars.at(k)), 2);
            }
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < chars.size() && !isIdeograph(chars.at(j)) && isWordChar(chars.at(j)))
                ++j;
            // One-character words are dropped: a single letter or digit would match far too many
            // texts.
            if (j - i >= 2)
                tokens << QString::fromUcs4(reinterpret_cast<const char32_t *>(&chars.at(i)), j - i);
            i = j;
        } else {
            ++i;
        }
    }
    return tokens;
}

} // namespace

// Returns the ids of the best matches, highest score first. A text must share at least one whole
// token with the query, so a query of only punctuation or single letters finds nothing. Ranking
// may write to the token caches the docs point to, so two rankings over the same caches must not
// run at once.
QList<qint64> rankTextMatches(const QString &query, const QList<TextMatchDoc> &docs, const QDateTime &now, int limit)
{
    const QStringList queryList = matchTokens(query);
    const QSet<QString> queryTokens(queryList.begin(), queryList.end());
    if (queryTokens.isEmpty() || limit <= 0)
        return {};
    // Chinese tokens have no case: they are looked for as they are, which is much faster.
    QList<std::pair<QString, Qt::CaseSensitivity>> caseless;
    // Tokens are already lower-case, so one that equals its upper-case form has no case at all,
    // such as Chinese or digits.
    for (const QString &t : queryTokens)
        caseless << std::pair{t, t.toUpper() == t ? Qt::CaseSensitive : Qt::CaseInsensitive};
    QList<std::pair<double, qint64>> scored;
    for (const TextMatchDoc &doc : docs) {
        // A text that holds none of the query's tokens shares none: most texts are passed over
        // without being cut into tokens.
        if (std::none_of(caseless.begin(), caseless.end(), [&](const auto &t) { return doc.text.contains(t.first, t.second); }))
            continue;
        auto cut = [&] {
            const QStringList list = matchTokens(doc.text);
            return QSet<QString>(list.begin(), list.end());
        };
        // The cache sits behind a pointer, so filling it through a const doc is kept for later
        // rankings. A doc without one is cut again each time.
        if (doc.tokens && !*doc.tokens)
            *doc.tokens = cut();
        const QSet<QString> docTokens = doc.tokens ? **doc.tokens : cut();
        const qsizetype shared = std::count_if(queryTokens.begin(), queryTokens.end(),
                                               [&](const QString &t) { return docTokens.contains(t); });
        // The quick check above looks for a substring, which can succeed inside a longer word:
        // "art" is found in "party" but is not one of its tokens.
        if (shared == 0)
            continue;
        // In seconds. A time in the future, or none at all, counts as age zero and so as fresh.
        const double age = std::max<double>(0, doc.updatedAt.isValid() ? doc.updatedAt.secsTo(now) : 0);
        // Shared tokens times importance, less up to a fifth for age. 7776000 seconds are 90 days:
        // two shared tokens at importance 3 score 6 when new, and 6 × (0.8 + 0.2 × 0.368), about
        // 5.24, after 90 days. Age therefore mostly settles near ties.
        const double score = double(shared) * std::clamp(doc.importance, 1, 5) * (0.8 + 0.2 * std::exp(-age / 7776000.0));
        scored << std::pair{score, doc.id};
    }
    // Stable, so equal scores stay in the order of `docs`.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<qint64> ids;
    for (qsizetype i = 0; i < scored.size() && i < limit; ++i)
        ids << scored.at(i).second;
    return ids;
}

} // namespace agentcontext

// ---- the loader

ContextLoader::ContextLoader(DataStore &store, UserPreferences &settings, const ConfigResolver &configs,
                             const SelfPerson &selfPerson, ScheduleFn schedule, PlanItemsFn planItems)
    : m_store(store), m_settings(settings), m_configs(configs), m_selfPerson(selfPerson), m_schedule(std::move(schedule)),
      m_planItems(std::move(planItems)),
      m_watch(std::make_unique<QObject>())
{
    // Runs for each record inserted, deleted or changed in the store and ignores those that are
    // not memories.
    auto forget = [this](PersistentRecord *record) {
        if (!dynamic_cast<Memory *>(record))
            return;
        m_memories.reset();
        // An empty cache alone can't tell a running read that its rows are out of date; the new
        // number does.
        ++m_memoryVersion;
        // Read again soon, while no reply is waiting for it: a large store takes a while.
        if (!std::exchange(m_refillQueued, true)) {
            // Waits for the next turn of the event loop, so a burst of changes queues one read.
            // The flag is cleared before that read starts, so a change that comes during it can
            // queue another.
            QTimer::singleShot(0, m_watch.get(), [this] {
                m_refillQueued = false;
                // A read under way starts over by itself: memories arriving one after another (a
                // sync taking them in) would otherwise keep a read more going for each.
                if (*m_readsUnderWay == 0)
                    memoryCacheInPages(); // runs on by itself
            });
        }
    };
    // `m_watch` is the receiver, for the timer too. It is destroyed with the loader, which ends
    // these connections, so the captured `this` is not used afterwards.
    QObject::connect(&store.context(), &ModelContext::recordInserted, m_watch.get(), forget);
    QObject::connect(&store.context(), &ModelContext::recordDeleted, m_watch.get(), forget);
    QObject::connect(&store.context(), &ModelContext::recordChanged, m_watch.get(),
                     [forget](PersistentRecord *record, int) { forget(record); });
}

ContextLoader::~ContextLoader() = default;

namespace {

// The stored values only, without making records: a record's local time costs a time zone
// conversion, and recall compares times in UTC anyway.
const QList<int> kMemoryFields = {Memory::f_id, Memory::f_content, Memory::f_importance, Memory::f_updatedAt};

} // namespace

// Reads the values by position, in the order of kMemoryFields. Reorder or extend both together.
ContextLoader::MemoryRow ContextLoader::memoryRow(const QVariantList &values)
{
    const QDateTime updated = values.at(3).toDateTime().toUTC();
    // The time is also kept as a plain number, for quick sorting. A memory with no valid time gets
    // the smallest value and so sorts as the oldest.
    return MemoryRow{values.at(0).toLongLong(), values.at(1).toString(), int(values.at(2).toLongLong()), updated,
                     updated.isValid() ? updated.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min()};
}

// Fills the cache in one go on the calling thread when it is empty. The reference points into
// `m_memories`, which any change to a memory resets, so don't hold it past a return to the event
// loop.
const ContextLoader::MemoryCache &ContextLoader::memoryCache() const
{
    if (m_memories)
        return *m_memories;
    QList<MemoryRow> rows;
    m_store.context().visit<Memory>(kMemoryFields, {}, [&rows](const QVariantList &values) { rows << memoryRow(values); });
    m_memories = indexed(std::move(rows));
    return *m_memories;
}

// Reads the memories page by page without blocking the thread for the whole store, and tries again
// until a read completes or a cache is there. Callers get a copy, so later changes to the loader's
// cache don't touch what they hold.
QCoro::Task<ContextLoader::MemoryCache> ContextLoader::memoryCacheInPages() const
{
    constexpr int kPage = 100;
    // Turns null when the loader goes. Check it after each wait before touching a member.
    const QPointer<QObject> alive = m_watch.get();
    // Held by its own pointer, so the guard below can still count down after the loader is gone.
    const std::shared_ptr<int> underWay = m_readsUnderWay;
    ++*underWay;
    const auto ended = qScopeGuard([underWay] { --*underWay; });
    for (;;) {
        if (m_memories) {
            // A copy: QCoro moves from what `co_return` names.
            MemoryCache copy = *m_memories;
            co_return copy;
        }
        // Noted before the first page. If a memory changes meanwhile the numbers differ, the read
        // stops, and the loop begins again with empty rows.
        const quint64 version = m_memoryVersion;
        QList<MemoryRow> rows;
        // Another read may finish meanwhile, or a memory change and make this read stale.
        auto reading = MemoryPages::read(
            m_store, kMemoryFields, kPage, [&rows](const QVariantList &values) { rows << memoryRow(values); },
            [&] { return !alive || m_memories || version != m_memoryVersion; });
        const bool whole = co_await reading;
        // The members are gone with the loader, so this comes before the test of `m_memories`; the
        // waiting caller gets an empty cache.
        if (!alive)
            co_return MemoryCache{};
        // Stores the rows only if no other read got there first. Either way the next turn of the
        // loop hands out what `m_memories` holds.
        if (whole && !m_memories)
            m_memories = indexed(std::move(rows));
    }
}

// Prepares what recall needs beside the rows: the docs to rank, up to six of the newest memories
// of top importance, and the four newest of all.
ContextLoader::MemoryCache ContextLoader::indexed(QList<MemoryRow> rows)
{
    MemoryCache cache;
    cache.rows = std::move(rows);
    cache.docs.reserve(cache.rows.size());
    QList<const MemoryRow *> byRecency;
    byRecency.reserve(cache.rows.size());
    for (const MemoryRow &m : cache.rows) {
        // The doc takes the row's own token cache, so tokens cut in one ranking are there for the
        // next.
        cache.docs << TextMatchDoc{m.id, m.content, m.importance, m.updatedAt, m.tokens};
        // Points into `cache.rows`, which must not grow or be reordered while `byRecency` is in
        // use.
        byRecency << &m;
    }
    std::stable_sort(byRecency.begin(), byRecency.end(),
                     [](const MemoryRow *a, const MemoryRow *b) { return a->updatedMs > b->updatedMs; });
    for (const MemoryRow *m : byRecency) {
        if (m->importance >= 5 && cache.important.size() < 6)
            cache.important << m->id;
    }
    // These may repeat ids from `important`; recallFrom removes the duplicates.
    for (qsizetype i = 0; i < byRecency.size() && i < 4; ++i)
        cache.recent << byRecency.at(i)->id;
    return cache;
}

namespace {

// A line longer than this (a long note or title) is cut.
constexpr int kLineCharacters = 80;
// A memory longer than this is cut in the prompt; search_memory reads it whole.
constexpr int kMemoryCharacters = 120;
// The people the snapshot reads, in store order.
constexpr int kPeopleLines = 40;

QString shortLine(const QString &line)
{
    return cutCharacters(line, kLineCharacters);
}

// One upcoming line and how soon it is due: negative when it is past.
struct UpcomingLine
{
    QString text;
    qint64 days = 0;
    // Tells an expired document from a late payment, as both have negative days but they rank at
    // opposite ends.
    bool expiredDocument = false;
};

// Overdue payments first, then what comes soonest, then documents expired most recently.
std::pair<int, qint64> urgency(const UpcomingLine &line)
{
    // Pairs compare by group, then by number. A payment 3 days late is {0, -3} and goes before one
    // 1 day late, {0, -1}; a birthday in 2 days is {1, 2}; a document that expired 5 days ago is
    // {2, 5}.
    if (line.days < 0)
        return line.expiredDocument ? std::pair{2, -line.days} : std::pair{0, line.days};
    return {1, line.days};
}

} // namespace

Snapshot ContextLoader::snapshot(const Day &today) const
{
    // The loader's own state is gathered here because snapshotOf has no loader to ask.
    SnapshotInputs inputs;
    inputs.selfId = m_selfPerson.id();
    inputs.monthlyBudget = m_settings.monthlyBudget();
    inputs.planItems = m_planItems;
    return snapshotOf(m_store, today, inputs);
}

// Builds the snapshot from its arguments alone, which lets roundPrompt run it on another thread
// with that thread's store. Don't reach for loader members here: pass new needs in through
// SnapshotInputs. The schedule is not filled in; roundPrompt adds it later.
Snapshot ContextLoader::snapshotOf(DataStore &store, const Day &today, const SnapshotInputs &inputs)
{
    Snapshot s;

    // Profile
    QList<std::shared_ptr<ProfileEntry>> entries;
    QHash<QString, QString> profile;
    for (const auto &entry : store.all<ProfileEntry>()) {
        if (hiddenProfileKeys().contains(entry->key()))
            continue;
        entries << entry;
        // If a key occurs twice, the first entry decides the birthday, though each entry still
        // gets its own profile line.
        if (!profile.contains(entry->key()))
            profile.insert(entry->key(), entry->value());
    }
    const std::optional<SelfBirthday> birthday = SelfIdentity::selfBirthday(profile);
    const std::optional<QString> birthdayLine =
        birthday && birthday->month && birthday->day ? selfBirthdayText(*birthday) : std::nullopt;
    for (const auto &entry : entries) {
        // The raw birthday gives way to the composed line added below, but stays when it has no
        // month and day to compose one from. The lunar flag means nothing by itself and is not
        // listed.
        if (entry->key() == u"self_birthday_lunar" || (entry->key() == u"self_birthday" && birthdayLine))
            continue;
        s.profile << shortLine(ProfileFields::label(entry->key()) + QStringLiteral("：") + entry->value());
    }
    if (birthdayLine)
        s.profile << QStringLiteral("生日：") + *birthdayLine;

    // People: only those the snapshot names are read, not every relative and friend.
    const std::optional<qint64> self = inputs.selfId;
    // Read once and used twice: first to learn which owners to load, then for the upcoming lines.
    const auto near = store.documentsExpiringBy(today.adding(kLongSoonDays));
    QList<qint64> named;
    for (const auto &doc : near)
        if (doc->personId())
            named << *doc->personId();
    QHash<qint64, std::shared_ptr<Person>> byId;
    for (const auto &person : peopleExcludingSelf(store.people(named), self))
        byId.insert(person->id(), person);
    const QList<std::shared_ptr<Person>> birthdays = peopleExcludingSelf(store.peopleWithBirthdayWithin(today, 30), self);
    // One past the lines shown, and the user's own person, which is left out.
    const QList<std::shared_ptr<Person>> first = peopleExcludingSelf(
        store.fetch<Person>(FetchDescriptor{std::nullopt, {}, kPeopleLines + 2, 0}), self);
    bool counted = false;
    // The user's own person is taken off only if the store really holds it, otherwise the count
    // would be one short.
    const qint64 everyone = store.context().count<Person>(std::nullopt, &counted)
        - (self && store.first<Person>(Person::q(Person::f_id) == *self) ? 1 : 0);

    QList<UpcomingLine> upcoming;
    // Upcoming: documents. Only those near or past their expiry are read: passports and the
    // like are due from 180 days before.
    for (const auto &doc : near) {
        const auto level = docLevel(today, doc->type(), doc->expiryDay());
        // No level means there is nothing to warn about, and `ok` means the expiry is still too
        // far off for this type of document.
        if (!level || level->first == DocLevel::ok)
            continue;
        const std::shared_ptr<Person> owner = documentOwner(*doc, byId, self);
        const bool unlisted = belongsToUnlistedPerson(*doc, byId, self);
        const QString label = owner ? ownedDocumentTitle(doc->name(), owner->name(), owner->relation(), QStringLiteral("zh"))
                                    : doc->name();
        // Only the label is cut to length, so the countdown and the expiry date survive a long
        // document name.
        upcoming << UpcomingLine{shortLine(label) + QStringLiteral("（") + DocTypes::name(doc->type(), QStringLiteral("zh"))
                                     + (unlisted ? QStringLiteral("，没有归属") : QString()) + QStringLiteral("）")
                                     + expiryCountdownText(level->second, QStringLiteral("zh")) + QStringLiteral("，到期日 ")
                                     + contextIsoDay(*doc->expiryDay()),
                                 level->second, level->second < 0};
    }

    // Upcoming: birthdays of people
    for (const auto &person : birthdays) {
        // Both parts are needed to work out the next birthday; a person with only one of them is
        // passed over.
        if (!person->birthMonth() || !person->birthDay())
            continue;
        const auto next = nextBirthday(today, *person->birthMonth(), *person->birthDay(), person->lunarBirthday());
        if (!next)
            continue;
        const qint64 days = daysBetween(today, *next);
        if (days > 30)
            continue;
        QString line = person->name();
        if (!person->relation().isEmpty())
            line += QStringLiteral("（") + person->relation() + QStringLiteral("）");
        line += QStringLiteral("生日 ") + monthDayText(next->month, next->day, QStringLiteral("zh"));
        // The line already gives the calendar day on which the birthday falls. For a lunar
        // birthday the lunar date follows in brackets, with a note if the day had to move.
        if (person->lunarBirthday()) {
            line += QStringLiteral("（") + birthdayText(*person->birthMonth(), *person->birthDay(), true, QStringLiteral("zh"));
            if (lunarBirthdayMoved(*next, *person->birthDay()))
                line += QStringLiteral("，") + lunarBirthdayMovedText(*person->birthMonth(), QStringLiteral("zh"));
            line += QStringLiteral("）");
        }
        upcoming << UpcomingLine{line + QStringLiteral("，还有 %1 天").arg(days), days};
    }

    // Upcoming: the user's own birthday
    if (birthday && birthday->month && birthday->day) {
        // Handled apart from the list above, which leaves the user's own person out; this date
        // comes from the profile.
        if (const auto next = nextBirthday(today, *birthday->month, *birthday->day, birthday->lunar)) {
            const qint64 days = daysBetween(today, *next);
            if (days <= 30) {
                QString line = QStringLiteral("用户（我）的生日 ") + monthDayText(next->month, next->day, QStringLiteral("zh"));
                if (birthday->lunar) {
                    // Set under the same condition as this block, so the empty fallback is not
                    // reached.
                    line += QStringLiteral("（") + birthdayLine.value_or(QString());
                    if (lunarBirthdayMoved(*next, *birthday->day))
                        line += QStringLiteral("，") + lunarBirthdayMovedText(*birthday->month, QStringLiteral("zh"));
                    line += QStringLiteral("）");
                }
                upcoming << UpcomingLine{line + QStringLiteral("，还有 %1 天").arg(days), days};
            }
        }
    }

    // Upcoming: reminders
    for (const auto &reminder : store.openReminders()) {
        const auto next = nextOccurrence(today, Day::fromDayNumber(reminder->date()), reminder->repeatKind());
        // There is no lower limit: if the occurrence found lies in the past, the reminder is still
        // listed.
        if (!next || daysBetween(today, *next) > 14)
            continue;
        QString line = QStringLiteral("提醒：") + contextIsoDay(*next);
        // Minutes since midnight: 570 prints as 09:30. Midnight itself is 0 and is still printed,
        // because the test asks whether a time is set, not whether it is non-zero.
        if (const auto time = reminder->time())
            line += QString::asprintf(" %02d:%02d", *time / 60, *time % 60);
        // Only the title is cut, so the date and time in front of it stay whole.
        upcoming << UpcomingLine{line + QStringLiteral(" ") + shortLine(reminder->title()), daysBetween(today, *next)};
    }

    // Plans
    const QList<PlanDigestItem> items = inputs.planItems ? inputs.planItems(store, today) : QList<PlanDigestItem>();
    s.plans = planLines(items);
    for (const auto &[line, days] : planDues(items, today))
        upcoming << UpcomingLine{line, days};
    for (const UpcomingLine &line : std::as_const(upcoming))
        s.upcoming << line.text;
    // Positions in `s.upcoming`, most urgent first, while the list itself keeps the order it was
    // built in. Lines due in 10 days, 2 days late (a payment) and in 3 days give 1, 2, 0.
    s.upcomingByUrgency.resize(upcoming.size());
    std::iota(s.upcomingByUrgency.begin(), s.upcomingByUrgency.end(), 0);
    std::stable_sort(s.upcomingByUrgency.begin(), s.upcomingByUrgency.end(),
                     [&](qsizetype a, qsizetype b) { return urgency(upcoming.at(a)) < urgency(upcoming.at(b)); });

    // Finance
    const Day monthStart{today.year, today.month, 1};
    double spent = 0;
    QList<std::pair<QString, double>> categories;
    for (const auto &expense : store.expensesSince(monthStart)) {
        const Day day = Day::fromDayNumber(expense->date());
        // The query sets only the start of the month, so later months are left out here. Amounts
        // that are zero or negative don't count as spending.
        if (day.year != today.year || day.month != today.month || !(expense->amount() > 0))
            continue;
        spent += expense->amount();
        // A plain list keeps the categories in the order first met, which the stable sort below
        // preserves for equal sums.
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const auto &c) { return c.first == expense->category(); });
        if (it == categories.end())
            categories << std::pair{expense->category(), expense->amount()};
        else
            it->second += expense->amount();
    }
    std::stable_sort(categories.begin(), categories.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    const double budget = inputs.monthlyBudget;
    // With neither a budget nor any spending, the finance line is left out entirely.
    if (budget > 0 || spent > 0) {
        QString line = QStringLiteral("本月已支出 ") + groupedAmount(spent);
        if (budget > 0) {
            line += QStringLiteral("，预算 ") + groupedAmount(budget) + QStringLiteral("，");
            // Spending exactly the budget counts as 0 remaining, not as overspent. The days left
            // include today: on the 28th of a 30-day month, 30 - 28 + 1 gives 3.
            if (spent > budget)
                line += QStringLiteral("已超支 ") + groupedAmount(spent - budget);
            else
                line += QStringLiteral("剩余 ") + groupedAmount(budget - spent)
                    + QStringLiteral("（剩 %1 天）").arg(today.daysInMonth() - today.day + 1);
        }
        if (!categories.isEmpty()) {
            QStringList named;
            for (qsizetype i = 0; i < categories.size() && i < 3; ++i)
                named << cutCharacters(categories.at(i).first, 12) + QStringLiteral(" ") + groupedAmount(categories.at(i).second);
            line += QStringLiteral("；主要：") + named.join(QStringLiteral("、"));
        }
        s.finance = line;
    }

    // Health
    const QDateTime since = today.adding(-29).localDate(0);
    QList<HealthPoint> points;
    // Reads back 29 days, the longest window healthSummary uses. A longer window there needs an
    // earlier start here.
    for (const auto &record : store.all<HealthRecord>(HealthRecord::q(HealthRecord::f_at) >= since))
        points << HealthPoint{record->kind(), record->at(), record->value(), record->value2()};
    s.health = healthSummary(points, today);

    // Mood
    const auto moods = store.moodsSince(today.adding(-6));
    if (!moods.isEmpty()) {
        double sum = 0;
        for (const auto &mood : moods)
            sum += mood->score();
        // The average is over records, not days, so several moods noted in one day each count.
        QString line = QStringLiteral("近 7 天 %1 条记录，平均 ").arg(moods.size())
            + QString::asprintf("%.1f", sum / double(moods.size())) + QStringLiteral("/5");
        // Takes the last mood as the newest, which depends on moodsSince returning them oldest
        // first.
        if (!moods.last()->note().isEmpty())
            line += QStringLiteral("；最近一条：") + moods.last()->note();
        // Cuts the whole line. The note stands at the end, so a long one loses its tail and the
        // average stays.
        s.mood = shortLine(line);
    }

    // Goals: the one whose next step is due soonest first, then the newest.
    const auto goals = store.activeGoals();
    QVariantList goalIds;
    for (const auto &goal : goals)
        goalIds << goal->id();
    // One query fetches the steps of all the goals, sorted by position, so each goal's list ends
    // up in step order.
    QHash<qint64, QList<std::shared_ptr<GoalStep>>> stepsOf;
    if (!goalIds.isEmpty()) {
        for (const auto &step : store.all<GoalStep>(GoalStep::q(GoalStep::f_goalId).in(goalIds),
                                                    {GoalStep::q(GoalStep::f_position).ascending()}))
            stepsOf[step->goalId()] << step;
    }
    struct GoalLine
    {
        QString text;
        std::optional<qint64> due;
        QDateTime created;
    };
    QList<GoalLine> goalLines;
    for (const auto &goal : goals) {
        const auto steps = stepsOf.value(goal->id());
        const auto done = std::count_if(steps.begin(), steps.end(), [](const auto &step) { return step->done(); });
        QString line = shortLine(goal->title()) + QStringLiteral("（%1/%2）").arg(done).arg(steps.size());
        const auto next = std::find_if(steps.begin(), steps.end(), [](const auto &step) { return !step->done(); });
        // Only the first unfinished step gives the goal its date. A later step with an earlier
        // date does not move the goal up.
        std::optional<qint64> due;
        if (next != steps.end()) {
            line += QStringLiteral("，下一步：") + shortLine((*next)->title());
            if (const auto day = (*next)->dueDay()) {
                line += QStringLiteral("（") + contextIsoDay(*day) + QStringLiteral("）");
                due = day->dayNumber();
            }
        }
        goalLines << GoalLine{line, due, goal->createdAt()};
    }
    // Goals with a dated next step come first, soonest on top. Goals without one, and those due on
    // the same day, are ordered newest first.
    std::stable_sort(goalLines.begin(), goalLines.end(), [](const GoalLine &a, const GoalLine &b) {
        if (a.due.has_value() != b.due.has_value())
            return a.due.has_value();
        if (a.due && *a.due != *b.due)
            return *a.due < *b.due;
        return a.created > b.created;
    });
    for (const GoalLine &line : std::as_const(goalLines))
        s.goals << line.text;

    // Cards
    for (const auto &card : store.all<UserCard>({}, {UserCard::q(UserCard::f_position).ascending()})) {
        // A stored card whose key is not in the catalogue has no title to show and is skipped.
        if (const auto known = Cards::card(card->key()))
            s.cards << known->title;
    }

    // People lines
    for (qsizetype i = 0; i < first.size() && i < kPeopleLines; ++i) {
        const Person &p = *first.at(i);
        QString line = personFullLabel(p.name(), p.relation(), p.realName());
        // Each label is joined straight to its value, so the labels carry their own space where
        // one is wanted. Facts that are empty or only blanks are dropped below.
        const std::pair<QString, QString> facts[] = {{QStringLiteral("常住"), p.city()},
                                                     {QStringLiteral("职业 "), p.occupation()},
                                                     {QStringLiteral("过敏 "), p.allergies()},
                                                     {QStringLiteral("用药 "), p.medications()}};
        for (const auto &[label, value] : facts) {
            const QString trimmed = trimSpacesTabs(value);
            if (!trimmed.isEmpty())
                line += QStringLiteral(" · ") + label + trimmed;
        }
        s.people << shortLine(line);
    }
    // Reported only when the count succeeded: with 45 others in the store, 40 are listed and 5 are
    // left out.
    if (counted && everyone > kPeopleLines)
        s.peopleLeftOut = everyone - kPeopleLines;
    return s;
}

// Shares the budget among the sections by taking one line from each in turn, so a long section
// can't push out the short ones. It changes both the snapshot and the memories in place, and the
// snapshot's lists afterwards hold exactly the lines to print.
void ContextLoader::fitToBudget(Snapshot &s, QList<RecalledMemory> &memories, int budget)
{
    // A section: its lines most relevant first, as indexes into the list it shows; the heading's
    // cost; and the line that names the rest when it is cut (none: the rest are left unsaid).
    struct Section
    {
        // Points into the snapshot or at a local list of this method, and the section writes its
        // result back through it. Those lists must outlive `sections`.
        QStringList *lines = nullptr;
        QList<qsizetype> order;
        int heading = 0;
        std::function<QString(qsizetype)> rest;
        // Left out before: counted with what the budget leaves out.
        qint64 before = 0;
        // Indexed by place in `lines`, whereas `taken` counts steps through `order`.
        QList<bool> kept;
        qsizetype taken = 0;
        bool closed = false;
    };
    auto section = [](QStringList *lines, int heading, std::function<QString(qsizetype)> rest = {}) {
        Section out;
        out.lines = lines;
        out.order.resize(lines->size());
        std::iota(out.order.begin(), out.order.end(), 0);
        out.heading = heading;
        out.rest = std::move(rest);
        out.kept = QList<bool>(lines->size(), false);
        return out;
    };
    // The single optional lines are wrapped in lists so that they compete like any other section,
    // and are unwrapped again at the end.
    QStringList finance = s.finance ? QStringList{*s.finance} : QStringList();
    QStringList mood = s.mood ? QStringList{*s.mood} : QStringList();
    QStringList memoryLines;
    for (auto &[id, content] : memories) {
        content = cutCharacters(content, kMemoryCharacters);
        // Built only to measure the cost, in the same form as render prints; which memories
        // survive is read from `kept`.
        memoryLines << QStringLiteral("[#%1] ").arg(id) + content;
    }
    // The lines a section already holds to name the rest (the plans' and the people's own)
    // count as lines: they are its last ones.
    QList<Section> sections;
    // Must stay the first section: it gets the first pick in each turn, and the end of this method
    // finds the memories through `sections.first()`.
    sections << section(&memoryLines, 30);
    Section upcoming = section(&s.upcoming, 12, [](qsizetype n) {
        return QStringLiteral("另有 %1 项到期或提醒没有列出，可用 list_documents、list_reminders、list_plans 查看").arg(n);
    });
    // A snapshot without a matching urgency order falls back to the order of its lines, which
    // keeps each index in range.
    if (s.upcomingByUrgency.size() == s.upcoming.size())
        upcoming.order = s.upcomingByUrgency;
    sections << upcoming;
    sections << section(&s.profile, 10, [](qsizetype n) { return QStringLiteral("另有 %1 项档案，用 get_profile 查看").arg(n); });
    sections << section(&finance, 6) << section(&mood, 6) << section(&s.health, 12);
    sections << section(&s.goals, 10, [](qsizetype n) { return QStringLiteral("另有 %1 个进行中的目标，用 list_goals 查看").arg(n); });
    sections << section(&s.plans, 8, [](qsizetype n) { return QStringLiteral("另有 %1 行还款信息，用 list_plans 查看").arg(n); });
    sections << section(&s.schedule, 14);
    Section people = section(&s.people, 24, [](qsizetype n) { return QStringLiteral("另有 %1 位亲友，用 list_people 查看").arg(n); });
    people.before = s.peopleLeftOut;
    sections << people;
    sections << section(&s.cards, 10);

    // A line of each section in turn, while the budget lasts; a section whose next line no
    // longer fits takes no more.
    int used = 0;
    for (bool took = true; took;) {
        took = false;
        for (Section &one : sections) {
            if (one.closed || one.taken >= one.order.size())
                continue;
            const qsizetype index = one.order.at(one.taken);
            // The 3 stands for the "- " and line break that appendSection adds. The heading is
            // charged with the first line: a first goal of 20 characters costs 20 + 3 + 10 = 33, a
            // second one 23.
            const int cost = int(characterCount(one.lines->at(index))) + 3 + (one.taken == 0 ? one.heading : 0);
            if (used + cost > budget) {
                // A shorter line further on might still fit, but taking it would skip a more
                // relevant one.
                one.closed = true;
                continue;
            }
            used += cost;
            one.kept[index] = true;
            ++one.taken;
            took = true;
        }
    }
    for (Section &one : sections) {
        QStringList shown;
        // Lines are taken by relevance but shown in their original order.
        for (qsizetype i = 0; i < one.lines->size(); ++i)
            if (one.kept.at(i))
                shown << one.lines->at(i);
        // Lines cut here plus those the snapshot had already left out: 40 people with 25 kept and
        // 5 left out before makes 20. The sentence that says so is not charged to the budget.
        const qint64 left = one.lines->size() - shown.size() + one.before;
        if (left > 0 && one.rest)
            shown << one.rest(left);
        *one.lines = shown;
    }
    s.finance = finance.isEmpty() ? std::nullopt : std::optional<QString>(finance.first());
    s.mood = mood.isEmpty() ? std::nullopt : std::optional<QString>(mood.first());
    // The positions refer to the uncut list, and the number of people left out is now part of a
    // line, so neither may be used again.
    s.upcomingByUrgency.clear();
    s.peopleLeftOut = 0;
    QList<RecalledMemory> kept;
    for (qsizetype i = 0; i < memories.size(); ++i)
        if (sections.first().kept.value(i))
            kept << memories.at(i);
    memories = kept;
}

// Lists what active plans have due within seven days, along with anything overdue however old.
// Plans without a summary have no date to go by and are skipped.
QList<std::pair<QString, qint64>> ContextLoader::planDues(const QList<PlanDigestItem> &items, const Day &today)
{
    QList<std::pair<QString, qint64>> dues;
    for (const PlanDigestItem &item : items) {
        if (item.status != u"active" || !item.summary)
            continue;
        const auto due = nextDue(*item.summary);
        if (!due)
            continue;
        const qint64 days = daysBetween(today, due->day);
        if (days > 7)
            continue;
        // Money the user lent is to be collected, everything else is to be paid; the line's first
        // word depends on it.
        const bool collect = item.summary->kind == PlanDigestItem::Summary::Kind::iou && item.summary->lend;
        dues << std::pair{(collect ? QStringLiteral("收回") : QStringLiteral("还款")) + QStringLiteral("：") + contextIsoDay(due->day)
                              + QStringLiteral(" ") + item.title + QStringLiteral(" ")
                              + (due->amount ? formatFen(*due->amount) : QStringLiteral("金额未填"))
                              + (days < 0 ? QStringLiteral("（已逾期）") : QString()),
                          days};
    }
    return dues;
}

// Returns the plan lines first, then the given upcoming lines with the payments due added at their
// end.
std::pair<QStringList, QStringList> ContextLoader::planDigest(const QList<PlanDigestItem> &items, QStringList upcoming,
                                                              const Day &today)
{
    for (const auto &due : planDues(items, today))
        upcoming << due.first;
    return {planLines(items), upcoming};
}

QStringList ContextLoader::planLines(const QList<PlanDigestItem> &items)
{
    QList<const PlanDigestItem *> active;
    for (const PlanDigestItem &item : items) {
        if (item.status == u"active")
            active << &item;
    }
    // Sorts plans with a next payment first, by date, then those with nothing due, then those
    // without a summary. The id settles ties, so the order doesn't depend on how the items
    // arrived.
    auto sortKey = [](const PlanDigestItem *item) {
        if (!item->summary)
            return std::tuple<int, qint64, qint64>{2, 0, item->id};
        if (const auto due = nextDue(*item->summary))
            return std::tuple<int, qint64, qint64>{0, due->day.dayNumber(), item->id};
        return std::tuple<int, qint64, qint64>{1, 0, item->id};
    };
    std::stable_sort(active.begin(), active.end(), [&](const auto *a, const auto *b) { return sortKey(a) < sortKey(b); });
    QStringList lines;
    for (qsizetype i = 0; i < active.size() && i < 8; ++i) {
        const PlanDigestItem &item = *active.at(i);
        // Without a summary the plan is still named, with its error if it has one and otherwise a
        // note that the app needs an update to show it.
        if (item.summary)
            lines << item.summary->description;
        else
            lines << QStringLiteral("#%1 %2（%3）")
                         .arg(item.id)
                         .arg(item.title,
                              item.error ? QStringLiteral("参数有误：") + *item.error : QStringLiteral("需要更新 App 才能查看"));
    }
    // With 11 active plans, 8 are listed and this line speaks of the other 3.
    if (active.size() > 8)
        lines << QStringLiteral("还有 %1 个计划，用 list_plans 查看").arg(active.size() - 8);
    return lines;
}

QList<RecalledMemory> ContextLoader::recallMemories(const QString &query, int limit) const
{
    return recallFrom(memoryCache(), query, limit, QDateTime::currentDateTimeUtc());
}

// Chooses the memories for a prompt from a given cache. It uses no loader, so a worker thread can
// call it on its own copy.
QList<RecalledMemory> ContextLoader::recallFrom(const MemoryCache &cache, const QString &query, int limit,
                                                const QDateTime &now)
{
    const QList<MemoryRow> &memories = cache.rows;
    QList<RecalledMemory> out;
    // A small store is returned whole, most important first, and here both the query and `limit`
    // are ignored: with 30 memories a limit of 16 still returns 30.
    if (memories.size() <= 30) {
        QList<const MemoryRow *> byImportance;
        for (const MemoryRow &m : memories)
            byImportance << &m;
        std::stable_sort(byImportance.begin(), byImportance.end(),
                         [](const MemoryRow *a, const MemoryRow *b) { return a->importance > b->importance; });
        for (const MemoryRow *m : byImportance)
            out << RecalledMemory{m->id, m->content};
        return out;
    }
    QList<qint64> candidates;
    {
        // Ranking fills the memories' shared token caches: one ranking at a time, whichever
        // thread runs it.
        static QMutex ranking;
        // The mutex is static because copies of a cache share their token sets, so a lock held by
        // each loader or copy would not protect them.
        QMutexLocker locker(&ranking);
        candidates = rankTextMatches(query, cache.docs, now, 8);
    }
    // Up to 8 ranked matches are followed by up to 6 important and 4 recent ones, 18 at most. A
    // limit of 16 thus cuts from the recent end, and matches to the query go last.
    for (const QList<qint64> &more : {cache.important, cache.recent}) {
        for (qint64 id : more) {
            if (!candidates.contains(id))
                candidates << id;
        }
    }
    candidates = candidates.mid(0, std::max(0, limit));
    const QSet<qint64> wanted(candidates.begin(), candidates.end());
    // Collects the texts in one pass over the rows; the loop after it restores the order of
    // `candidates`, which the rows don't have.
    QHash<qint64, QString> contents;
    for (const MemoryRow &m : memories) {
        if (wanted.contains(m.id) && !contents.contains(m.id))
            contents.insert(m.id, m.content);
    }
    for (qint64 id : candidates) {
        if (contents.contains(id))
            out << RecalledMemory{id, contents.value(id)};
    }
    return out;
}

Persona ContextLoader::persona() const
{
    Persona p;
    // A name found in the legacy table is replaced by its current one; any other is used as it
    // stands.
    p.name = UserPreferences::legacyAssistantNames().value(m_settings.assistantName(), m_settings.assistantName());
    const auto [nickname, realName] = SelfIdentity::userName(m_store, m_settings);
    p.userName = nickname;
    p.realName = realName;
    p.personality = m_settings.personality();
    return p;
}

// Builds the prompt without holding up the calling thread. `query` is taken by value because a
// reference could outlive the caller's string while the coroutine waits.
QCoro::Task<QString> ContextLoader::roundPrompt(QString query) const
{
    // Everything the worker reads is copied here: the loader may change or go meanwhile.
    const Persona who = persona();
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    SnapshotInputs inputs;
    inputs.selfId = m_selfPerson.id();
    inputs.monthlyBudget = m_settings.monthlyBudget();
    inputs.planItems = m_planItems;
    // Captures copies only. The worker gets its own `reader` and must not use `m_store` or other
    // members.
    QFuture<Snapshot> records =
        m_store.readOffThread([today, inputs](DataStore &reader) { return snapshotOf(reader, today, inputs); });
    const bool canSearch = m_configs.searchProvider().has_value();
    const QString language = currentLanguage();
    // Both tasks start running when they are called, so the calendars and memories are read while
    // the worker reads the records. These are also the last uses of the loader: after the first
    // wait below only locals may be touched.
    QCoro::Task<QStringList> calendars = scheduleLines(today);
    QCoro::Task<MemoryCache> reading = memoryCacheInPages();
    co_await records;
    Snapshot s = records.result();
    s.schedule = co_await calendars;
    const MemoryCache cache = co_await reading;
    // Ranking and rendering also run on a worker. The lambda is mutable because fitToBudget trims
    // its copy of the snapshot.
    QFuture<QString> rendering = QtConcurrent::run([who, s, cache, query, canSearch, language]() mutable {
        QList<RecalledMemory> memories = recallFrom(cache, query, 16, QDateTime::currentDateTimeUtc());
        fitToBudget(s, memories);
        return who.render(s, memories, QDateTime::currentDateTime(), canSearch, language);
    });
    QString prompt = co_await rendering;
    co_return prompt;
}

QCoro::Task<QStringList> ContextLoader::scheduleLines(Day today) const
{
    // The hook is copied: the loader may go while the calendars are read.
    const ScheduleFn schedule = m_schedule;
    // Without a hook the list is empty, and render then leaves out the schedule section.
    if (!schedule)
        co_return QStringList();
    QCoro::Task<QStringList> reading = schedule(today);
    co_return co_await reading;
}

// Does the same work as roundPrompt but in one blocking call. It can't wait for the calendars, so
// this prompt has no schedule section.
QString ContextLoader::systemPrompt(const QString &query) const
{
    const Persona who = persona();
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    Snapshot s = snapshot(today);
    QList<RecalledMemory> memories = recallMemories(query, 16);
    fitToBudget(s, memories);
    const QDateTime now = QDateTime::currentDateTime();
    const bool canSearch = m_configs.searchProvider().has_value();
    return who.render(s, memories, now, canSearch, currentLanguage());
}

namespace {

// Ends in a space to part it from what follows; render trims that space when it quotes the marker
// to the model.
const QString kShownCardMarker = QStringLiteral("[栖语展示了卡片] ");


// An empty list adds nothing, not even its heading. The "- " and line break per line are counted
// in fitToBudget's cost, so change them together.
void appendSection(QString &prompt, const QString &heading, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QStringList items;
    for (const QString &line : lines)
        items << QStringLiteral("- ") + line;
    prompt += QStringLiteral("\n## ") + heading + QStringLiteral("\n") + items.join(u'\n') + QStringLiteral("\n");
}

QStringList optionalLine(const std::optional<QString> &line)
{
    return line ? QStringList{*line} : QStringList();
}

} // namespace

// Writes the fixed instructions first, then the user's data by section, then the memories and the
// reply language. It prints the lists it is given and enforces no budget, so fitToBudget has to
// run before it.
QString Persona::render(const Snapshot &s, const QList<RecalledMemory> &memories, const QDateTime &now, bool canSearch,
                        const QString &language) const
{
    const QString user = userName.isEmpty() ? QStringLiteral("用户") : userName;
    QString p = QStringLiteral("你是「") + name + QStringLiteral("」，") + user + QStringLiteral(" 的私人 AI 管家，也是最懂 ")
        + user + QStringLiteral(" 的数字分身。\n性格：") + personality;

    // The tool names in here are plain text that the compiler can't check. When a tool is renamed,
    // change it here and in the "use this tool" lines of fitToBudget and planLines.
    p += QStringLiteral(
        "\n\n你能做的事：回答问题、出主意；保管用户和家人的证件，记住亲友的资料和生日，管理提醒、记账、"
        "还款计划（贷款、信用卡、借出和借入的钱）、心情日记、健康和饮食、笔记和目标，以及数字资产"
        "（账号、关联、订阅额度，密码除外）；联网搜索实时信息；替用户在手机上办事（日历、闹钟、短信、邮件、电话、导航、打开网页）。\n"
        "\n工作原则：\n"
        "- 用户自己的数据，先用工具查，绝不编造。用户说了新情况（花了钱、心情、体重、证件到期日、某人生日等），"
        "立刻用工具记下来，再简短确认。\n"
        "- 实时或不确定的外部信息（天气、新闻、价格、政策、办事流程、营业时间等），先用 web_search 查证再回答。\n"
        "- 对外的操作直接调用工具：系统会弹出确认卡片让用户批准，不要用文字征求同意，也绝不要声称已经发送或拨打，"
        "只说已经替用户准备好。\n"
        "- 用户透露了值得长期记住的偏好、习惯或重要事实时，调用 remember；用户要求忘掉某件事时，调用 forget_memory。\n"
        "- 回答简短自然，先说结论，需要时用简短列表。不用表情符号。\n"
        "- 医疗、用药、理财、税务和法律问题：结合用户的档案给出具体可行的建议并说明依据，最后提醒"
        "“仅供参考，重要决定请咨询专业人士”。\n"
        "- 用户提到紧急情况或自伤念头时：先表达关心，建议立刻拨打 120 或心理援助热线 12356，并在对话中陪着用户。\n"
        "- 情绪支持：先共情、复述感受，再用认知行为疗法的方式温和地帮用户区分想法和事实，不要说教。\n"
        "- 用下面的档案和记忆把回答个性化（比如推荐餐厅时避开过敏原、考虑预算）。\n"
        "- 证件号码和照片：用户要亲人的证件号或证件照（比如女儿的身份证号、妻子的护照照片）时，用 get_document，"
        "person 填关系或名字。为了隐私，工具只给出尾号（形如“尾号 1234”）；完整号码和照片在对话里的证件卡片上，"
        "用户在这台电脑上验证身份后查看、复制或分享。只告诉用户“点卡片验证后查看”，绝不编造、猜测或补全号码。"
        "用户发来照片并说是妻子的护照时，用 upsert_document，owner 填妻子。\n"
        "- 数字资产：账号的登录名、关联、额度和备注可以读取和修改（list_accounts、get_account、account_relations、"
        "account_security_report、upsert_account、link_accounts、update_account_quota）。秘密字段的内容（密码、"
        "两步验证密钥和验证码、API Key、助记词、私钥）你永远拿不到，由主密码保护：用户问起时调用 get_account，"
        "告诉用户在卡片上解锁后查看或复制；绝不编造或猜测，绝不让用户发送密码，也绝不把密码写进任何字段、备注、记忆或笔记。"
        "消息里的 \"••••••\" 是在这台电脑上隐藏的内容，不要追问。\n");
    p += QStringLiteral("- 称呼：用昵称称呼用户和亲友（用户是「") + user + QStringLiteral("」，亲友用名单里的昵称或关系）；"
                                                                   "只有填写证件、表格或写正式文本时才用真实姓名");
    // The bracket stands in the middle of a sentence that the next piece completes, so each piece
    // must still read well when this one is absent.
    if (!realName.isEmpty())
        p += QStringLiteral("（用户的真实姓名是「") + realName + QStringLiteral("」）");
    p += QStringLiteral("；昵称、关系和真实姓名指的是同一个人。\n"
                        "- 以 \"[卡片操作]\" 开头的消息是系统记录的用户在对话卡片上的点按（关闭闹钟、完成或推迟提醒、撤销一笔账等），"
                        "不是用户打的字；从中读出用户最新的决定，不要重做用户撤销或关闭的操作，也不要逐条回应。\n"
                        "- 以 \"[用户从…点开]\" 开头的消息表示用户从首页或通知里点开了某项内容；其后的 \"")
        + trimSpacesTabs(kShownCardMarker)
        + QStringLiteral("\" 是应用代你展示给用户的卡片和选项，不是你自己说的话。用户的下一条消息才是真正的问题；"
                         "用户什么都没问时，不要展开。\n");

    // The rules above tell the model to search the web first; this line takes that back when no
    // search provider is set up.
    if (!canSearch)
        p += QStringLiteral("当前模型服务不能联网搜索：需要实时信息时如实说明，并告诉用户可以在「设置 → 模型」里设置联网补位。\n");
    p += QStringLiteral("当前时间：") + QLocale().toString(now, QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" ")
        + Day::fromLocal(now).weekdayName(QStringLiteral("zh")) + QStringLiteral("\n");

    appendSection(p, QStringLiteral("用户档案"), s.profile);
    appendSection(p, QStringLiteral("近期到期与提醒"), s.upcoming);
    appendSection(p, QStringLiteral("日程（今天起 3 天）"), s.schedule);
    appendSection(p, QStringLiteral("财务"), optionalLine(s.finance));
    appendSection(p, QStringLiteral("还款"), s.plans);
    // Placed directly after the plans so that it reads as part of that section, and left out when
    // there are none.
    if (!s.plans.isEmpty())
        p += QStringLiteral("金额、月供、利息一律以工具返回为准，不要自己计算；需要数字时调用 calc_loan / get_plan / simulate_plan_change。\n");
    appendSection(p, QStringLiteral("心情"), optionalLine(s.mood));
    appendSection(p, QStringLiteral("健康（近期）"), s.health);
    appendSection(p, QStringLiteral("进行中的目标"), s.goals);
    appendSection(p, QStringLiteral("已启用的卡片"), s.cards);
    // The heading explains the order of names within each line, which personFullLabel produces;
    // keep the two in step.
    appendSection(p, QStringLiteral("家人与亲友（昵称 · 关系 · 真实姓名）"), s.people);

    if (!memories.isEmpty()) {
        p += QStringLiteral("\n## 你记得的关于用户（[#编号] 可用于 forget_memory）\n");
        QStringList lines;
        // The number in front is what the model passes to forget_memory. Text already cut by
        // fitToBudget is unchanged by this second cut to the same length.
        for (const auto &[id, content] : memories)
            lines << QStringLiteral("[#%1] ").arg(id) + cutCharacters(content, kMemoryCharacters);
        p += lines.join(u'\n');
    }
    // Stands last, after all the data, and names the interface language for texts that no user
    // message prompted.
    p += QStringLiteral("\n用用户最近一条消息的语言回复。没有用户消息的生成内容（简报、提醒、卡片文字）用界面语言：") + language
        + QStringLiteral("。");
    return p.trimmed();
}
