#include "GlobalSearch.h"

#include "AppLanguage.h"
#include "CardTexts.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "LauncherSearch.h"
#include "LunarCalendar.h"
#include "PersonRef.h"
#include "Records.h"
#include "ReminderTriggers.h"

#include <QHash>
#include <QLocale>

namespace GlobalSearch {

namespace {

const QString separator = QStringLiteral(" · ");

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            present << part;
    }
    return present.join(separator);
}

// "%1的%2" of the language's bundle: 妈妈的护照.
QString ownedTitle(const QString &owner, const QString &name, const QString &language)
{
    return localizedText(QStringLiteral("%1的%2"), language).arg(owner, name);
}

QList<SearchHit> documentHits(const QString &q, const QString &lowered, DataStore &store,
                              const QList<std::shared_ptr<Person>> &people, std::optional<qint64> self, int limit)
{
    const QString language = currentLanguage();
    QHash<qint64, std::shared_ptr<Person>> byId;
    for (const auto &person : people) {
        if (!byId.contains(person->id()))
            byId.insert(person->id(), person);
    }
    QList<SearchHit> found;
    for (const auto &doc : store.all<Document>()) {
        const auto owner = documentOwner(*doc, byId, self);
        const QString chineseType = DocTypes::byKey().contains(doc->type())
                                        ? DocTypes::name(doc->type(), u"zh"_qs)
                                        : doc->type();
        QString chineseTitle = doc->name();
        QString displayTitle = DocTypes::displayName(doc->type(), doc->name());
        if (owner) {
            const QString label = personDisplayName(owner->name(), owner->relation());
            if (!chineseTitle.contains(label) && !chineseTitle.contains(owner->name()))
                chineseTitle = ownedTitle(label, chineseTitle, u"zh"_qs);
            if (!displayTitle.contains(label) && !displayTitle.contains(owner->name()))
                displayTitle = ownedTitle(label, displayTitle, language);
        }
        const QString localType = DocTypes::name(doc->type(), language);
        const QStringList names{chineseTitle,
                                doc->name(),
                                chineseType,
                                owner ? owner->name() : QString(),
                                owner ? owner->relation() : QString(),
                                owner ? owner->realName() : QString(),
                                doc->holder(),
                                displayTitle,
                                localType};
        const auto score = hitScore(names, q, {doc->note()}, lowered);
        if (!score)
            continue;
        const auto expiry = doc->expiryDay();
        const QString subtitle = joined({localType, doc->number().isEmpty() ? QString() : numberTail(doc->number(), language),
                                         expiry ? expiryText(*expiry) : QString()});
        // Documents of nobody in particular, or of the user, come first among equals.
        const bool own = isDocumentForPerson(*doc, self);
        found.append({QStringLiteral("d%1").arg(doc->id()), u"档案"_qs, u"doc.text"_qs, displayTitle, subtitle,
                      Route::numbered(Route::Case::doc, doc->id()), *score + (own ? 1 : 0)});
    }
    return topHits(found, limit);
}

QList<SearchHit> personHits(const QString &q, const QString &lowered, const QList<std::shared_ptr<Person>> &people,
                            int limit)
{
    const QString language = currentLanguage();
    QList<SearchHit> found;
    for (const auto &person : people) {
        const QString relation = localizedRelation(person->relation(), language);
        const auto score = hitScore({person->name(), person->relation(), person->realName(), relation}, q,
                                    {person->note(), person->phone()}, lowered);
        if (!score)
            continue;
        QString birthday;
        if (person->birthMonth() && person->birthDay()) {
            const QString label = birthdayText(*person->birthMonth(), *person->birthDay(), person->lunarBirthday(),
                                               language);
            if (!label.isEmpty())
                birthday = text("生日 ") + label;
        }
        found.append({QStringLiteral("p%1").arg(person->id()), u"亲友"_qs, u"person"_qs, person->displayName(language),
                      joined({relation, birthday, person->note()}), Route::numbered(Route::Case::person, person->id()),
                      *score});
    }
    return topHits(found, limit);
}

QList<SearchHit> reminderHits(const QString &q, const QString &lowered, DataStore &store, int limit)
{
    const QString language = currentLanguage();
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    QList<SearchHit> found;
    for (const auto &reminder :
         store.all<Reminder>(Reminder::q(Reminder::f_done) == false, {Reminder::q(Reminder::f_date).ascending()})) {
        const auto score = hitScore({reminder->title()}, q, {reminder->note()}, lowered);
        if (!score)
            continue;
        const Day day = Day::fromDayNumber(reminder->date());
        const Day due = nextOccurrence(today, day, reminder->repeatKind()).value_or(day);
        QString when = monthDayText(due.month, due.day, language);
        if (const auto minutes = reminder->time())
            when += QStringLiteral(" %1:%2").arg(*minutes / 60, 2, 10, QChar(u'0')).arg(*minutes % 60, 2, 10, QChar(u'0'));
        found.append({QStringLiteral("r%1").arg(reminder->id()), u"提醒"_qs, u"bell"_qs, reminder->title(),
                      joined({when, reminder->note()}), SearchHit::Reminder{reminder->id()}, *score});
    }
    return topHits(found, limit);
}

QList<SearchHit> memoryHits(const QString &lowered, DataStore &store, int limit)
{
    QList<SearchHit> found;
    for (const auto &memory : store.all<Memory>()) {
        if (found.size() >= limit)
            break; // every rank is equal: the first ones in store order stay
        if (memory->content().toLower().contains(lowered))
            found.append({QStringLiteral("m%1").arg(memory->id()), u"记忆"_qs, u"brain"_qs, memory->content(), {},
                          Route::make(Route::Case::memories), 1});
    }
    return found;
}

QList<SearchHit> conversationHits(const QString &q, const QString &lowered, DataStore &store, int limit)
{
    const QString language = currentLanguage();
    const bool english = language == u"en";
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("zh_CN"));
    const QString format = english ? QStringLiteral("MMM d, h:mm AP") : QStringLiteral("MMMd日 HH:mm");
    QList<SearchHit> found;
    for (const auto &conversation :
         store.all<Conversation>({}, {Conversation::q(Conversation::f_updatedAt).descending()})) {
        const auto score = hitScore({conversation->title()}, q, {}, lowered);
        if (!score)
            continue;
        QString title = conversation->title();
        if (english)
            title = title == u"新对话" ? QStringLiteral("New chat") : localizedCardLine(title, language);
        found.append({QStringLiteral("c%1").arg(conversation->id()), u"对话"_qs, u"bubble.left.and.bubble.right"_qs,
                      title, locale.toString(conversation->updatedAt().toLocalTime(), format),
                      SearchHit::Conversation{conversation->id()}, *score});
    }
    return topHits(found, limit);
}

} // namespace

std::optional<int> hitScore(const QStringList &names, const QString &query, const QStringList &extras,
                            const QString &loweredQuery)
{
    QStringList present;
    for (const QString &name : names) {
        if (!name.isEmpty())
            present << name;
    }
    if (!present.isEmpty()) {
        // Building the keys (pinyin of every reading) is the cost of a keystroke; the names of
        // records change rarely, so their keys are kept between keystrokes, within a bound.
        thread_local QHash<QStringList, SearchKeys> cache;
        auto it = cache.constFind(present);
        if (it == cache.constEnd()) {
            if (cache.size() >= 100000)
                cache.clear();
            it = cache.insert(present, SearchKeys(present.first(), present.mid(1)));
        }
        if (const auto level = LauncherSearch::match(query, *it))
            return 10 + LauncherSearch::raw(*level);
    }
    for (const QString &extra : extras) {
        if (extra.toLower().contains(loweredQuery))
            return 1;
    }
    return std::nullopt;
}

QList<SearchHit> topHits(QList<SearchHit> hits, int limit)
{
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) { return a.rank > b.rank; });
    if (hits.size() > limit)
        hits.resize(std::max(0, limit));
    return hits;
}

QList<SearchHit> gatherHits(const QString &query, DataStore &store, int limit, std::optional<qint64> selfPersonId)
{
    const QString q = query.trimmed();
    const QString lowered = q.toLower();
    if (lowered.isEmpty())
        return {};
    const auto people = peopleExcludingSelf(store.all<Person>(), selfPersonId);
    QList<SearchHit> list;
    list << documentHits(q, lowered, store, people, selfPersonId, limit);
    list << personHits(q, lowered, people, limit);
    list << reminderHits(q, lowered, store, limit);
    list << memoryHits(lowered, store, limit);
    list << conversationHits(q, lowered, store, limit);
    return list;
}

QList<SearchHit> hits(const QString &query, DataStore &store, std::optional<qint64> selfPersonId)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return {};
    QList<SearchHit> list = gatherHits(q, store, 8, selfPersonId);
    list.append({u"ask"_qs, {}, u"sparkles"_qs, text("问岚朵：") + q, text("在对话里问"), SearchHit::Ask{q}, 0});
    return list;
}

QString sectionTitle(const QString &section)
{
    if (section == u"档案")
        return localizedText(QStringLiteral("search.section.docs")).replace(u"search.section.docs"_qs, u"档案"_qs);
    if (section == u"对话")
        return localizedText(QStringLiteral("search.section.chats")).replace(u"search.section.chats"_qs, u"对话"_qs);
    if (section == u"亲友" || section == u"提醒" || section == u"记忆")
        return localizedText(section);
    return section;
}

QString expiryText(const Day &day)
{
    return text("到期 ") + QStringLiteral("%1-%2-%3")
                                .arg(day.year, 4, 10, QChar(u'0'))
                                .arg(day.month, 2, 10, QChar(u'0'))
                                .arg(day.day, 2, 10, QChar(u'0'));
}

} // namespace GlobalSearch
