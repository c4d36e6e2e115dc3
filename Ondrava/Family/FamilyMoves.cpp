/*
 * Changes records in the store's context first, saves them, and only then writes the matching
 * local value, so a save that throws leaves that value as it was. The self person is reached
 * through the uid under selfPersonKey, and a document without a person id counts as the user's
 * own. Adopting gives such documents to the self person, while moving the self person out turns
 * its documents back into ones without an owner. findOrCreateSelf and adoptDocuments only change
 * the context, so their callers have to save.
 */
#include "FamilyMoves.h"

#include "DataStore.h"
#include "Document.h"
#include "FamilyError.h"
#include "FamilyLocal.h"
#include "FamilyLocalKeys.h"
#include "FamilyRecords.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "SelfIdentity.h"
#include "Uid.h"

#include <QDateTime>

using namespace FamilyLocalKeys;

namespace {

quint64 nowMs()
{
    return quint64(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

FamilyMoves::FamilyMoves(DataStore &store, FamilyLocal &local, std::function<bool(const QString &)> familyKnows)
    : m_store(store)
    , m_local(local)
    , m_familyKnows(std::move(familyKnows))
{
}

// Null covers two cases: no uid is stored, or the stored uid matches no record. Callers treat both
// as having no self person, so findOrCreateSelf builds a new one even when a stale uid is still
// stored.
std::shared_ptr<Person> FamilyMoves::selfPerson()
{
    const auto uid = m_local.get(selfPersonKey);
    if (!uid)
        return nullptr;
    return m_store.first<Person>(Person::q(Person::f_uid) == *uid);
}

std::optional<qint64> FamilyMoves::selfPersonId()
{
    if (const auto person = selfPerson())
        return person->id();
    return std::nullopt;
}

std::shared_ptr<FamilyMember> FamilyMoves::claimingMember(const Person &person)
{
    // Without an own member uid there is nobody to leave out, so any member bound to the person
    // counts as another one.
    const auto own = m_local.get(QStringLiteral("memberUid"));
    for (const auto &member : m_store.all<FamilyMember>(FamilyMember::q(FamilyMember::f_personUid) == person.uid()))
        if (!own || member->uid() != *own)
            return member;
    return nullptr;
}

std::shared_ptr<Person> FamilyMoves::move(qint64 personId)
{
    const auto person = m_store.first<Person>(Person::q(Person::f_id) == personId);
    if (!person)
        throw FamilyError::noSuchPerson();
    // Both refusals come before the first insert or removal, so a throw from here leaves the store
    // untouched.
    if (const auto member = claimingMember(*person))
        throw FamilyError::claimedSelf(member->name());
    const auto selfUid = m_local.get(selfPersonKey);
    const bool isSelf = selfUid && *selfUid == person->uid();
    const auto documents = m_store.all<Document>(Document::q(Document::f_personId) == personId);

    // Stays null for the self person, and that null decides the rest: no private record is
    // inserted, the documents and plans get no owner, and the caller receives null.
    std::shared_ptr<Person> copy;
    if (!isSelf) {
        copy = std::make_shared<Person>(nextRecordNumber<Person>(), person->name(), person->relation(),
                                        person->birthMonth(), person->birthDay(), person->birthYear(),
                                        person->phone(), person->note(), person->createdAt(), person->gender(),
                                        person->bloodType(), person->allergies(), person->address(),
                                        person->lunarBirthday(), person->realName());
        copy->setUid(newUid(nowMs()));
        copy->setScope(Person::personalScope);
        copy->copyExtraFields(*person);
        m_store.context().insert(copy);
    }
    // For example, if person 7 gets a copy numbered 12, its documents and plans end up with 12; if
    // 7 is the self person, they end up with no person id, which is the state adoptDocuments
    // searches for.
    const std::optional<qint64> newOwner = copy ? std::optional<qint64>(copy->id()) : std::nullopt;
    for (const auto &old : documents) {
        // The same image names: the copy refers to the very files the family record named.
        auto document = std::make_shared<Document>(nextRecordNumber<Document>(), old->type(), old->name(), old->number(),
                                                   old->holder(), old->issuedAt(), old->expiry(), old->note(),
                                                   old->imagePath(), old->createdAt(), old->updatedAt(), newOwner);
        // With a fresh uid the new record is separate from the one removed below, and the
        // m_familyKnows check will ask about this uid, not the old one.
        document->setUid(newUid(nowMs()));
        document->setExtraImages(old->extraImages());
        m_store.context().insert(document);
        m_store.context().remove(old);
    }
    m_store.repointPlans(personId, newOwner);
    m_store.context().remove(person);
    m_store.save();
    // The uid would now point at a deleted person. It is cleared after the save, so a throwing
    // save keeps the link.
    if (isSelf)
        m_local.set(selfPersonKey, std::nullopt);
    return copy;
}

void FamilyMoves::shareExisting(const QList<std::shared_ptr<Person>> &people)
{
    if (people.isEmpty())
        return;
    QStringList uids;
    for (const auto &person : people) {
        person->setScope(Person::familyScope);
        uids << person->uid();
    }
    m_store.save();
    // Marked after the save, so no uid is recorded as seen for a scope change that failed to save.
    m_local.markPeopleSeen(uids);
}

std::shared_ptr<Person> FamilyMoves::findOrCreateSelf()
{
    if (auto existing = selfPerson())
        return existing;
    const auto profile = m_store.profileValues();
    QString name = profile.value(QStringLiteral("self_nickname"));
    // The name falls back from nickname to real name to "我", so the new person never has an empty
    // name.
    if (name.isEmpty())
        name = profile.value(QStringLiteral("self_real_name"));
    if (name.isEmpty())
        name = QStringLiteral("我");
    auto person = std::make_shared<Person>(nextRecordNumber<Person>(), name, QString(), std::nullopt, std::nullopt,
                                           std::nullopt, QString(), QString(), QDateTime::currentDateTime(),
                                           profile.value(QStringLiteral("sex")), QString(), QString(), QString(), false,
                                           profile.value(QStringLiteral("self_real_name")));
    person->setUid(newUid(nowMs()));
    copySelfProfile(*person, profile);
    person->setScope(Person::familyScope);
    m_store.context().insert(person);
    adoptDocuments(person->id());
    return person;
}

// Saves even when the self person already existed, which also writes out other changes waiting in
// the context. Storing the uid again is then harmless, and for a new person it replaces a missing
// or stale one.
std::shared_ptr<Person> FamilyMoves::ensureSelfPerson()
{
    auto person = findOrCreateSelf();
    m_store.save();
    m_local.set(selfPersonKey, person->uid());
    return person;
}

// Makes an existing record the self person. Its scope and fields stay as they are; only ownerless
// documents and the stored uid change.
void FamilyMoves::bindSelf(const std::shared_ptr<Person> &person)
{
    adoptDocuments(person->id());
    m_store.save();
    m_local.set(selfPersonKey, person->uid());
}

bool FamilyMoves::adoptDocuments(qint64 selfId)
{
    bool changed = false;
    for (const auto &document : m_store.all<Document>(Document::q(Document::f_personId).isNull())) {
        // Documents the family circle already holds keep their missing owner. With no callback
        // set, nothing is held back on that ground.
        if (document->personId() || (m_familyKnows && m_familyKnows(document->uid())))
            continue;
        document->setPersonId(selfId);
        changed = true;
    }
    return changed;
}

void FamilyMoves::adoptOwnDocuments()
{
    const auto person = selfPerson();
    if (!person)
        return;
    // The save is skipped when nothing was adopted, so repeated calls cause no needless writes.
    if (adoptDocuments(person->id()))
        m_store.save();
}

QString FamilyMoves::profileText(const QString &key, const QHash<QString, QString> &profile)
{
    return profile.value(key).trimmed();
}

std::optional<double> FamilyMoves::heightFrom(const QString &text)
{
    // "172.5cm" stops at the "c" and gives 172.5. "1.7.2" is taken whole and fails to parse, and
    // "0", an empty text or one starting with a letter also give no height.
    qsizetype end = 0;
    while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

void FamilyMoves::copySelfProfile(Person &person, const QHash<QString, QString> &profile)
{
    // Without a birthday in the profile the person's birth fields stay untouched, unlike the text
    // fields below, which are overwritten even with an empty value.
    if (const auto birthday = SelfIdentity::selfBirthday(profile)) {
        person.setBirthMonth(birthday->month);
        person.setBirthDay(birthday->day);
        person.setBirthYear(birthday->year ? std::optional<int>(int(*birthday->year)) : std::nullopt);
        // The lunar flag needs both month and day: a lunar birthday with only a year or a month is
        // stored as not lunar.
        person.setLunarBirthday(birthday->lunar && birthday->month && birthday->day);
    }
    person.setPhone(profileText(QStringLiteral("self_phone"), profile));
    person.setAddress(profileText(QStringLiteral("self_address"), profile));
    person.setCity(profileText(QStringLiteral("city"), profile));
    person.setOccupation(profileText(QStringLiteral("occupation"), profile));
    person.setBloodType(profileText(QStringLiteral("blood_type"), profile));
    person.setAllergies(profileText(QStringLiteral("allergies"), profile));
    person.setMedications(profileText(QStringLiteral("medications"), profile));
    person.setConditions(profileText(QStringLiteral("conditions"), profile));
    person.setEyesight(profileText(QStringLiteral("eyesight"), profile));
    person.setHeightCm(heightFrom(profileText(QStringLiteral("height_cm"), profile)));
}
