/*
 * Builds a person record from the details known at creation and copies the rest from another
 * person in a second step. A caller duplicating a person needs both: the constructor first, then
 * copyExtraFields.
 */
#include "Person.h"

#include "Uid.h"

namespace {

// An absent number becomes an invalid QVariant, the same as the field's default, so "unknown"
// stays distinct from 0.
QVariant optionalNumber(const std::optional<int> &value)
{
    return value ? QVariant::fromValue<qint64>(*value) : QVariant();
}

} // namespace

Person::Person(qint64 id, const QString &name, const QString &relation, std::optional<int> birthMonth,
               std::optional<int> birthDay, std::optional<int> birthYear, const QString &phone, const QString &note,
               const QDateTime &createdAt, const QString &gender, const QString &bloodType, const QString &allergies,
               const QString &address, bool lunarBirthday, const QString &realName)
{
    // Runs first, so that fields without a parameter, such as scope and city, start from their
    // listed defaults.
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_name, name);
    initField(f_relation, relation);
    initField(f_birthMonth, optionalNumber(birthMonth));
    initField(f_birthDay, optionalNumber(birthDay));
    initField(f_birthYear, optionalNumber(birthYear));
    initField(f_phone, phone);
    initField(f_note, note);
    initField(f_createdAt, createdAt);
    initField(f_gender, gender);
    initField(f_bloodType, bloodType);
    initField(f_allergies, allergies);
    initField(f_address, address);
    initField(f_lunarBirthday, lunarBirthday);
    initField(f_realName, realName);
}

// Copies unconditionally: an empty city in other also clears the city here.
void Person::copyExtraFields(const Person &other)
{
    setCity(other.city());
    setOccupation(other.occupation());
    setHeightCm(other.heightCm());
    setMedications(other.medications());
    setConditions(other.conditions());
    setEyesight(other.eyesight());
}
