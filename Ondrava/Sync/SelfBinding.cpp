/*
 * Binds a person record to the user of this device, either by merging it into the user's own data
 * or by claiming it as a family member. `bind` holds the host's lock while `bindLocked` works out
 * the state, lets the old-device check refuse, and then merges or claims; the host refreshes only
 * after that succeeded. `state` decides the outcome from two stored uids, the user's person and
 * the user's member, together with the family's rows. The host without a family keeps these uids
 * in the family state and the settings, and cannot claim.
 */
#include "SelfBinding.h"

#include "AppDefaults.h"
#include "AsyncLock.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyRecords.h"
#include "OutdatedPeers.h"
#include "Person.h"
#include "PersonDays.h"
#include "SelfIdentity.h"
#include "SyncState.h"
#include "Uid.h"
#include "PersonDetails.h"

#include <QScopeGuard>

namespace {

const QString selfPersonKey = QStringLiteral("selfPersonUid");
const QString memberKey = QStringLiteral("memberUid");

} // namespace

NoFamilyBinding::NoFamilyBinding(DataStore &store, SyncState *familyState, AppDefaults &defaults, QString device)
    : m_store(store)
    , m_state(familyState)
    , m_defaults(defaults)
    , m_device(std::move(device))
    , m_lock(std::make_unique<AsyncLock>())
{
}

// Defaulted here, where `AsyncLock` is a complete type, which the deleter of the unique_ptr needs.
NoFamilyBinding::~NoFamilyBinding() = default;

std::optional<QString> NoFamilyBinding::local(const QString &key)
{
    const QString full = QStringLiteral("family.") + key;
    // An open state has the last word: a successful read that finds no value returns empty without
    // asking the settings. They answer only when the state is absent or closed, or when the read
    // failed.
    if (m_state && m_state->isOpen()) {
        const auto read = m_state->local(full);
        if (read.ok)
            return read.value;
    }
    if (m_defaults.contains(full))
        return m_defaults.string(full);
    return std::nullopt;
}

void NoFamilyBinding::setLocal(const QString &key, const std::optional<QString> &value)
{
    const QString full = QStringLiteral("family.") + key;
    // Written to the settings as well, so that `local` still finds the value when the state cannot
    // be opened. An empty optional removes the entry there.
    if (m_state && m_state->isOpen())
        m_state->setLocal(full, value);
    if (value)
        m_defaults.setValue(full, *value);
    else
        m_defaults.remove(full);
}

void NoFamilyBinding::bindMember(const QString &)
{
    // Never reached: without a family every binding merges into the user.
    throw FamilyError::noSuchPerson();
}

SelfBinding::SelfBinding(FamilyBindingHost &host)
    : m_host(host)
{
}

std::optional<QString> SelfBinding::myMemberUid()
{
    // The stored uid wins. The row of this device in the family's list is the fallback for a uid
    // that was never stored, and an empty text counts as none in both places.
    if (const auto stored = m_host.local(memberKey); stored && !stored->isEmpty())
        return stored;
    const QString uid = FamilyDevice::uidOf(m_host.device());
    if (const auto device = m_host.store().first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == uid);
        device && !device->memberUid().isEmpty())
        return device->memberUid();
    return std::nullopt;
}

std::shared_ptr<Person> SelfBinding::selfPerson()
{
    const auto uid = m_host.local(selfPersonKey);
    // Null stands for three cases: no uid stored, an empty one, and a uid whose record no longer
    // exists. Callers treat them alike, as a user with a profile but no record of their own.
    if (!uid || uid->isEmpty())
        return nullptr;
    return m_host.store().first<Person>(Person::q(Person::f_uid) == *uid);
}

SelfBindState SelfBinding::state(const Person &person)
{
    // Must come first: the tests below do not look for the user's own record and would offer to
    // merge it into itself.
    if (const auto self = m_host.local(selfPersonKey); self && *self == person.uid())
        return {SelfBindKind::alreadySelf, {}};
    if (!person.inFamily() || !m_host.engineEnabled())
        return {SelfBindKind::mergeIntoUser, {}};
    const auto mine = myMemberUid();
    // Say person P belongs to member M2 and this device's member is M1: the result is
    // `claimedByOther` with M2's name. If the row is M1 itself, the loop passes over it and the
    // answer depends on whether the user has an own record. With no member uid known for this
    // device, any such row counts as someone else's.
    for (const auto &member :
         m_host.store().all<FamilyMember>(FamilyMember::q(FamilyMember::f_personUid) == person.uid())) {
        if (!mine || member->uid() != *mine)
            return {SelfBindKind::claimedByOther, member->name()};
    }
    if (selfPerson())
        return {SelfBindKind::mergeIntoOwnRecord, {}};
    return {SelfBindKind::claimFamilyRecord, {}};
}

bool SelfBinding::needsOldDeviceCheck(const SelfBindState &state)
{
    if (state.kind == SelfBindKind::claimFamilyRecord)
        return true;
    if (state.kind == SelfBindKind::mergeIntoUser) {
        const auto self = selfPerson();
        // The merged person's documents and plans would move onto a record that is in the family,
        // so this merge needs the check as well.
        return self && self->inFamily();
    }
    return false;
}

QCoro::Task<SelfBindState> SelfBinding::bind(QString personUid, OldDeviceFinder finder)
{
    AsyncLock &lock = m_host.lock();
    co_await lock.acquire();
    SelfBindState result;
    // The lock is released by hand on both paths; an exception that left it held would keep later
    // bindings waiting.
    try {
        result = co_await bindLocked(personUid, finder);
    } catch (...) {
        lock.release();
        throw;
    }
    lock.release();
    // Reached only when nothing was thrown, and after the lock is free. A missing person or one
    // already bound moved no data, so those kinds need no refresh.
    switch (result.kind) {
    case SelfBindKind::mergeIntoUser:
    case SelfBindKind::mergeIntoOwnRecord:
        m_host.markStaleQuestionsRead();
        m_host.reload();
        break;
    case SelfBindKind::claimFamilyRecord:
        m_host.reload();
        if (m_host.engineEnabled())
            m_host.checkMergeQuestions();
        break;
    default:
        break;
    }
    co_return result;
}

QCoro::Task<SelfBindState> SelfBinding::bindLocked(QString personUid, OldDeviceFinder finder)
{
    const auto person = m_host.store().first<Person>(Person::q(Person::f_uid) == personUid);
    if (!person)
        co_return SelfBindState{SelfBindKind::personMissing, {}};
    // Stores a uid found through the device row, so that later lookups no longer depend on that
    // row. This precedes the old-device check and therefore stays even when the check refuses.
    if (const auto stored = m_host.local(memberKey); !stored || stored->isEmpty())
        if (const auto found = myMemberUid())
            m_host.setLocal(memberKey, *found);
    const SelfBindState current = state(*person);
    // Asked before anything is merged or claimed, so the throw leaves the person records as they
    // were. An empty finder skips the check.
    if (needsOldDeviceCheck(current) && finder)
        if (const auto old = finder())
            throw SelfBindOldDevice(outdatedDeviceWarning(*old));
    switch (current.kind) {
    case SelfBindKind::mergeIntoUser:
    case SelfBindKind::mergeIntoOwnRecord:
        mergeIntoSelf(personUid, [this] { m_host.selfBindHook(); });
        break;
    case SelfBindKind::claimFamilyRecord:
        m_host.bindMember(personUid);
        break;
    case SelfBindKind::claimedByOther:
        throw FamilyError::claimedSelf(current.memberName);
    default:
        break;
    }
    co_return current;
}

bool SelfBinding::mergeIntoSelf(const QString &personUid, const std::function<void()> &hook)
{
    // Merging the own record would move its documents onto itself and then delete it.
    if (const auto self = m_host.local(selfPersonKey); self && *self == personUid)
        return false;
    DataStore &store = m_host.store();
    // Earlier unsaved changes are not this merge's to roll back: save them first.
    if (!store.save())
        throw std::runtime_error(store.context().lastError().toStdString());
    const auto other = store.first<Person>(Person::q(Person::f_uid) == personUid);
    if (!other)
        return false;
    const auto self = selfPerson();
    // Empty when the user has no own record; the documents and plans are then left without a
    // person.
    const std::optional<qint64> target = self ? std::optional<qint64>(self->id()) : std::nullopt;
    const auto documents = store.all<Document>(Document::q(Document::f_personId) == other->id());
    const auto profile = store.profileValues();

    // One unit of work: nothing saves on its own until the save or the rollback below.
    store.context().holdSaves();
    // Declared outside the try so that on failure the rollback runs first and saves are let go
    // only afterwards.
    const auto release = qScopeGuard([&] { store.context().releaseSaves(); });
    try {
        for (const auto &doc : documents)
            doc->setPersonId(target);
        store.repointPlans(other->id(), target);
        // Worked out from the profile as it was read before the merge, and only for what is
        // missing there.
        const auto updates = profileUpdates(profile, *other);
        for (auto it = updates.begin(); it != updates.end(); ++it)
            store.setProfile(it.key(), it.value());
        if (self && other->inFamily())
            fillMissingDetails(*self, *other);
        store.context().remove(other);
        // Runs before the save, so what it changes in this store is saved along with the merge,
        // and an exception from it undoes the merge too.
        hook();
        QString error;
        if (!store.context().save(&error))
            throw std::runtime_error(error.toStdString());
    } catch (...) {
        store.context().rollback();
        throw;
    }
    return true;
}

// Returns just the keys to write and stores nothing itself; the caller applies them inside its
// unit of work.
QHash<QString, QString> SelfBinding::profileUpdates(const QHash<QString, QString> &profile, const Person &p)
{
    QHash<QString, QString> updates;
    const auto fill = [&](const QString &key, const QString &value) {
        // Whitespace counts as blank on both sides: a profile value of two spaces is filled, a
        // record's " Lyon " arrives as "Lyon", and a blank record value adds no key.
        if (!profile.value(key).trimmed().isEmpty())
            return;
        const QString text = value.trimmed();
        if (!text.isEmpty())
            updates.insert(key, text);
    };
    fill(QStringLiteral("self_real_name"), p.realName());
    // A record named with the word for "me" gives no real nickname.
    if (p.name().trimmed() != QStringLiteral("我"))
        fill(QStringLiteral("self_nickname"), p.name());
    fill(QStringLiteral("self_phone"), p.phone());
    fill(QStringLiteral("self_address"), p.address());
    fill(QStringLiteral("city"), p.city());
    fill(QStringLiteral("occupation"), p.occupation());
    // Fifteen significant digits keep what was entered without binary noise: 172.5 becomes "172.5"
    // and 180 becomes "180". Zero and negative heights are passed over.
    if (const auto height = p.heightCm(); height && *height > 0)
        fill(QStringLiteral("height_cm"), QString::number(*height, 'g', 15));
    fill(QStringLiteral("blood_type"), p.bloodType());
    fill(QStringLiteral("allergies"), p.allergies());
    fill(QStringLiteral("medications"), p.medications());
    fill(QStringLiteral("conditions"), p.conditions());
    fill(QStringLiteral("eyesight"), p.eyesight());

    const auto current = SelfIdentity::selfBirthday(profile);
    bool yearOk = false;
    const qint64 yearValue = profile.value(QStringLiteral("birth_year")).trimmed().toLongLong(&yearOk);
    const std::optional<qint64> profileYear = yearOk ? std::optional<qint64>(yearValue) : std::nullopt;
    // A month and day in the profile settle the birthday, so nothing of the record's is mixed in,
    // not even its year.
    if (current && current->hasMonthDay())
        return updates;
    if (p.birthMonth() && p.birthDay()) {
        std::optional<qint64> year;
        // The profile's year outranks the record's: with 1990 in the profile, a solar birthday of
        // 2 March 1985 is worked out as 2 March 1990.
        if (!profileYear) {
            if (p.birthYear())
                year = *p.birthYear();
        } else if (!p.lunarBirthday()) {
            year = profileYear;
        } else if (p.birthYear()) {
            // As the profile's Gregorian birth year is worked out (SelfIdentity::profileBirthdayFields).
            const auto solar = lunarToSolarOrLastDay(*p.birthYear(), *p.birthMonth(), *p.birthDay());
            // A lunar year can end in the next Gregorian one. Lunar 1989, month 12, day 10 falls
            // in January 1990, so a profile year of 1990 matches and lunar 1989 is used; a profile
            // year of 1989 does not match, and the year stays empty. If the conversion fails, the
            // lunar year itself is compared.
            const qint64 gregorian = solar ? solar->year : *p.birthYear();
            if (gregorian == *profileYear)
                year = *p.birthYear();
        }
        const SelfBirthday birthday{year, *p.birthMonth(), *p.birthDay(), p.lunarBirthday()};
        const auto fields = SelfIdentity::profileBirthdayFields(birthday);
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Tested field by field, so a partly filled profile gets only its gaps filled.
            if (it.value().isEmpty() || !profile.value(it.key()).trimmed().isEmpty())
                continue;
            if (it.key() == QLatin1String("birth_year") && profileYear)
                continue;
            updates.insert(it.key(), it.value());
        }
    } else if (!current && p.birthYear()) {
        // The record lacks a month or a day and the profile has no birthday, so the year alone is
        // carried over.
        updates.insert(QStringLiteral("birth_year"), QString::number(*p.birthYear()));
    }
    return updates;
}

