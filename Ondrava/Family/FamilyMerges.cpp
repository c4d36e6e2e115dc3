#include "FamilyMerges.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyLocal.h"
#include "InboxItem.h"
#include "Person.h"
#include "RecordNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString kMergeKind = QStringLiteral("family_merge");
const QString kSeen = QStringLiteral("seenPeople");
const QString kAsked = QStringLiteral("mergeAsked");
const QString kMerged = QStringLiteral("mergedPrivate");
const QString kSelfPerson = QStringLiteral("selfPersonUid");
const QString kDeclined = QStringLiteral("family_merge_no");

bool isFamily(const Person &person)
{
    return person.inFamily();
}

// Trimmed of Unicode white space and line breaks, then lower-cased.
QString folded(const QString &text)
{
    return text.trimmed().toLower();
}

// Unicode scalar order over UTF-16: surrogates (scalars above U+FFFF) sort after U+E000…U+FFFF.
bool scalarLess(const QString &a, const QString &b)
{
    const auto weight = [](char16_t u) -> uint {
        if (u >= 0xD800 && u <= 0xDFFF)
            return uint(u) + 0x2000;
        if (u >= 0xE000)
            return uint(u) - 0x800;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return weight(x) < weight(y);
    }
    return a.size() < b.size();
}

// The folded name with the full birth date and its calendar: what two people matched by name
// alone must share. Empty without a name or without year, month and day.
QString nameAndBirthKey(const Person &p)
{
    const QString name = folded(p.name());
    if (name.isEmpty())
        return {};
    const auto year = p.birthYear();
    const auto month = p.birthMonth();
    const auto day = p.birthDay();
    if (!year || !month || !day)
        return {};
    return name + QChar(0) + QString::number(*year) + u'-' + QString::number(*month) + u'-' + QString::number(*day)
        + (p.lunarBirthday() ? u'L' : u'S');
}

std::optional<QString> profileValue(const QHash<QString, QString> &profile, const QString &key)
{
    const auto found = profile.constFind(key);
    return found == profile.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QSet<QString> declinedKeys(const QHash<QString, QString> &profile)
{
    const QStringList keys = decodeStringList(profileValue(profile, kDeclined)).value_or(QStringList());
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// ---- pure parts

bool isSamePerson(const Person &privatePerson, const Person &familyPerson)
{
    const QString realName = folded(privatePerson.realName());
    if (!realName.isEmpty() && realName == folded(familyPerson.realName()))
        return true;
    const QString key = nameAndBirthKey(privatePerson);
    return !key.isEmpty() && key == nameAndBirthKey(familyPerson);
}

QList<MergePair> detectMergePairs(const QList<std::shared_ptr<Person>> &people,
                                  const std::optional<QString> &selfPersonUid, const QSet<QString> &declined,
                                  const QSet<QString> &mergedPrivate, const std::optional<QSet<QString>> &onlyFamilyUids)
{
    // Every name is folded once and the private people are found by folded name, so the cost
    // grows with the people and the matches, not with their product.
    struct Candidate
    {
        qsizetype index;
        const Person *person;
    };
    QList<Candidate> privates;
    QHash<QString, QList<qsizetype>> byRealName; // positions in `privates`
    QHash<QString, QList<qsizetype>> byNameAndBirth;
    for (qsizetype i = 0; i < people.size(); ++i) {
        const Person &p = *people[i];
        if (isFamily(p) || mergedPrivate.contains(p.uid()))
            continue;
        const qsizetype at = privates.size();
        privates.append({i, &p});
        if (const QString realName = folded(p.realName()); !realName.isEmpty())
            byRealName[realName].append(at);
        if (const QString key = nameAndBirthKey(p); !key.isEmpty())
            byNameAndBirth[key].append(at);
    }

    QList<MergePair> pairs;
    QList<qsizetype> matches;
    for (const auto &family : people) {
        const Person &f = *family;
        if (!isFamily(f) || (selfPersonUid && f.uid() == *selfPersonUid))
            continue;
        if (onlyFamilyUids && !onlyFamilyUids->contains(f.uid()))
            continue;
        matches.clear();
        if (const QString realName = folded(f.realName()); !realName.isEmpty())
            matches += byRealName.value(realName);
        if (const QString key = nameAndBirthKey(f); !key.isEmpty())
            matches += byNameAndBirth.value(key);
        std::sort(matches.begin(), matches.end());
        matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
        for (const qsizetype at : matches) {
            MergePair pair{privates[at].person->uid(), f.uid()};
            if (!declined.contains(pair.key()))
                pairs.append(std::move(pair));
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const MergePair &a, const MergePair &b) {
        if (a.familyUid != b.familyUid)
            return scalarLess(a.familyUid, b.familyUid);
        return scalarLess(a.privateUid, b.privateUid);
    });
    return pairs;
}

std::optional<QStringList> decodeStringList(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &value : document.array()) {
        if (value.isString())
            out << value.toString();
    }
    return out;
}

QString addDeclinedPair(const std::optional<QString> &list, const QString &privateUid, const QString &familyUid)
{
    QStringList keys = decodeStringList(list).value_or(QStringList());
    const QString key = MergePair{privateUid, familyUid}.key();
    if (!keys.contains(key))
        keys << key;
    // Qt's writer leaves "/" unescaped, as the other devices expect.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

// ---- the engine's part

FamilyMerges::FamilyMerges(DataStore &store, FamilyLocal &local, QObject *parent)
    : QObject(parent), m_store(store), m_local(local)
{
    m_asked = m_local.stringSet(kAsked);
}

FamilyMerges::~FamilyMerges() = default;

void FamilyMerges::setAsked(const QSet<QString> &asked)
{
    if (asked == m_asked)
        return;
    m_asked = asked;
    emit askedChanged();
}

void FamilyMerges::reloadAsked()
{
    setAsked(m_local.stringSet(kAsked));
}

QSet<QString> FamilyMerges::declined() const
{
    return declinedKeys(m_store.profileValues());
}

QList<MergePair> FamilyMerges::pending(const QList<std::shared_ptr<Person>> &people,
                                       const QHash<QString, QString> &profile) const
{
    const QSet<QString> declinedSet = declinedKeys(profile);
    const QSet<QString> merged = m_local.stringSet(kMerged);
    QList<MergePair> open;
    for (MergePair &pair : detectMergePairs(people, m_local.get(kSelfPerson), declinedSet, merged)) {
        if (m_asked.contains(pair.key()))
            open.append(std::move(pair));
    }
    return open;
}

QList<MergePair> FamilyMerges::check()
{
    const QList<std::shared_ptr<Person>> people = m_store.all<Person>();
    QSet<QString> familyUids;
    for (const auto &person : people) {
        if (isFamily(*person))
            familyUids.insert(person->uid());
    }
    // An unreadable list counts as empty: every family person is then new.
    const QSet<QString> seenBefore = m_local.stringSet(kSeen);
    QSet<QString> newUids = familyUids;
    newUids.subtract(seenBefore);

    // One detection over everyone serves both the new questions (those of new family people)
    // and the open ones; the check changes no person and no profile value.
    const QList<MergePair> detected =
        detectMergePairs(people, m_local.get(kSelfPerson), declined(), m_local.stringSet(kMerged));
    QList<MergePair> toAsk;
    for (const MergePair &pair : detected) {
        if (newUids.contains(pair.familyUid) && !m_asked.contains(pair.key()))
            toAsk.append(pair);
    }
    if (!toAsk.isEmpty()) {
        QSet<QString> asked = m_asked;
        for (const MergePair &pair : toAsk)
            asked.insert(pair.key());
        m_local.setStringSet(kAsked, asked);
        setAsked(asked);

        QHash<QString, std::shared_ptr<Person>> byUid;
        for (const auto &person : people) {
            if (!byUid.contains(person->uid()))
                byUid.insert(person->uid(), person);
        }
        // Every inbox item's key, dismissed or not, read in one query: a key is taken once.
        QSet<QString> existing;
        for (const auto &item : m_store.all<InboxItem>())
            existing.insert(item->dedupeKey());
        const QString language = currentLanguage();
        const QDateTime now = QDateTime::currentDateTime();
        bool inserted = false;
        for (const MergePair &pair : toAsk) {
            const auto privatePerson = byUid.value(pair.privateUid);
            const auto familyPerson = byUid.value(pair.familyUid);
            if (!privatePerson || !familyPerson)
                continue;
            const QString dedupeKey = pair.dedupeKey();
            if (existing.contains(dedupeKey))
                continue;
            existing.insert(dedupeKey);
            m_store.context().insert(std::make_shared<InboxItem>(
                nextRecordNumber<InboxItem>(), dedupeKey, kMergeKind,
                MergePair::question(*privatePerson, *familyPerson, language), QString(), familyPerson->id(), QString(),
                false, false, now));
            inserted = true;
        }
        // One save for all new questions; a failed one stays pending for the next save.
        if (inserted)
            m_store.save();
    }

    QSet<QString> seen = seenBefore;
    seen.unite(familyUids);
    m_local.setStringSet(kSeen, seen);
    QList<MergePair> open;
    for (const MergePair &pair : detected) {
        if (m_asked.contains(pair.key()))
            open.append(pair);
    }
    dismissAllBut(open);
    return toAsk;
}

void FamilyMerges::dismissStale()
{
    dismissAllBut(pending(m_store.all<Person>(), m_store.profileValues()));
}

void FamilyMerges::dismissAllBut(const QList<MergePair> &pending)
{
    QSet<QString> open;
    for (const MergePair &pair : pending)
        open.insert(pair.dedupeKey());
    bool changed = false;
    for (const auto &item : m_store.all<InboxItem>(InboxItem::q(InboxItem::f_kind) == kMergeKind
                                                   && InboxItem::q(InboxItem::f_dismissed) == false)) {
        if (!open.contains(item->dedupeKey())) {
            item->setDismissed(true);
            changed = true;
        }
    }
    if (changed)
        m_store.save(); // a failed save stays pending
}

bool FamilyMerges::merge(const QString &privateUid, const QString &familyUid)
{
    const auto privatePerson = m_store.first<Person>(Person::q(Person::f_uid) == privateUid);
    std::shared_ptr<Person> familyPerson;
    if (privatePerson && !isFamily(*privatePerson)) {
        familyPerson = m_store.first<Person>(Person::q(Person::f_uid) == familyUid);
        if (familyPerson && !isFamily(*familyPerson))
            familyPerson.reset();
    }
    const bool merging = privatePerson && familyPerson;
    if (merging) {
        ModelContext &context = m_store.context();
        // Earlier unsaved changes are not this merge's to roll back: they are saved first, and
        // a store that cannot save them cannot save the merge either.
        QString error;
        if (context.hasChanges() && !context.save(&error))
            throw MergeSaveError(error);
        context.holdSaves();
        const auto release = qScopeGuard([&] { context.releaseSaves(); });
        const qint64 from = privatePerson->id();
        const qint64 to = familyPerson->id();
        for (const auto &document : m_store.all<Document>(Document::q(Document::f_personId) == from))
            document->setPersonId(to);
        m_store.repointPlans(from, to);
        fillMissingDetails(*familyPerson, *privatePerson);
        if (const QString relation = privatePerson->relation().trimmed(); !relation.isEmpty())
            familyPerson->setRelation(relation);
        context.remove(privatePerson);
        if (!context.save(&error)) {
            context.rollback();
            throw MergeSaveError(error);
        }
    }
    QSet<QString> merged = m_local.stringSet(kMerged);
    merged.insert(privateUid);
    m_local.setStringSet(kMerged, merged);
    dismissStale();
    return merging;
}

void FamilyMerges::decline(const QString &privateUid, const QString &familyUid)
{
    const std::optional<QString> old = profileValue(m_store.profileValues(), kDeclined);
    const QString updated = addDeclinedPair(old, privateUid, familyUid);
    if (!old || *old != updated) {
        m_store.setProfile(kDeclined, updated);
        m_store.save(); // a failed save stays pending
    }
    dismissStale();
}

void answerMerge(FamilyMerges &merges, const MergePair &pair, bool merge, const std::function<void()> &familyChanged,
                 Toasts &toasts)
{
    const auto say = [&](const QString &text) { toasts.show(text); };
    if (merge) {
        try {
            merges.merge(pair.privateUid, pair.familyUid);
        } catch (const MergeSaveError &error) {
            say(localizedText(QStringLiteral("没有成功：%1")).arg(error.text()));
            return;
        }
    } else {
        merges.decline(pair.privateUid, pair.familyUid);
    }
    if (familyChanged)
        familyChanged();
    say(localizedText(merge ? QStringLiteral("已合并") : QStringLiteral("好的，不再问")));
}

#include "moc_FamilyMerges.cpp"
