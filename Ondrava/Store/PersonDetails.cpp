/*
 * Merges one person's details into another without overwriting what the target already has. Text
 * fields and height are taken one by one, while the birthday is treated as a unit, and a single
 * flag gathers whether any setter ran.
 */
#include "PersonDetails.h"

#include "Person.h"

bool fillMissingDetails(Person &target, const Person &source)
{
    bool changed = false;
    // Both sides are tested trimmed but the source text is copied untrimmed, so " " counts as
    // empty and " Bob " arrives with its spaces.
    const auto text = [&](QString (Person::*get)() const, void (Person::*set)(const QString &)) {
        if ((target.*get)().trimmed().isEmpty() && !(source.*get)().trimmed().isEmpty()) {
            (target.*set)((source.*get)());
            changed = true;
        }
    };
    text(&Person::realName, &Person::setRealName);
    text(&Person::gender, &Person::setGender);
    text(&Person::phone, &Person::setPhone);
    text(&Person::address, &Person::setAddress);
    text(&Person::city, &Person::setCity);
    text(&Person::occupation, &Person::setOccupation);
    text(&Person::bloodType, &Person::setBloodType);
    text(&Person::allergies, &Person::setAllergies);
    text(&Person::medications, &Person::setMedications);
    text(&Person::conditions, &Person::setConditions);
    text(&Person::eyesight, &Person::setEyesight);
    text(&Person::note, &Person::setNote);
    if (!target.heightCm() && source.heightCm()) {
        target.setHeightCm(source.heightCm());
        changed = true;
    }
    // A half-known birthday counts as missing: a target with month 5 and no day takes the source's
    // 8 March whole, which keeps month, day and calendar from mixing two dates.
    if (!target.birthMonth() || !target.birthDay()) {
        // The whole birthday travels together, the source's missing year included.
        if (source.birthMonth() && source.birthDay()) {
            target.setBirthYear(source.birthYear());
            target.setBirthMonth(source.birthMonth());
            target.setBirthDay(source.birthDay());
            target.setLunarBirthday(source.lunarBirthday());
            changed = true;
        }
    } else if (!target.birthYear() && source.birthYear() && source.birthMonth() == target.birthMonth()
               && source.birthDay() == target.birthDay() && source.lunarBirthday() == target.lunarBirthday()) {
        // Reached only when both birthdays name the same date in the same calendar, so the year
        // can belong to it.
        target.setBirthYear(source.birthYear());
        changed = true;
    }
    return changed;
}
