/*
 * Builds the view data for a joined family from the family engine and the local store, and runs
 * the actions taken on it. An engine change goes straight to rebuild, while a relevant save first
 * marks the cached records stale so that rebuild calls readStore again. rebuild fills the rows
 * with m_targets and the pairs with m_pairKeys in step, so an index from the view leads openRow
 * and answer to the right entry; publish then passes on the lists that differ. Removing a member
 * and leaving the family are coroutines that share m_busy, so they cannot overlap, and both expect
 * that the screen may close while they wait.
 */
#include "JoinedFamilyModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"
#include "IconSystem.h"
#include "JustJoined.h"
#include "PersonRef.h"
#include "ProfileEntry.h"

using FamilyTexts::text;

namespace {

// `documents`: the text of the row's document count, empty for none.
QString rowSubtitle(const FamilyScreenRow &row, const QString &documents, const QString &language)
{
    // A member without a person has no relation or documents to show. The user's own row goes on
    // without one, since it can still carry a document count.
    if (!row.person && !row.isSelf)
        return text("成员 · 还没有档案");
    QStringList parts;
    const QString relation = localizedRelation(row.relation, language);
    if (!relation.isEmpty())
        parts << relation;
    if (!documents.isEmpty())
        parts << documents;
    // A relation of 妈妈 with two documents gives "妈妈 · 2 份证件"; with neither part the subtitle is
    // empty.
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// services may be null: there is then no engine to listen to, and rebuild publishes empty lists.
JoinedFamilyModel::JoinedFamilyModel(FamilyHomeScreens *services, QObject *parent)
    : QObject(parent), m_services(services), m_engine(services ? services->deps().engine : nullptr)
{
    if (m_engine)
        connect(m_engine, &FamilyScreenEngine::changed, this, &JoinedFamilyModel::rebuild);
    // Only saves of what the screen shows build it again (a note saved elsewhere does not).
    if (services && services->deps().store)
        connect(services->deps().store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            static const QSet<QString> shown{Person::staticSchema().typeName, Document::staticSchema().typeName,
                                             ProfileEntry::staticSchema().typeName};
            if (models.intersects(shown)) {
                // Must be cleared before rebuild, which would otherwise build from the records
                // read earlier.
                m_storeRead = false;
                rebuild();
            }
        });
    // The lists are filled before the view first reads them, without waiting for a change.
    rebuild();
}

void JoinedFamilyModel::readStore(DataStore &store)
{
    // Read once per save of what the screen shows: a change of the family alone builds the
    // rows again over the same records.
    m_people = store.all<Person>({}, {SortDescriptor{QStringLiteral("name"), true}});
    m_byUid.clear();
    m_byUid.reserve(m_people.size());
    // Inserted from the back so that the first person with a uid wins.
    for (auto it = m_people.crbegin(); it != m_people.crend(); ++it)
        m_byUid.insert((*it)->uid(), *it);
    m_profile = store.profileValues();
    m_docsByPerson.clear();
    // Documents without a person are counted apart; rebuild shows them on the user's own row when
    // that row has no person.
    m_unowned = 0;
    for (const auto &doc : store.all<Document>()) {
        if (const auto owner = doc->personId())
            ++m_docsByPerson[*owner];
        else
            ++m_unowned;
    }
    m_storeRead = true;
    // The records the rows were built from may have changed in place.
    m_built.clear();
}

void JoinedFamilyModel::rebuild()
{
    ++m_builds;
    QVariantList members;
    QVariantList rows;
    QVariantList pairs;
    // Cleared before the early return as well, so that an index the view still holds finds no old
    // target.
    m_targets.clear();
    m_pairKeys.clear();
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    if (!m_engine || !store) {
        publish(std::move(members), rows, std::move(pairs));
        return;
    }
    const QString language = currentLanguage();
    if (!m_storeRead)
        readStore(*store);
    // Cached rows hold finished titles and subtitles in the old language, so a switch of language
    // discards them all.
    if (language != m_builtLanguage) {
        m_built.clear();
        m_builtLanguage = language;
    }
    const auto &people = m_people;
    const auto &byUid = m_byUid;
    const auto &profile = m_profile;

    // The user's own person: the engine's record number, else the stored uid.
    std::optional<QString> selfPersonUid;
    if (const auto id = m_engine->selfPersonId()) {
        for (const auto &person : people) {
            if (person->id() == *id) {
                selfPersonUid = person->uid();
                break;
            }
        }
    }
    // Also reached when the engine gives a record number that none of the stored people has.
    if (!selfPersonUid)
        selfPersonUid = m_engine->local(QStringLiteral("selfPersonUid"));

    QHash<QString, int> deviceCounts;
    for (const auto &device : m_engine->devices())
        ++deviceCounts[device->memberUid()];
    const std::optional<QString> selfMember = m_engine->selfMemberUid();
    for (const auto &member : m_engine->members()) {
        const bool isSelf = selfMember && *selfMember == member->uid();
        // Null when the member has no person or its uid is not in the local store; the tile is
        // then made from an empty relation and gender.
        const auto person = member->personUid() ? byUid.value(*member->personUid()) : nullptr;
        const int devices = deviceCounts.value(member->uid());
        members << QVariantMap{
            {QStringLiteral("uid"), member->uid()},
            {QStringLiteral("name"), member->name()},
            {QStringLiteral("title"), FamilyTexts::memberTitle(*member, person.get(), isSelf, language)},
            {QStringLiteral("subtitle"), FamilyTexts::count("%n 台设备", devices)},
            {QStringLiteral("tile"), isSelf ? FamilyTexts::selfTile()
                                            : FamilyTexts::tile(IconSpec::forPerson(person ? person->relation() : QString(),
                                                                                    person ? person->gender() : QString(), false))},
            {QStringLiteral("isSelf"), isSelf},
            {QStringLiteral("devices"), devices},
        };
    }

    const auto &docsByPerson = m_docsByPerson;
    const qsizetype unowned = m_unowned;
    // Few distinct counts among thousands of rows: each count's text is made once.
    QHash<qsizetype, QString> countTexts;
    auto documentsText = [&](qsizetype count) {
        // The empty text makes rowSubtitle leave the count out instead of showing a zero.
        if (count <= 0)
            return QString();
        auto found = countTexts.constFind(count);
        if (found == countTexts.constEnd())
            found = countTexts.insert(count, FamilyTexts::count("%n 份证件", count));
        return *found;
    };
    QHash<QString, BuiltRow> built;
    built.reserve(m_built.size());
    // Whether every row is the one built before, in the same place: then the list is as it was.
    bool asBefore = true;
    // The loop variable is not const because a newly built row is moved into the cache at the end.
    for (FamilyScreenRow &row : m_engine->rows(people, selfPersonUid, profile)) {
        qsizetype count = 0;
        // Unowned documents go to the user's own row only when it has no person; with one, it
        // counts that person's documents like any other row.
        if (row.person)
            count = docsByPerson.value(row.person->id());
        else if (row.isSelf)
            count = unowned;
        // Added before the reuse check, since a reused row needs its target too: m_targets[i] must
        // belong to rows[i].
        m_targets << RowTarget{row.person ? std::optional<qint64>(row.person->id()) : std::nullopt, row.isSelf,
                               row.memberUid};
        const auto before = m_built.constFind(row.key);
        const qsizetype position = rows.size();
        // A row is reused only if both its source and its document count are the same, as the
        // count is not part of the source row.
        if (before != m_built.constEnd() && before->documents == count && before->from == row) {
            // A row that moved, say from position 2 to 0, keeps its finished map, but the list as
            // a whole has to be sent again.
            asBefore = asBefore && before->position == position;
            rows << before->row;
            BuiltRow &kept = built.insert(row.key, *before).value();
            // The copied entry still holds the old position; the next rebuild compares against
            // this one.
            kept.position = position;
            continue;
        }
        asBefore = false;
        const QVariant made = QVariantMap{
            {QStringLiteral("key"), row.key},
            {QStringLiteral("title"), personLabel(row.nickname, row.realName, language)},
            {QStringLiteral("subtitle"), rowSubtitle(row, documentsText(count), language)},
            {QStringLiteral("tile"), row.isSelf ? FamilyTexts::selfTile()
                                                : FamilyTexts::tile(IconSpec::forPerson(row.relation, row.gender, false))},
            {QStringLiteral("badge"), !row.isSelf && row.person != nullptr},
            {QStringLiteral("isSelf"), row.isSelf},
        };
        rows << made;
        // Copied first because moving the row into BuiltRow could empty row.key before insert uses
        // it.
        const QString key = row.key;
        built.insert(key, BuiltRow{std::move(row), count, made, position});
    }
    // The sizes catch what the loop cannot. If A, B, C become A, B, both remaining rows match
    // their old places, but 2 differs from 3. The model's count catches a view emptied by the
    // early return above, which leaves m_built filled.
    asBefore = asBefore && built.size() == m_built.size() && rows.size() == m_rowModel.count();
    m_built = std::move(built);

    for (const MergePair &pair : m_engine->pendingPairs(people, profile)) {
        const auto priv = byUid.value(pair.privateUid);
        const auto fam = byUid.value(pair.familyUid);
        // A pair with either person missing locally is left out of both lists, which keeps the
        // index passed to answer valid.
        if (!priv || !fam)
            continue;
        m_pairKeys << pair;
        pairs << QVariantMap{
            {QStringLiteral("privateUid"), pair.privateUid},
            {QStringLiteral("familyUid"), pair.familyUid},
            {QStringLiteral("question"), MergePair::question(*priv, *fam, language)},
        };
    }
    // No value for the rows tells publish to leave the row model untouched.
    publish(std::move(members), asBefore ? std::nullopt : std::optional<QVariantList>(std::move(rows)), std::move(pairs));
}

void JoinedFamilyModel::publish(QVariantList members, const std::optional<QVariantList> &rows, QVariantList pairs)
{
    // Only what differs reaches the view: an unchanged list keeps its delegates.
    if (members != m_members) {
        // Stored before the signal so that a handler reading the list gets the new one.
        m_members = std::move(members);
        emit membersChanged();
    }
    if (rows)
        m_rowModel.setRows(*rows);
    if (pairs != m_pairs) {
        m_pairs = std::move(pairs);
        emit pairsChanged();
    }
    // Sent even when no list differs, because the engine's name or last error can change without
    // affecting a list.
    emit changed();
}

QString JoinedFamilyModel::title() const
{
    return FamilyTexts::title(m_engine ? m_engine->name() : QString());
}

QString JoinedFamilyModel::leaveTitle() const
{
    return FamilyTexts::fill("退出家庭『%@』？", {m_engine ? m_engine->name() : QString()});
}

QString JoinedFamilyModel::lastErrorText() const
{
    const QString error = m_engine ? m_engine->lastError() : QString();
    return error.isEmpty() ? QString() : FamilyTexts::fill("上次同步没有成功：%@", {error});
}

bool JoinedFamilyModel::needsClaim() const
{
    // True when the engine does not know which member this user is; without an engine nothing is
    // asked.
    return m_engine && !m_engine->selfMemberUid();
}

QString JoinedFamilyModel::removeTitle() const
{
    return m_removing ? FamilyTexts::fill("移出%@？", {m_removing->name}) : QString();
}

void JoinedFamilyModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // The member list takes the newcomer's mark once it is on screen.
    if (shown && !m_justJoined) {
        m_justJoined = new JustJoinedTaker(this);
        connect(m_justJoined, &JustJoinedTaker::highlightedChanged, this, &JoinedFamilyModel::justJoinedChanged);
        // Called after connecting, so that a highlight set during this call is not missed. The
        // taker is made on the first showing and kept for later ones.
        m_justJoined->setList(QStringLiteral("family-members"));
    }
    emit shownChanged();
}

QString JoinedFamilyModel::justJoined() const
{
    return m_justJoined ? m_justJoined->highlighted() : QString();
}

void JoinedFamilyModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void JoinedFamilyModel::openRow(int index)
{
    // Ignores an index left over from a list that has since become shorter.
    if (!m_services || index < 0 || index >= m_targets.size())
        return;
    const auto &go = m_services->deps().go;
    if (!go)
        return;
    const RowTarget &target = m_targets[index];
    // The order matters: the user's own row opens the person page when it has a person, and the
    // profile only when it has none. A row with none of the three targets opens nothing.
    if (target.personId)
        go(QStringLiteral("person"), *target.personId, {});
    else if (target.isSelf)
        go(QStringLiteral("profile"), 0, {});
    else if (target.memberUid)
        go(QStringLiteral("familyMember"), 0, *target.memberUid);
}

void JoinedFamilyModel::claim()
{
    if (m_services && m_services->deps().go)
        m_services->deps().go(QStringLiteral("familyClaim"), 0, {});
}

void JoinedFamilyModel::invite()
{
    if (m_services && m_services->deps().go)
        m_services->deps().go(QStringLiteral("familyInvite"), 0, {});
}

void JoinedFamilyModel::requestRemove(const QString &memberUid)
{
    // Looked up in the published list, so a member who has left it meanwhile raises no question.
    for (const QVariant &value : std::as_const(m_members)) {
        const QVariantMap member = value.toMap();
        if (member.value(QStringLiteral("uid")).toString() != memberUid)
            continue;
        // The user's own member is never offered for removal.
        if (member.value(QStringLiteral("isSelf")).toBool())
            return;
        m_removing = Removing{memberUid, member.value(QStringLiteral("title")).toString()};
        emit removingChanged();
        return;
    }
}

void JoinedFamilyModel::cancelRemove()
{
    if (!m_removing)
        return;
    m_removing.reset();
    emit removingChanged();
}

void JoinedFamilyModel::confirmRemove()
{
    if (!m_removing)
        return;
    // Copied before the reset. The question closes even when the check below refuses the removal
    // because another action is running.
    const Removing member = *m_removing;
    m_removing.reset();
    emit removingChanged();
    if (m_busy || !m_engine)
        return;
    setBusy(true);
    runRemove(this, member);
}

QCoro::Task<void> JoinedFamilyModel::runRemove(QPointer<JoinedFamilyModel> self, Removing member)
{
    // self can be dereferenced here because nothing has been awaited yet; after the wait it may be
    // null, so what is needed later is fetched now.
    QPointer<FamilyScreenEngine> engine = self->m_engine;
    // The screen may close meanwhile: the refresh and the toast do not depend on it.
    Toasts *toasts = self->m_services ? self->m_services->deps().toasts : &Toasts::none();
    std::exception_ptr failure;
    try {
        auto removal = engine->removeMember(member.uid);
        co_await removal;
    } catch (...) {
        // Kept instead of handled in place, because the engine that puts the error into words must
        // first be checked to be still there.
        failure = std::current_exception();
    }
    // Without the engine there is nothing to refresh and no way to word an error, so no toast
    // appears either.
    if (!engine)
        co_return;
    QString message;
    if (!failure) {
        engine->familyChanged();
        message = FamilyTexts::fill("已移出%@", {member.name});
    } else if (engine->isKeyUpdating(failure)) {
        // Shown as it is, without the "移出失败" prefix used for other errors.
        message = engine->errorText(failure);
    } else {
        message = FamilyTexts::fill("移出失败：%@", {engine->errorText(failure)});
    }
    toasts->show(message);
    if (self)
        self->setBusy(false);
}

void JoinedFamilyModel::leave(bool keepCopy)
{
    if (m_busy || !m_engine)
        return;
    setBusy(true);
    // The busy flag is set before the start and cleared at the end of runLeave, so a second tap or
    // a pending removal cannot start alongside it.
    runLeave(this, keepCopy);
}

QCoro::Task<void> JoinedFamilyModel::runLeave(QPointer<JoinedFamilyModel> self, bool keepCopy)
{
    QPointer<FamilyScreenEngine> engine = self->m_engine;
    // The screen may close meanwhile: the refresh and the toast do not depend on it.
    const QPointer<FamilyHomeScreens> services = self->m_services;
    bool failed = false;
    try {
        auto leaving = engine->leave(keepCopy);
        co_await leaving;
    } catch (...) {
        failed = true;
    }
    if (!engine)
        co_return;
    // Read only now, through the guarded pointer: if the services went away during the wait, the
    // refresh still runs but no toast is shown.
    const FamilyHomeScreens::Deps *config = services ? &services->deps() : nullptr;
    if (failed) {
        if (config)
            config->toasts->show(text("退出失败，请检查网络后重试"));
    } else {
        engine->familyChanged();
        if (config)
            config->toasts->show(text("已退出家庭"));
        // A leave that ends after the user went elsewhere pops nothing.
        if (self && self->m_shown && config && config->back)
            config->back();
    }
    // Tested again because going back may have closed the screen that owns this model.
    if (self)
        self->setBusy(false);
}

void JoinedFamilyModel::answer(int pairIndex, bool merge)
{
    if (!m_engine || pairIndex < 0 || pairIndex >= m_pairKeys.size())
        return;
    // A copy, because a rebuild set off by the answer clears m_pairKeys and would leave a
    // reference dangling.
    const MergePair pair = m_pairKeys[pairIndex];
    m_engine->answerMerge(pair, merge, m_services ? *m_services->deps().toasts : Toasts::none());
}
