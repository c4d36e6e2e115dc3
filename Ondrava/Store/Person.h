#pragma once

#include "PersistentRecord.h"

#define PERSON_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, name, setName, Text, QString(), Indexed) \
    F(QString, relation, setRelation, Text, QString(), None) \
    F(std::optional<int>, birthMonth, setBirthMonth, OptionalInteger, QVariant(), None) \
    F(std::optional<int>, birthDay, setBirthDay, OptionalInteger, QVariant(), None) \
    F(std::optional<int>, birthYear, setBirthYear, OptionalInteger, QVariant(), None) \
    F(QString, phone, setPhone, Text, QString(), None) \
    F(QString, note, setNote, Text, QString(), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QString, gender, setGender, Text, QString(), None) \
    F(QString, bloodType, setBloodType, Text, QString(), None) \
    F(QString, allergies, setAllergies, Text, QString(), None) \
    F(QString, address, setAddress, Text, QString(), None) \
    F(bool, lunarBirthday, setLunarBirthday, Boolean, false, None) \
    F(QString, realName, setRealName, Text, QString(), None) \
    F(QString, scope, setScope, Text, QStringLiteral("personal"), None) \
    F(QString, city, setCity, Text, QString(), None) \
    F(QString, occupation, setOccupation, Text, QString(), None) \
    F(std::optional<double>, heightCm, setHeightCm, OptionalReal, QVariant(), None) \
    F(QString, medications, setMedications, Text, QString(), None) \
    F(QString, conditions, setConditions, Text, QString(), None) \
    F(QString, eyesight, setEyesight, Text, QString(), None)

// A person of the user's circle (and the record that stands for the user). The birthday is
// lunar when `lunarBirthday` is set; `scope` is "personal" or "family".
class Person final : public PersistentRecord
{
    // The birthday order walks the solar birthdays by date from today's.
    ONDRAVA_RECORD_INDEXED(Person, PERSON_FIELDS, QStringList{QStringLiteral("lunarBirthday"), QStringLiteral("birthMonth"),
                                                         QStringLiteral("birthDay"), QStringLiteral("id")})
public:
    // The values of `scope`: the user's own, or shared in the family circle.
    static inline const QString personalScope = QStringLiteral("personal");
    static inline const QString familyScope = QStringLiteral("family");

    Person(qint64 id, const QString &name, const QString &relation, std::optional<int> birthMonth,
           std::optional<int> birthDay, std::optional<int> birthYear, const QString &phone, const QString &note,
           const QDateTime &createdAt, const QString &gender, const QString &bloodType, const QString &allergies,
           const QString &address, bool lunarBirthday, const QString &realName);

    // Takes over the fields that the initialiser does not take; names, birthday and scope stay.
    void copyExtraFields(const Person &other);

    // 李梅（老妈）: the legal name with the name in brackets. Defined with the person words
    // of the tools, so only code that links the tools calls these two.
    QString displayName(const QString &language) const;
    // 妈妈 · 老妈: the relation in the interface language, then the display name.
    QString displayLabel() const;
    bool inFamily() const { return scope() == familyScope; }
};
