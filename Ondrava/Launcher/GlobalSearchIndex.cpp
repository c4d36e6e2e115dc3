/*
 * Holds prepared match data for documents, people, reminders, memories and conversations, and
 * ranks it against a typed query. A save, or a change of language or self person, marks sections
 * stale and bumps their versions. Stale sections are rebuilt inside `gather` or, once a callback
 * is set, on a worker, and a worker's result takes a section's place only if its version has not
 * moved since the build began. Within a section, an entry's position is also the position of its
 * record in the list held by the `hit` function, so the two are made together and swapped as one.
 */
#include "GlobalSearchIndex.h"

#include "AppLanguage.h"
#include "CardTexts.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "LunarCalendar.h"
#include "PersonRef.h"
#include "Records.h"
#include "RelativeDate.h"
#include "ReminderTriggers.h"

#include <QHash>
#include <QSet>
#include <QMutex>
#include <QFutureWatcher>

#include <algorithm>
#include <functional>

namespace {

const QString separator = QStringLiteral(" · ");

QString indexText(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Skips empty parts, so a missing middle part leaves no doubled separator: "A", "" and "B" give "A
// · B".
QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            present << part;
    }
    return present.join(separator);
}

// Building the keys (pinyin of every reading) is the cost of indexing; names change rarely,
// so a rebuilt section reuses the keys of every record whose names stayed, within a bound.
// Shared by the threads that make keys ahead and the GUI thread that may need them at once.
SearchKeys keysOf(const QStringList &present)
{
    // The lock covers the look-up and the insert but not the making of keys in between. Two
    // threads may thus make the same keys at once; the later insert replaces an equal value, and
    // neither thread waits for the other's pinyin.
    static QMutex lock;
    static QHash<QStringList, SearchKeys> cache;
    {
        QMutexLocker locked(&lock);
        if (const auto it = cache.constFind(present); it != cache.constEnd())
            return *it;
    }
    // Needs at least one name, since `first()` on an empty list is out of range; `entry` calls
    // this only when a name is left.
    SearchKeys made(present.first(), present.mid(1));
    QMutexLocker locked(&lock);
    // At the bound the whole cache goes, not its oldest part. Entries hold their own `SearchKeys`,
    // so the sections in use are not touched; later builds just make keys anew.
    if (cache.size() >= 100000)
        cache.clear();
    cache.insert(present, made);
    return made;
}

// A match before its row is made: the rank with bonus, and the position in the section that breaks
// ties.
struct Scored
{
    int rank;
    qsizetype at;
};

} // namespace

// Filled by `built` and then shared by pointer. After that only `stale` changes, so a build
// replaces the whole section and never edits one that is being matched.
struct GlobalSearchIndex::Section
{
    // A section starts out stale, so a new or released index is built on first use.
    bool stale = true;
    QList<Entry> entries;
    // Every rank is equal: the first matches in store order are the list.
    bool firstMatches = false;
    // The row of one entry; read only for the rows shown.
    std::function<SearchHit(qsizetype at, int rank)> hit;
    // Conversations: the entry of each record number.
    QHash<qint64, qsizetype> positions;
};

GlobalSearchIndex::GlobalSearchIndex(DataStore &store) : m_store(store), m_alive(std::make_unique<QObject>())
{
    for (int i = 0; i < sectionCount; ++i) {
        m_sections << std::make_shared<Section>();
        m_versions << 0;
    }
}

GlobalSearchIndex::~GlobalSearchIndex() = default;

// Empty names are dropped before the keys are made, so a record without a name keeps `named` false
// and can be found by its extras alone. Extras are lowered here because `score` compares them with
// a lowered query.
GlobalSearchIndex::Entry GlobalSearchIndex::entry(const QStringList &names, const QStringList &extras, int bonus)
{
    Entry made;
    for (const QString &name : names) {
        if (!name.isEmpty())
            made.names << name;
    }
    made.named = !made.names.isEmpty();
    if (made.named)
        made.keys = keysOf(made.names);
    for (const QString &extra : extras) {
        if (!extra.isEmpty())
            made.extras << extra.toLower();
    }
    made.bonus = bonus;
    return made;
}

// Extras are tried only when no name matches, so a record matching both ways gets the name's rank.
// The entry's bonus is not included; `gather` adds it.
std::optional<int> GlobalSearchIndex::score(const Entry &entry, const LauncherSearch::PreparedQuery &query,
                                            const QString &loweredQuery)
{
    if (entry.named) {
        if (const auto level = LauncherSearch::match(query, entry.keys))
            return 10 + LauncherSearch::raw(*level);
    }
    for (const QString &extra : entry.extras) {
        // The query must not be empty here, as each extra contains the empty string; `gather`
        // returns early for a blank one.
        if (extra.contains(loweredQuery))
            return 1;
    }
    return std::nullopt;
}

bool GlobalSearchIndex::invalidate(const QSet<QString> &models)
{
    bool any = false;
    const auto outdated = [&](Which which) {
        outdate(which);
        any = true;
    };
    // Document entries carry their owner's name, relation and real name, so a changed person makes
    // them outdated as well.
    const bool documentsOrPeople = models.contains(Document::staticSchema().typeName)
                                   || models.contains(Person::staticSchema().typeName);
    if (documentsOrPeople) {
        outdated(documents);
        outdated(people);
    }
    if (models.contains(Reminder::staticSchema().typeName))
        outdated(reminders);
    if (models.contains(Memory::staticSchema().typeName))
        outdated(memories);
    if (models.contains(Conversation::staticSchema().typeName))
        outdated(conversations);
    return any;
}

// The old entries stay and can still be matched until new ones are in, unlike after `release`.
void GlobalSearchIndex::invalidateAll()
{
    for (int which = 0; which < sectionCount; ++which)
        outdate(Which(which));
}

// Puts in fresh, empty sections instead of marking the old ones, which frees their records once
// nothing else holds them. The raised versions make `installBuild` drop the result of a build that
// is still running.
void GlobalSearchIndex::release()
{
    for (int which = 0; which < sectionCount; ++which) {
        m_sections[which] = std::make_shared<Section>();
        ++m_versions[which];
    }
}

qsizetype GlobalSearchIndex::entryCount() const
{
    qsizetype count = 0;
    for (const auto &section : m_sections)
        count += section->entries.size();
    return count;
}

// The version rises even when the section is stale already, because a build of it may be under way
// with data read before this change.
void GlobalSearchIndex::outdate(Which which)
{
    m_sections[which]->stale = true;
    ++m_versions[which];
}

// The list is in section order, and the results of a build are matched to it by position.
QList<GlobalSearchIndex::Which> GlobalSearchIndex::staleSections() const
{
    QList<Which> stale;
    for (int which = 0; which < sectionCount; ++which) {
        if (m_sections.at(which)->stale)
            stale << Which(which);
    }
    return stale;
}

QList<SearchHit> GlobalSearchIndex::gather(const QString &query, int limit, std::optional<qint64> selfPersonId,
                                           const QList<MessageSearch::Match> &messages)
{
    const QString q = query.trimmed();
    const QString lowered = q.toLower();
    if (lowered.isEmpty())
        return {};
    // Comes before the staleness check, so that a new language or self person is seen by this very
    // query.
    follow(selfPersonId);
    // Takes in a build that is done but whose watcher has not reported yet. It does not tell,
    // because the callback may lead back into `gather` while this call is already collecting hits.
    installBuild(false);
    // With a callback set, matching goes on over whatever the sections hold now, perhaps nothing.
    // Without one, the stale sections are read from the store here, and the caller waits.
    if (m_built) {
        startBuild();
    } else if (const QList<Which> stale = staleSections(); !stale.isEmpty()) {
        const Sections made = built(m_store, stale, m_language, m_self);
        for (qsizetype i = 0; i < stale.size(); ++i)
            m_sections[stale.at(i)] = made.at(i);
    }

    const LauncherSearch::PreparedQuery prepared = LauncherSearch::prepare(q);
    QList<SearchHit> list;
    for (int which = 0; which < sectionCount; ++which) {
        const auto &section = m_sections.at(which);
        QList<Scored> found;
        QSet<qsizetype> named;
        for (qsizetype at = 0; at < section->entries.size(); ++at) {
            // Equal ranks are ordered by position, so the first `limit` matches are already the
            // result. With a limit of 8, the scan ends once eight are found.
            if (section->firstMatches && found.size() >= limit)
                break;
            if (const auto rank = score(section->entries.at(at), prepared, lowered)) {
                // A name level of 4 gives 14, or 15 with a bonus of 1. An extra match with the
                // bonus gives 2, still below the lowest name match of 11.
                found.append({*rank + section->entries.at(at).bonus, at});
                named.insert(at);
            }
        }
        // A conversation found by what was said in it ranks as a match of an extra field.
        QHash<qsizetype, QString> said;
        if (which == conversations) {
            for (const MessageSearch::Match &match : messages) {
                // Skips a conversation the section does not hold, one its title has already found,
                // and one an earlier message has found. The first match in `messages` thus
                // supplies the snippet, and no conversation is listed twice.
                const auto position = section->positions.constFind(match.conversationId);
                if (position == section->positions.constEnd() || named.contains(*position) || said.contains(*position))
                    continue;
                said.insert(*position, matchedSnippet(match.text, q));
                found.append({1, *position});
            }
        }
        // Best first, earlier first among equals: only the rows shown are ordered.
        const auto before = [](const Scored &a, const Scored &b) {
            return a.rank != b.rank ? a.rank > b.rank : a.at < b.at;
        };
        // Clamped at both ends, since `partial_sort` needs its middle inside the list: 3 matches
        // with a limit of 8 keep 3, and a negative limit keeps none.
        const qsizetype kept = std::min<qsizetype>(found.size(), std::max(0, limit));
        std::partial_sort(found.begin(), found.begin() + kept, found.end(), before);
        for (qsizetype i = 0; i < kept; ++i) {
            SearchHit hit = section->hit(found.at(i).at, found.at(i).rank);
            // Puts the matched words ahead of the usual subtitle, which for a conversation is the
            // time of its last update.
            if (const auto line = said.constFind(found.at(i).at); line != said.constEnd())
                hit.subtitle = *line + separator + hit.subtitle;
            list << hit;
        }
    }
    return list;
}

// Works without a callback too: the result is then put in by the watcher or by the next `gather`,
// whichever comes first.
void GlobalSearchIndex::warm(std::optional<qint64> selfPersonId)
{
    follow(selfPersonId);
    startBuild();
}

// Having a callback is itself the switch that `gather` and `installBuild` test. Setting it starts
// no build.
void GlobalSearchIndex::buildOffThread(std::function<void()> built)
{
    m_built = std::move(built);
}

void GlobalSearchIndex::startBuild()
{
    // `m_build` is still empty while the store saves, so `m_starting` is what stops a call coming
    // back through the save from starting a second build.
    if (m_build || m_starting || staleSections().isEmpty())
        return;
    // What is pending is saved first, so that the reader sees it; the save may outdate sections
    // (and come back here) before the versions below are taken.
    m_starting = true;
    m_store.save();
    m_starting = false;
    Build build;
    // Read again after the save, which may have changed which sections are stale.
    build.which = staleSections();
    if (build.which.isEmpty())
        return;
    // Versions are stored in the order of `which`. A section outdated from here on has a higher
    // number by the time the build is put in.
    for (Which which : std::as_const(build.which))
        build.versions << m_versions.at(which);
    // Captures copies of the list, language and self person, and not `this`, so the worker touches
    // none of the index's members, which the main thread may change meanwhile.
    build.made = m_store.readOffThread([which = build.which, language = m_language, self = m_self](DataStore &reader) {
        // The texts made there are in the language the GUI thread shows.
        const LanguageOverride shown(language);
        return built(reader, which, language, self);
    });
    m_build = std::move(build);
    // A build that is done at once is put in during this call. When `gather` is the caller, it
    // matches the new sections in the same pass, so no callback is needed.
    if (m_build->made.isFinished()) {
        installBuild(false);
        return;
    }
    // Its parent is `m_alive`, the last member declared and so the first destroyed. The watcher
    // goes with it, and the lambda holding `this` cannot run on a destroyed index.
    auto *watcher = new QFutureWatcher<Sections>(m_alive.get());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
        watcher->deleteLater();
        // May find nothing to do: `gather` may have put this build in already, and a newer one
        // still running is left alone.
        installBuild(true);
    });
    // Set after the connection, so that the finish cannot be missed.
    watcher->setFuture(m_build->made);
}

void GlobalSearchIndex::installBuild(bool tell)
{
    if (!m_build || !m_build->made.isFinished())
        return;
    // Moved out and reset first, because `startBuild` refuses to run while `m_build` is set, and
    // both the restart below and the callback may lead there.
    const Build build = std::move(*m_build);
    m_build.reset();
    const Sections made = build.made.result();
    // A reader that could not be opened gives nothing: the next keystroke or warm-up tries again.
    if (made.size() != build.which.size())
        return;
    bool outdatedMeanwhile = false;
    for (qsizetype i = 0; i < made.size(); ++i) {
        const Which which = build.which.at(i);
        // If documents were at version 4 when the build began and a save made it 5, the result is
        // dropped. Putting it in would replace a stale section with old data marked as fresh.
        if (m_versions.at(which) == build.versions.at(i))
            m_sections[which] = made.at(i);
        else
            outdatedMeanwhile = true;
    }
    // Sections outdated during the build are built again right away. Without a callback this is
    // left to the next `gather` or warm-up.
    if (outdatedMeanwhile && m_built)
        startBuild();
    // Comes last, when the sections and `m_build` are settled, since the callback may call
    // `gather` again.
    if (tell && m_built)
        m_built();
}

// A language change outdates everything, as entries and `hit` functions keep texts in the language
// they were built for. A change of self person touches only the people list and the documents'
// owners and bonus.
void GlobalSearchIndex::follow(std::optional<qint64> selfPersonId)
{
    const QString language = currentLanguage();
    if (language != m_language) {
        invalidateAll();
        m_language = language;
    }
    if (selfPersonId != m_self) {
        outdate(documents);
        outdate(people);
        m_self = selfPersonId;
    }
}

// Returns one section for each item of `which`, in the same order; callers pair the two by
// position.
GlobalSearchIndex::Sections GlobalSearchIndex::built(DataStore &store, const QList<Which> &which,
                                                     const QString &language, std::optional<qint64> self)
{
    // A save of people outdates the documents too (they name their owners): both read the
    // same list.
    std::optional<QList<std::shared_ptr<Person>>> listed;
    // Read on first use and kept for this one build, so rebuilding only reminders, memories or
    // conversations reads no people.
    const auto others = [&]() -> const QList<std::shared_ptr<Person>> & {
        if (!listed)
            listed = peopleExcludingSelf(store.all<Person>(), self);
        return *listed;
    };
    Sections made;
    for (Which each : which)
        made << built(store, each, language, self, others);
    return made;
}

// Reads the records into a shared list, adds one entry per record in list order, and lets `hit`
// capture that list. The records then live as long as the section, and `at` means the same record
// in both.
std::shared_ptr<GlobalSearchIndex::Section>
GlobalSearchIndex::built(DataStore &store, Which which, const QString &language, std::optional<qint64> self,
                         const std::function<const QList<std::shared_ptr<Person>> &()> &others)
{
    const auto made = std::make_shared<Section>();
    Section &section = *made;

    switch (which) {
    case documents: {
        QHash<qint64, std::shared_ptr<Person>> byId;
        for (const auto &person : others()) {
            if (!byId.contains(person->id()))
                byId.insert(person->id(), person);
        }
        // Keeps the texts worked out during the build, so that showing a row needs no second
        // look-up of the owner.
        struct Row
        {
            std::shared_ptr<Document> doc;
            QString title;
            QString localType;
        };
        auto rows = std::make_shared<QList<Row>>();
        for (const auto &doc : store.all<Document>()) {
            const auto owner = documentOwner(*doc, byId, self);
            // The Chinese type name is made whatever language is shown, so it can be searched
            // beside the local one. A type not in the table is searched by its stored text.
            const QString chineseType = DocTypes::byKey().contains(doc->type())
                                            ? DocTypes::name(doc->type(), u"zh"_qs)
                                            : doc->type();
            QString chineseTitle = doc->name();
            QString displayTitle = DocTypes::displayName(doc->type(), doc->name());
            if (owner) {
                chineseTitle = ownedDocumentTitle(chineseTitle, owner->name(), owner->relation(), u"zh"_qs);
                displayTitle = ownedDocumentTitle(displayTitle, owner->name(), owner->relation(), language);
            }
            const QString localType = DocTypes::name(doc->type(), language);
            // Without an owner the three owner fields are empty strings, which `entry` drops;
            // repeated names are kept.
            const QStringList names{chineseTitle,
                                    doc->name(),
                                    chineseType,
                                    owner ? owner->name() : QString(),
                                    owner ? owner->relation() : QString(),
                                    owner ? owner->realName() : QString(),
                                    doc->holder(),
                                    displayTitle,
                                    localType};
            // Documents of nobody in particular, or of the user, come first among equals.
            section.entries << entry(names, {doc->note()}, isDocumentForPerson(*doc, self) ? 1 : 0);
            // Added in the same step as the entry. Skipping a document for one list but not the
            // other would make later hits open the wrong record.
            rows->append({doc, displayTitle, localType});
        }
        section.hit = [rows, language](qsizetype at, int rank) {
            const Row &row = rows->at(at);
            const Document &doc = *row.doc;
            const auto expiry = doc.expiryDay();
            const QString subtitle =
                joined({row.localType, doc.number().isEmpty() ? QString() : numberTail(doc.number(), language),
                        expiry ? GlobalSearch::expiryText(*expiry) : QString()});
            return SearchHit{QStringLiteral("d%1").arg(doc.id()), u"档案"_qs, u"doc.text"_qs, row.title, subtitle,
                             Route::numbered(Route::Case::doc, doc.id()), rank};
        };
        break;
    }
    case people: {
        // A copy of the list, because `others` returns a reference to a local of the calling
        // `built`, while `hit` lives on with the section.
        auto listed = std::make_shared<QList<std::shared_ptr<Person>>>(others());
        for (const auto &person : std::as_const(*listed)) {
            const QString relation = localizedRelation(person->relation(), language);
            // Both the stored relation and its localized form are names, so a person is found by
            // either.
            section.entries << entry({person->name(), person->relation(), person->realName(), relation},
                                     {person->note(), person->phone()});
        }
        section.hit = [listed, language](qsizetype at, int rank) {
            const Person &person = *listed->at(at);
            QString birthday;
            // A birthday is shown only when both month and day are known.
            if (person.birthMonth() && person.birthDay()) {
                const QString label =
                    birthdayText(*person.birthMonth(), *person.birthDay(), person.lunarBirthday(), language);
                if (!label.isEmpty())
                    birthday = indexText("生日 ") + label;
            }
            return SearchHit{QStringLiteral("p%1").arg(person.id()), u"亲友"_qs, u"person"_qs,
                             person.displayName(language),
                             joined({localizedRelation(person.relation(), language), birthday, person.note()}),
                             Route::numbered(Route::Case::person, person.id()), rank};
        };
        break;
    }
    case reminders: {
        // Only open reminders, earliest date first. Ties in rank go by position, so the order
        // asked of the store decides which of two equal matches comes first.
        auto open = std::make_shared<QList<std::shared_ptr<Reminder>>>(store.all<Reminder>(
            Reminder::q(Reminder::f_done) == false, {Reminder::q(Reminder::f_date).ascending()}));
        for (const auto &reminder : std::as_const(*open))
            section.entries << entry({reminder->title()}, {reminder->note()});
        section.hit = [open, language](qsizetype at, int rank) {
            const Reminder &reminder = *open->at(at);
            // Today is read when the row is shown, not when the section is built, so a section
            // kept past midnight still gives the right next occurrence. If there is none, the
            // stored day is shown.
            const Day today = Day::fromLocal(QDateTime::currentDateTime());
            const Day day = Day::fromDayNumber(reminder.date());
            const Day due = nextOccurrence(today, day, reminder.repeatKind()).value_or(day);
            QString when = monthDayText(due.month, due.day, language);
            // The time is in minutes from midnight: 545 gives 545 / 60 = 9 and 545 % 60 = 5, shown
            // as "09:05".
            if (const auto minutes = reminder.time())
                when += QStringLiteral(" %1:%2")
                            .arg(*minutes / 60, 2, 10, QChar(u'0'))
                            .arg(*minutes % 60, 2, 10, QChar(u'0'));
            return SearchHit{QStringLiteral("r%1").arg(reminder.id()), u"提醒"_qs, u"bell"_qs, reminder.title(),
                             joined({when, reminder.note()}), SearchHit::Reminder{reminder.id()}, rank};
        };
        break;
    }
    case memories: {
        // Memories match by containment only.
        auto all = std::make_shared<QList<std::shared_ptr<Memory>>>(store.all<Memory>());
        for (const auto &memory : std::as_const(*all)) {
            // Made by hand without names or bonus, so each match ranks exactly 1. `firstMatches`
            // relies on this: with differing ranks, stopping early could miss a better match.
            Entry made;
            made.extras << memory->content().toLower();
            section.entries << made;
        }
        section.firstMatches = true;
        section.hit = [all](qsizetype at, int rank) {
            const Memory &memory = *all->at(at);
            return SearchHit{QStringLiteral("m%1").arg(memory.id()), u"记忆"_qs, u"brain"_qs, memory.content(), {},
                             Route::make(Route::Case::memories), rank};
        };
        break;
    }
    case conversations: {
        // Most recently updated first, which is also the order among equal ranks.
        auto all = std::make_shared<QList<std::shared_ptr<Conversation>>>(
            store.all<Conversation>({}, {Conversation::q(Conversation::f_updatedAt).descending()}));
        for (const auto &conversation : std::as_const(*all)) {
            // Taken before the entry is added, when the size is the position the entry is about to
            // get.
            section.positions.insert(conversation->id(), section.entries.size());
            section.entries << entry({conversation->title()}, {});
        }
        section.hit = [all, language](qsizetype at, int rank) {
            const Conversation &conversation = *all->at(at);
            QString title = conversation.title();
            // Changes only the title shown. The entry keeps the stored title, and that is what a
            // query is matched against.
            if (language == u"en")
                title = title == u"新对话" ? QStringLiteral("New chat") : localizedCardLine(title, language);
            return SearchHit{QStringLiteral("c%1").arg(conversation.id()), u"对话"_qs,
                             u"bubble.left.and.bubble.right"_qs, title,
                             monthDayTimeText(conversation.updatedAt(), language),
                             SearchHit::Conversation{conversation.id()}, rank};
        };
        break;
    }
    case sectionCount:
        break;
    }
    // Clears the mark on the new section only; whether it is put in place is up to the caller.
    section.stale = false;
    return made;
}
