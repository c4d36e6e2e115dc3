#pragma once

#include "Day.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FamilyMember;
class Person;

// One row of the family roster: a family person, the user, or a member without a shared
// person record.
struct FamilyRow
{
    // "person:" + person uid, "member:" + member uid, or "self"; unique within one list.
    QString key;
    std::shared_ptr<Person> person; // the family person of a person row
    bool isSelf = false;
    std::optional<QString> memberUid;
    QString nickname;
    QString realName;
    QString relation;
    QString gender;
    std::optional<Day> birth; // Gregorian, only with year, month and day known
};

// The roster of the family people section, ordered by sortFamilyRows. Only people of the
// family scope become rows; the user gets a row of their own (from the profile) unless their
// family person is among them; members bound to no family person get a row each.
QList<FamilyRow> buildFamilyRows(const QList<std::shared_ptr<Person>> &people,
                                 const QList<std::shared_ptr<FamilyMember>> &members,
                                 const std::optional<QString> &selfPersonUid,
                                 const std::optional<QString> &selfMemberUid, const QHash<QString, QString> &profile,
                                 const QString &language);
// What another member's own record is called on this device: "我" is that member's word for
// themselves and would read as this user, so the member's name stands in for it, else the
// record's legal name, else "家人" in `language`.
QString otherMemberName(const QString &name, const QString &memberName, const QString &realName,
                        const QString &language);
// Oldest first, then those without a birth date; ties by label, then key.
QList<FamilyRow> sortFamilyRows(QList<FamilyRow> rows, const QString &language);
// The Gregorian birth date of a birthday: a lunar one converted, an impossible date read as
// 1 January of its year; none without year, month and day.
std::optional<Day> familyBirth(std::optional<qint64> year, std::optional<int> month, std::optional<int> day,
                               bool lunar);
