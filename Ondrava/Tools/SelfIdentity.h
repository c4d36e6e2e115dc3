#pragma once

#include "Day.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

class UserPreferences;
class DataStore;

// The user's birthday: year, month and day each optional (a year alone is allowed).
// A lunar birthday keeps lunar month, day and year.
struct SelfBirthday
{
    std::optional<qint64> year;
    std::optional<int> month;
    std::optional<int> day;
    bool lunar = false;

    bool hasMonthDay() const { return month && day; }
    friend bool operator==(const SelfBirthday &, const SelfBirthday &) = default;
};

// Who the user is: names, birthday and the assistant's name, kept in the profile entries of
// the store (the profile wins) and mirrored in the settings; and the masking of number-like
// tokens before free text goes to a model.
namespace SelfIdentity {

struct ParsedBirthday
{
    std::optional<qint64> year;
    int month = 0;
    int day = 0;
};

// "YYYY-MM-DD" or "--MM-DD" (pieces split at "-", empty ones dropped).
std::optional<ParsedBirthday> parseBirthday(const std::optional<QString> &text);
std::optional<SelfBirthday> selfBirthday(const QHash<QString, QString> &profile);
// "YYYY-MM-DD", "--MM-DD", or empty without month and day.
QString birthdayValue(const SelfBirthday &birthday);
// Exactly "self_birthday", "self_birthday_lunar" and "birth_year" (a Gregorian year);
// an empty value means the entry is removed.
QHash<QString, QString> profileBirthdayFields(const SelfBirthday &birthday);
std::optional<QString> birthdayText(const SelfBirthday &birthday, const QString &language);
// The first day on or after `from` of the birthday; a 29 February falls on the 28th in
// common years.
std::optional<Day> nextBirthday(const Day &from, const SelfBirthday &birthday);

// (nickname, real name); the nickname falls back to the settings.
QPair<QString, QString> userName(DataStore &store, UserPreferences &settings);
// An empty value (after trimming) removes the entry.
void storeProfileValue(DataStore &store, const QString &key, const QString &value);
void setNickname(DataStore &store, UserPreferences &settings, const QString &name);
void setAssistantName(DataStore &store, UserPreferences &settings, const QString &name);
// Brings profile and settings into line: the profile wins, the settings fill an empty profile.
void refresh(DataStore &store, UserPreferences &settings);

bool isDateLike(const QString &token);
struct Masked
{
    QString text;
    QMap<QString, QString> placeholders; // "[号码1]" -> the token it replaced
};
// Linear in the text's length.
Masked maskNumbers(const QString &text);

} // namespace SelfIdentity
